#pragma once

#include "TPicture.h"

#include <QtCharts/QAreaSeries>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TForm;

// A small chart of numbered values: bars, lines and bands over shared axes, which writes its
// axes' numbers with the decimal separator in use.
class TChart : public TPicture {
public:
    explicit TChart(TForm* owner);
    ~TChart() override;

    QChart* chart() const { return chart_; }
    void SetAxisTitles(const std::string& horizontal, const std::string& vertical);
    // What a screen reader hears of the chart: what it shows, and, once it shows something,
    // its axes' ranges in the words `axes` gives them (from the titles and the ranges).
    struct AxisRange {
        std::string title;
        double low, high;
    };
    using AxesWording =
        std::function<std::string(const AxisRange& horizontal, const AxisRange& vertical)>;
    void SetDescription(const std::string& shows, AxesWording axes);
    // A horizontal axis of positive values, spaced by their logarithms.
    void SetLogarithmicHorizontal();
    // The vertical axis's range; without one it runs from 0 to above the highest visible
    // point.
    void SetVerticalRange(double low, double high);
    // A horizontal axis of whole numbers, ticked at whole numbers only.
    void SetWholeHorizontal();

    using Points = std::vector<std::pair<double, double>>;
    void AddLine(const std::string& name, const Points& points);
    struct Bar {
        double left, right, height;
    };
    using Bars = std::vector<Bar>;
    void AddBars(const std::string& name, const Bars& bars);
    // The area between two lines over the same horizontal values.
    void AddBand(const std::string& name, const Points& lower, const Points& upper);
    // Removes every series and leaves the axes empty.
    void Clear();
    int SeriesCount() const;
    // Shows or hides the series of that name, keeping it; the axes span the visible ones.
    void SetSeriesVisible(const std::string& name, bool visible);
    bool SeriesVisible(const std::string& name) const;

protected:
    std::unique_ptr<TPicture> NewCopy() const override;
    void CopyInto(TPicture& copy) const override;
    void Restyle() override;
    void ShowTitle(const QString& title) override;
    void Settle() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // What the chart shows, kept so that a copy of it can be drawn in another window.
    struct Series {
        std::string name;
        Bars bars;     // for bars
        Points points; // for a line, or a band's upper line
        Points lower;  // for a band
    };
    explicit TChart(QWidget* parent); // with no parent, a copy in a window of its own
    static void OutlineDarker(QAreaSeries* series);
    void Attach(QAbstractSeries* series);
    QList<QPointF> Drawn(const Points& points) const; // in the axes' terms
    QLineSeries* LineThrough(const Points& points) const;
    void ClipToVerticalAxis(const QValueAxis* axis);
    void Describe(const QValueAxis* horizontal, const QValueAxis* vertical);
    void FitAxes();
    void RemoveAxes();

    QChart* chart_;
    std::string horizontalTitle_, verticalTitle_, shows_;
    AxesWording axesWording_;
    bool logarithmic_ = false;
    bool wholeHorizontal_ = false;
    std::optional<std::pair<double, double>> verticalRange_;
    std::vector<Series> shown_;
};
