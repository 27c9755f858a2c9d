#include "TChart.h"

#include "Exceptions.h"
#include "TApplication.h"
#include "TFileDialog.h"
#include "TForm.h"

#include "FloatToStr.h"
#include "RoundStep.h"

#include <QAction>
#include <QEvent>
#include <QPainter>
#include <QSvgGenerator>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLineSeries>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace {

constexpr int MostLabels = 6;

// An axis from 0 to top with labels at round steps (1, 2 or 5 × 10^k). Qt's value axis
// writes its labels with a period whatever the user's settings, at ticks it spaces evenly
// (44, 88, 132); this one writes each with the separator in use.
QAbstractAxis* RoundAxis(double top) {
    auto* axis = new QCategoryAxis();
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setRange(0, top);
    axis->setStartValue(0);
    const long double step = RoundStep(top, MostLabels);
    for (int i = 0; i * step <= top; ++i) {
        // Rounded to the step's last digit, so 3 × 0.1 is written 0,3.
        const long double value = std::round(i * step * 1e6L) / 1e6L;
        axis->append(QString::fromStdString(FloatToStr(value)), static_cast<double>(value));
    }
    return axis;
}

// The points a series is drawn through, whatever its kind.
QList<QPointF> PointsOf(QAbstractSeries* series) {
    if (auto* area = qobject_cast<QAreaSeries*>(series))
        return area->upperSeries()->points();
    return static_cast<QXYSeries*>(series)->points();
}

} // namespace

TChart::TChart(TForm* owner) : TChart(static_cast<QWidget*>(owner)) {
    setFocusPolicy(Qt::NoFocus);
    chart()->setMargins(QMargins(2, 2, 2, 2)); // every pixel of the small chart counts
}

TChart::TChart(QWidget* parent) : QChartView(parent) {
    setRenderHint(QPainter::Antialiasing);
    chart()->legend()->setAlignment(Qt::AlignBottom);
    chart()->setBackgroundRoundness(0);
    AddCommands();
    ApplyPalette();
}

TChart::~TChart() = default;

void TChart::AddCommands() {
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"Открыть в отдельном окне", [this] { ShowEnlarged(); }},
        {"Сохранить как PNG…", [this] { SaveWithDialog("png"); }},
        {"Сохранить как SVG…", [this] { SaveWithDialog("svg"); }},
    };
    for (const auto& [caption, command] : commands) {
        auto* action = new QAction(QString::fromUtf8(caption), this);
        connect(action, &QAction::triggered, this,
                [command] { Application->Guard([&command] { command(); }); });
        addAction(action);
    }
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void TChart::mouseDoubleClickEvent(QMouseEvent* event) {
    QChartView::mouseDoubleClickEvent(event);
    Application->Guard([this] { ShowEnlarged(); });
}

TChart* TChart::ShowEnlarged() {
    if (!isWindow()) {
        enlarged_.reset(new TChart(static_cast<QWidget*>(nullptr)));
        enlarged_->setAttribute(Qt::WA_QuitOnClose, false);
        enlarged_->resize(800, 500);
        enlarged_->setWindowTitle(chart()->title());
        enlarged_->SetTitle(chart()->title().toStdString());
        enlarged_->SetAxisTitles(horizontalTitle_, verticalTitle_);
        for (const Series& series : shown_) {
            if (series.points.empty())
                enlarged_->AddBars(series.name, series.bars);
            else
                enlarged_->AddLine(series.name, series.points);
            enlarged_->SetSeriesVisible(series.name, SeriesVisible(series.name));
        }
        enlarged_->show();
        enlarged_->activateWindow();
        return enlarged_.get();
    }
    return this; // already a window of its own
}

void TChart::SaveWithDialog(const char* ending) {
    const std::string filter =
        std::string(ending) == "png" ? "Рисунок PNG (*.png)" : "Рисунок SVG (*.svg)";
    const std::optional<std::string> path = ChooseFile(
        this, TFileDialogKind::Save, "Сохранить график", filter, std::string("график.") + ending);
    if (path && !SaveAs(*path))
        throw Exception("Не удалось записать файл «" + *path + "»");
}

bool TChart::SaveAs(const std::string& path) {
    const QString file = QString::fromStdString(path);
    if (file.endsWith(".svg", Qt::CaseInsensitive)) {
        QSvgGenerator picture;
        picture.setFileName(file);
        picture.setSize(size());
        picture.setViewBox(rect());
        picture.setTitle(chart()->title());
        QPainter painter;
        if (!painter.begin(&picture))
            return false;
        render(&painter);
        return painter.end();
    }
    return grab().save(file, "PNG");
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

void TChart::AddLine(const std::string& name, const Points& points) {
    shown_.push_back({name, {}, points});
    auto* series = new QLineSeries();
    series->setName(QString::fromStdString(name));
    Attach(series, points);
}

// Each bar stands on the axis; a bar of height 0 draws nothing.
void TChart::AddBars(const std::string& name, const Bars& bars) {
    shown_.push_back({name, bars, {}});
    auto* outline = new QLineSeries();
    for (const Bar& bar : bars) {
        outline->append(bar.left, 0);
        outline->append(bar.left, bar.height);
        outline->append(bar.right, bar.height);
        outline->append(bar.right, 0);
    }
    auto* series = new QAreaSeries(outline);
    outline->setParent(series);
    series->setName(QString::fromStdString(name));
    chart()->addSeries(series);
    FitAxes();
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
    shown_.clear();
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

// One pair of axes spanning every series' points, from 0, with round ticks.
void TChart::FitAxes() {
    RemoveAxes();
    double maxX = 1, maxY = 0;
    for (QAbstractSeries* series : chart()->series())
        for (const QPointF& point : PointsOf(series)) {
            maxX = std::max(maxX, point.x());
            maxY = std::max(maxY, point.y());
        }
    QAbstractAxis* horizontal = RoundAxis(maxX);
    horizontal->setTitleText(QString::fromStdString(horizontalTitle_));
    QAbstractAxis* vertical = RoundAxis(maxY > 0 ? maxY * 1.1 : 1);
    vertical->setTitleText(QString::fromStdString(verticalTitle_));
    chart()->addAxis(horizontal, Qt::AlignBottom);
    chart()->addAxis(vertical, Qt::AlignLeft);
    for (QAbstractSeries* series : chart()->series()) {
        series->attachAxis(horizontal);
        series->attachAxis(vertical);
    }
    ApplyPalette();
}
