#include "TChart.h"

#include "TForm.h"

#include "FloatToStr.h"
#include "RoundStep.h"

#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLineSeries>

#include <algorithm>
#include <cmath>

namespace {

constexpr int MostLabels = 6;

// Labels at values along an axis.
using Labels = std::vector<std::pair<QString, double>>;

QCategoryAxis* AxisWith(double low, double high, const Labels& labels) {
    auto* axis = new QCategoryAxis();
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setRange(low, high);
    axis->setStartValue(low);
    for (const auto& [text, value] : labels)
        axis->append(text, value);
    return axis;
}

// Where a horizontal axis's labels go, and whether they stand apart: Qt cuts a label that
// has no room to «10...», which says nothing, so an axis takes fewer labels instead. Qt gives
// each label the plot's width over the number of labels, less its padding, however the
// labels are spaced; and labels on a logarithmic axis must not overlap where they crowd.
struct Room {
    double plotWidth = 0; // 0: a vertical axis, whose labels the height already spaces
    double span = 1;      // of the axis's values
    QFontMetrics metrics;

    bool Fits(const Labels& labels) const {
        if (plotWidth == 0 || labels.empty())
            return true;
        const double each = plotWidth / static_cast<double>(labels.size()) - 10;
        for (size_t i = 0; i < labels.size(); ++i) {
            const double width = metrics.horizontalAdvance(labels[i].first);
            if (width > each)
                return false;
            if (i == 0)
                continue;
            const double apart = (labels[i].second - labels[i - 1].second) * plotWidth / span;
            if (apart < (width + metrics.horizontalAdvance(labels[i - 1].first)) / 2 + 8)
                return false;
        }
        return true;
    }
};

// Labels from low to high at round steps (1, 2 or 5 × 10^k), at most `most` of them. Qt's
// value axis writes its labels with a period whatever the user's settings, at ticks it
// spaces evenly (44, 88, 132); these are written with the separator in use.
Labels RoundLabels(double low, double high, int most, long double smallestStep) {
    Labels labels;
    const long double step = std::max(RoundStep(high - low, most), smallestStep);
    for (long double i = std::ceil(low / step); i * step <= high; ++i) {
        // i × step carries the binary error of a decimal step; rounded to millionths, the
        // tick stands where its label says (3 × 0.1 at 0.3, not a hair beside it).
        const long double value = std::round(i * step * 1e6L) / 1e6L;
        labels.emplace_back(QString::fromStdString(FloatToStr(value)), static_cast<double>(value));
    }
    return labels;
}

QAbstractAxis* RoundAxis(double low, double high, const Room& room, int most = MostLabels,
                         long double smallestStep = 0) {
    Labels labels = RoundLabels(low, high, most, smallestStep);
    for (int fewer = most - 1; fewer >= 1 && !room.Fits(labels); --fewer)
        labels = RoundLabels(low, high, fewer, smallestStep);
    return AxisWith(low, high, labels);
}

// 10 to the power, written as a power once it would take five digits or more.
std::string PowerOfTen(int power) {
    if (power < 4)
        return std::to_string(static_cast<long>(std::lround(std::pow(10.0, power))));
    static const char* const superscripts[] = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};
    std::string text = "10";
    for (const char digit : std::to_string(power))
        text += superscripts[digit - '0'];
    return text;
}

// An axis of log10 values from 0 (that is 1) to log10(top), labelled with the values
// themselves: 1, 2 and 5 × 10^k over a couple of decades where they fit, else every power
// of ten, or every second or third, as many as fit.
QAbstractAxis* LogarithmicAxis(double top, const Room& room) {
    const double decades = std::max(1.0, std::log10(top));
    Labels labels;
    if (decades <= 2) {
        for (int power = 0; power <= decades + 1e-9; ++power)
            for (const int factor : {1, 2, 5})
                if (const double at = power + std::log10(factor); at <= decades + 1e-9)
                    labels.emplace_back(
                        QString::number(factor * std::lround(std::pow(10.0, power))), at);
    }
    // Steps that end on the last whole power, so the run's order of magnitude is labelled.
    const int whole = static_cast<int>(decades + 1e-9);
    for (int powerStep = static_cast<int>(std::ceil(decades / MostLabels));
         labels.empty() || !room.Fits(labels); ++powerStep) {
        if (whole % powerStep != 0 && powerStep < whole)
            continue;
        labels.clear();
        for (int power = 0; power <= decades + 1e-9; power += powerStep)
            labels.emplace_back(QString::fromStdString(PowerOfTen(power)), power);
        if (labels.size() <= 2)
            break;
    }
    return AxisWith(0, decades, labels);
}

// The points a series is drawn through, whatever its kind.
QList<QPointF> PointsOf(QAbstractSeries* series) {
    if (auto* area = qobject_cast<QAreaSeries*>(series))
        return area->upperSeries()->points();
    return static_cast<QXYSeries*>(series)->points();
}

// A line cut to the band between `low` and `high`: each point held within it, and a point
// added where a stretch leaves or enters it. Exactly what the plot's clipping shows, which a
// saved SVG picture cannot do itself (Qt's SVG generator ignores clipping).
QList<QPointF> ClippedBetween(const QList<QPointF>& line, double low, double high) {
    QList<QPointF> clipped;
    const auto held = [&](QPointF point) {
        point.setY(std::clamp(point.y(), low, high));
        return point;
    };
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (i > 0) {
            const QPointF from = line[i - 1], to = line[i];
            // Where the stretch crosses each bound, in the order it meets them.
            std::vector<double> crossings;
            for (const double bound : {low, high})
                if ((from.y() - bound) * (to.y() - bound) < 0)
                    crossings.push_back((bound - from.y()) / (to.y() - from.y()));
            std::sort(crossings.begin(), crossings.end());
            for (const double t : crossings)
                clipped.append(held(from + t * (to - from)));
        }
        clipped.append(held(line[i]));
    }
    return clipped;
}

} // namespace

TChart::TChart(TForm* owner) : TChart(static_cast<QWidget*>(owner)) {
    // Every pixel of the small chart counts.
    chart_->setMargins(QMargins(2, 2, 16, 2)); // the last label is centred on the edge
    chart_->layout()->setContentsMargins(0, 0, 0, 0);
}

TChart::TChart(QWidget* parent) : TPicture(parent), chart_(new QChart()) {
    scene()->addItem(chart_);
    chart_->legend()->setAlignment(Qt::AlignBottom);
    chart_->setBackgroundRoundness(0);
    chart_->setTitleFont(PictureFont(chart_->titleFont()));
    chart_->legend()->setFont(PictureFont(chart_->legend()->font()));
    Restyle();
}

TChart::~TChart() = default;

std::unique_ptr<TPicture> TChart::NewCopy() const {
    return std::unique_ptr<TPicture>(new TChart(static_cast<QWidget*>(nullptr)));
}

// The chart fills the view; and as many labels as the new height has room for.
void TChart::resizeEvent(QResizeEvent* event) {
    TPicture::resizeEvent(event);
    chart_->resize(size());
    // Never smaller than the chart can be drawn, or the view would cut it off.
    setMinimumSize(chart_->minimumSize().toSize().expandedTo(minimumSize()));
    setSceneRect(chart_->geometry());
    if (!shown_.empty())
        FitAxes();
}

void TChart::Settle() {
    chart_->layout()->activate();
}

void TChart::ShowTitle(const QString& title) {
    chart_->setTitle(title);
}

void TChart::CopyInto(TPicture& picture) const {
    auto& copy = static_cast<TChart&>(picture);
    // A paper copy's letters as large as its page needs.
    copy.chart_->setTitleFont(copy.Legible(copy.chart_->titleFont()));
    copy.chart_->legend()->setFont(copy.Legible(copy.chart_->legend()->font()));
    copy.Clear();
    copy.SetTitle(Title());
    copy.SetAxisTitles(horizontalTitle_, verticalTitle_);
    copy.logarithmic_ = logarithmic_;
    copy.wholeHorizontal_ = wholeHorizontal_;
    copy.verticalRange_ = verticalRange_;
    for (const Series& series : shown_) {
        if (series.points.empty())
            copy.AddBars(series.name, series.bars);
        else if (series.lower.empty())
            copy.AddLine(series.name, series.points);
        else
            copy.AddBand(series.name, series.lower, series.points);
        copy.SetSeriesVisible(series.name, SeriesVisible(series.name));
    }
}

// Qt Charts draws in colours of its own theme; these follow the desktop's instead.
void TChart::Restyle() {
    const QPalette& colours = palette();
    setBackgroundBrush(colours.color(QPalette::Window));
    chart_->setBackgroundBrush(colours.color(QPalette::Base));
    chart_->setTitleBrush(colours.color(QPalette::Text));
    chart_->legend()->setLabelColor(colours.color(QPalette::Text));
    for (QAbstractAxis* axis : chart_->axes()) {
        axis->setLabelsColor(colours.color(QPalette::Text));
        axis->setTitleBrush(colours.color(QPalette::Text));
        axis->setLinePenColor(colours.color(QPalette::Mid));
        axis->setGridLineColor(colours.color(QPalette::Midlight));
    }
}

void TChart::SetAxisTitles(const std::string& horizontal, const std::string& vertical) {
    horizontalTitle_ = horizontal;
    verticalTitle_ = vertical;
}

void TChart::SetLogarithmicHorizontal() {
    logarithmic_ = true;
}

void TChart::SetVerticalRange(double low, double high) {
    verticalRange_ = {low, high};
    if (!shown_.empty())
        FitAxes();
    Changed(!shown_.empty());
}

QList<QPointF> TChart::Drawn(const Points& points) const {
    QList<QPointF> list;
    list.reserve(static_cast<qsizetype>(points.size()));
    for (const auto& [x, y] : points)
        list.append(QPointF(logarithmic_ ? std::log10(x) : x, y));
    return list;
}

QLineSeries* TChart::LineThrough(const Points& points) const {
    auto* series = new QLineSeries();
    series->replace(Drawn(points));
    return series;
}

void TChart::AddLine(const std::string& name, const Points& points) {
    shown_.push_back({name, {}, points, {}});
    QLineSeries* series = LineThrough(points);
    series->setName(QString::fromStdString(name));
    // A line over a single value of the horizontal axis (after one experiment, or of a chain
    // that always ends in one step) would draw nothing: its points are marked instead.
    const bool atOnePlace = std::all_of(points.begin(), points.end(), [&](const auto& point) {
        return point.first == points.front().first;
    });
    series->setPointsVisible(atOnePlace);
    Attach(series);
}

void TChart::AddBand(const std::string& name, const Points& lower, const Points& upper) {
    shown_.push_back({name, {}, upper, lower});
    QLineSeries* top = LineThrough(upper);
    QLineSeries* bottom = LineThrough(lower);
    auto* series = new QAreaSeries(top, bottom);
    top->setParent(series);
    bottom->setParent(series);
    series->setName(QString::fromStdString(name));
    series->setOpacity(0.35); // the lines inside it stay visible
    Attach(series);
    OutlineDarker(series);
}

// An area outlined in a darker shade of its own colour: the theme's light outline glares on a
// dark desktop.
void TChart::OutlineDarker(QAreaSeries* series) {
    series->setPen(QPen(series->brush().color().darker(130), 1));
}

// Each bar stands on the axis; a bar of height 0 draws nothing.
void TChart::AddBars(const std::string& name, const Bars& bars) {
    shown_.push_back({name, bars, {}, {}});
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
    Attach(series);
    OutlineDarker(series);
}

void TChart::Attach(QAbstractSeries* series) {
    chart()->addSeries(series);
    FitAxes();
    Changed(true);
}

void TChart::Clear() {
    shown_.clear();
    verticalRange_.reset();
    chart()->removeAllSeries();
    RemoveAxes();
    setAccessibleDescription(QString::fromStdString(shows_));
    Changed(false);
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
    if (!shown_.empty())
        FitAxes(); // a hidden series leaves the axes
    Changed(!shown_.empty());
}

void TChart::SetWholeHorizontal() {
    wholeHorizontal_ = true;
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

// One pair of axes spanning every series' points, with round ticks.
void TChart::FitAxes() {
    RemoveAxes();
    double maxX = logarithmic_ ? 0 : 1, maxY = 0;
    for (QAbstractSeries* series : chart()->series()) {
        if (!series->isVisible())
            continue;
        for (const QPointF& point : PointsOf(series)) {
            maxX = std::max(maxX, point.x());
            maxY = std::max(maxY, point.y());
        }
    }
    // The plot is about as wide as the chart less the vertical axis's labels and title.
    const double plotWidth = std::max(width() - 60, 40);
    const QFont labelsFont = Legible(PictureFont(QCategoryAxis().labelsFont()));
    const double span = logarithmic_ ? std::max(1.0, maxX) : maxX;
    const Room across{plotWidth, span, QFontMetrics(labelsFont)};
    QAbstractAxis* horizontal =
        logarithmic_ ? LogarithmicAxis(std::pow(10.0, maxX), across)
                     : RoundAxis(0, maxX, across, MostLabels, wholeHorizontal_ ? 1 : 0);
    horizontal->setTitleText(QString::fromStdString(horizontalTitle_));
    // Labels some 20 pixels apart at least, beside a plot that the title, legend, labels
    // and axis titles leave about 100 pixels shorter than the chart.
    const int most = std::clamp((height() - 100) / 20, 2, MostLabels);
    const Room upright{0, 1, QFontMetrics(labelsFont)};
    QAbstractAxis* vertical =
        verticalRange_ ? RoundAxis(verticalRange_->first, verticalRange_->second, upright, most)
                       : RoundAxis(0, maxY > 0 ? maxY * 1.1 : 1, upright, most);
    vertical->setTitleText(QString::fromStdString(verticalTitle_));
    for (QAbstractAxis* axis : {horizontal, vertical}) {
        axis->setLabelsFont(Legible(PictureFont(axis->labelsFont())));
        axis->setTitleFont(Legible(PictureFont(axis->titleFont())));
    }
    chart()->addAxis(horizontal, Qt::AlignBottom);
    chart()->addAxis(vertical, Qt::AlignLeft);
    for (QAbstractSeries* series : chart()->series()) {
        series->attachAxis(horizontal);
        series->attachAxis(vertical);
    }
    if (verticalRange_)
        ClipToVerticalAxis(static_cast<QValueAxis*>(vertical));
    Describe(static_cast<QValueAxis*>(horizontal), static_cast<QValueAxis*>(vertical));
    Restyle();
}

void TChart::SetDescription(const std::string& shows, AxesWording axes) {
    shows_ = shows;
    axesWording_ = std::move(axes);
    setAccessibleDescription(QString::fromStdString(shows_));
}

void TChart::Describe(const QValueAxis* horizontal, const QValueAxis* vertical) {
    if (!axesWording_)
        return;
    const auto unlogged = [this](double value) {
        return logarithmic_ ? std::pow(10.0, value) : value;
    };
    const std::string axes =
        axesWording_({horizontalTitle_, unlogged(horizontal->min()), unlogged(horizontal->max())},
                     {verticalTitle_, vertical->min(), vertical->max()});
    setAccessibleDescription(QString::fromStdString(shows_ + " " + axes));
}

// Lines and bands cut to the vertical axis's range, from the points they were given, so
// that a picture shows them as the screen does.
void TChart::ClipToVerticalAxis(const QValueAxis* axis) {
    const auto clipped = [&](const Points& points) {
        return ClippedBetween(Drawn(points), axis->min(), axis->max());
    };
    // The chart's series are shown_'s, in the same order.
    const QList<QAbstractSeries*> series = chart()->series();
    for (size_t i = 0; i < shown_.size(); ++i) {
        const Series& shown = shown_[i];
        QAbstractSeries* drawn = series[static_cast<qsizetype>(i)];
        if (auto* area = qobject_cast<QAreaSeries*>(drawn)) {
            if (!shown.lower.empty()) { // a band; bars come only on charts of free range
                area->upperSeries()->replace(clipped(shown.points));
                area->lowerSeries()->replace(clipped(shown.lower));
            }
        } else {
            static_cast<QXYSeries*>(drawn)->replace(clipped(shown.points));
        }
    }
}
