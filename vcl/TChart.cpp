#include "TChart.h"

#include "TForm.h"

#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>

TChart::TChart(TForm* owner) : QChartView(owner) {
    setFocusPolicy(Qt::NoFocus);
    setRenderHint(QPainter::Antialiasing);
    chart()->legend()->setAlignment(Qt::AlignBottom);
    chart()->setMargins(QMargins(2, 2, 2, 2));
    chart()->setBackgroundRoundness(0);
}

void TChart::SetTitle(const std::string& title) {
    chart()->setTitle(QString::fromStdString(title));
}

void TChart::SetAxisTitles(const std::string& horizontal, const std::string& vertical) {
    horizontalTitle_ = horizontal;
    verticalTitle_ = vertical;
}

void TChart::AddPoints(const std::string& name, const Points& points) {
    auto* series = new QScatterSeries();
    series->setName(QString::fromStdString(name));
    series->setMarkerSize(6);
    Attach(series, points);
}

void TChart::AddLine(const std::string& name, const Points& points) {
    auto* series = new QLineSeries();
    series->setName(QString::fromStdString(name));
    Attach(series, points);
}

void TChart::Attach(QAbstractSeries* series, const Points& points) {
    auto* xy = static_cast<QXYSeries*>(series);
    QList<QPointF> list;
    list.reserve(static_cast<qsizetype>(points.size()));
    for (const auto& [x, y] : points)
        list.append(QPointF(x, y));
    xy->replace(list);
    chart()->addSeries(series);
    FitAxes();
}

void TChart::Clear() {
    chart()->removeAllSeries();
    RemoveAxes();
}

// Removing an axis hands it back to the caller, who must delete it.
void TChart::RemoveAxes() {
    for (QAbstractAxis* axis : chart()->axes()) {
        chart()->removeAxis(axis);
        delete axis;
    }
}

int TChart::SeriesCount() const {
    return static_cast<int>(chart()->series().size());
}

// One pair of axes spanning every series' points, from 0.
void TChart::FitAxes() {
    RemoveAxes();
    double maxX = 1, maxY = 0;
    for (QAbstractSeries* series : chart()->series())
        for (const QPointF& point : static_cast<QXYSeries*>(series)->points()) {
            maxX = std::max(maxX, point.x());
            maxY = std::max(maxY, point.y());
        }
    auto* horizontal = new QValueAxis();
    horizontal->setRange(0, maxX);
    horizontal->setLabelFormat("%d");
    horizontal->setTitleText(QString::fromStdString(horizontalTitle_));
    auto* vertical = new QValueAxis();
    vertical->setRange(0, maxY > 0 ? maxY * 1.1 : 1);
    vertical->setLabelFormat("%.2f");
    vertical->setTitleText(QString::fromStdString(verticalTitle_));
    chart()->addAxis(horizontal, Qt::AlignBottom);
    chart()->addAxis(vertical, Qt::AlignLeft);
    for (QAbstractSeries* series : chart()->series()) {
        series->attachAxis(horizontal);
        series->attachAxis(vertical);
    }
}
