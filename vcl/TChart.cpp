#include "TChart.h"

#include "TForm.h"

#include "FloatToStr.h"

#include <QEvent>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

constexpr int MostFractionLabels = 6;

// The step between labels of an axis from 0 to top: 1, 2 or 5 times a power of ten, so that
// at most a handful of labels fit.
double LabelStep(double top) {
    const double rough = top / MostFractionLabels;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double factor : {1.0, 2.0, 5.0})
        if (factor * power >= rough)
            return factor * power;
    return 10 * power;
}

// An axis of fractions from 0 to top. Qt's value axis writes its labels with a period
// whatever the user's settings; this one writes each with the separator in use.
QAbstractAxis* FractionAxis(double top) {
    auto* axis = new QCategoryAxis();
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setRange(0, top);
    axis->setStartValue(0);
    const double step = LabelStep(top);
    for (int i = 0; i * step <= top; ++i) {
        // Rounded to the step's last digit, so 3 × 0.1 is written 0,3.
        const long double value = std::round(i * step * 1e6) / 1e6L;
        axis->append(QString::fromStdString(FloatToStr(value)), static_cast<double>(value));
    }
    return axis;
}

} // namespace

TChart::TChart(TForm* owner) : QChartView(owner) {
    setFocusPolicy(Qt::NoFocus);
    setRenderHint(QPainter::Antialiasing);
    chart()->legend()->setAlignment(Qt::AlignBottom);
    chart()->setMargins(QMargins(2, 2, 2, 2));
    chart()->setBackgroundRoundness(0);
    ApplyPalette();
}

void TChart::changeEvent(QEvent* event) {
    QChartView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        ApplyPalette();
}

// Qt Charts draws in colours of its own theme; these follow the desktop's instead.
void TChart::ApplyPalette() {
    const QPalette& colours = palette();
    setBackgroundBrush(colours.color(QPalette::Window));
    chart()->setBackgroundBrush(colours.color(QPalette::Base));
    chart()->setTitleBrush(colours.color(QPalette::Text));
    chart()->legend()->setLabelColor(colours.color(QPalette::Text));
    for (QAbstractAxis* axis : chart()->axes()) {
        axis->setLabelsColor(colours.color(QPalette::Text));
        axis->setTitleBrush(colours.color(QPalette::Text));
        axis->setLinePenColor(colours.color(QPalette::Mid));
        axis->setGridLineColor(colours.color(QPalette::Midlight));
    }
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

void TChart::SetSeriesVisible(const std::string& name, bool visible) {
    for (QAbstractSeries* series : chart()->series())
        if (series->name() == QString::fromStdString(name))
            series->setVisible(visible);
}

bool TChart::SeriesVisible(const std::string& name) const {
    for (QAbstractSeries* series : chart()->series())
        if (series->name() == QString::fromStdString(name))
            return series->isVisible();
    return false;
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
    QAbstractAxis* vertical = FractionAxis(maxY > 0 ? maxY * 1.1 : 1);
    vertical->setTitleText(QString::fromStdString(verticalTitle_));
    chart()->addAxis(horizontal, Qt::AlignBottom);
    chart()->addAxis(vertical, Qt::AlignLeft);
    for (QAbstractSeries* series : chart()->series()) {
        series->attachAxis(horizontal);
        series->attachAxis(vertical);
    }
    ApplyPalette();
}
