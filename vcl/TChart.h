#pragma once

#include "TControl.h"

#include <QtCharts/QAreaSeries>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TForm;

enum class TPictureFormat { Png, Svg };

// A small chart of numbered values: bars, lines and bands over shared axes. Showing
// something, it takes the focus by Tab. It draws in the colours of the desktop theme, and
// writes its axes' numbers with the decimal separator in use. A double click, Enter, or its
// context menu (also by the Menu key or Shift+F10) opens it in a window of its own that can
// be resized; the menu also saves it as a PNG or SVG picture.
class TChart : public TControl<QChartView> {
public:
    explicit TChart(TForm* owner);
    ~TChart() override;

    // The chart's title: over the enlarged copy and saved pictures, and the small chart's
    // name for screen readers; the small chart leaves it out, for room.
    void SetTitle(const std::string& title);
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

    // A copy of the chart in a window of its own, as large as the user likes, showing what
    // the chart shows from then on; one at a time, and it does not keep the program running
    // when the main window closes.
    TChart* ShowEnlarged();
    // Writes the chart as a picture in that format, with the format's ending added to a
    // path without it (see PicturePath): drawn anew at PictureSize with its title, a PNG
    // at twice as many pixels. False when it could not be written.
    bool SaveAs(const std::string& path, TPictureFormat format);
    static std::string PicturePath(const std::string& path, TPictureFormat format);
    static constexpr QSize PictureSize{800, 500};
    static constexpr int PicturePixelRatio = 2;

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // What the chart shows, kept so that a copy of it can be drawn in another window.
    struct Series {
        std::string name;
        Bars bars;     // for bars
        Points points; // for a line, or a band's upper line
        Points lower;  // for a band
    };
    explicit TChart(QWidget* parent); // with no parent, an enlarged copy in its own window
    void AddCommands();
    static std::string EndingOf(TPictureFormat format);
    void SaveWithDialog(TPictureFormat format);
    void CopyInto(TChart& copy) const;
    void Follow();
    static void OutlineDarker(QAreaSeries* series);
    void TakeFocusWhenShowing();
    void Attach(QAbstractSeries* series);
    QList<QPointF> Drawn(const Points& points) const; // in the axes' terms
    QLineSeries* LineThrough(const Points& points) const;
    void ClipToVerticalAxis(const QValueAxis* axis);
    void Describe(const QValueAxis* horizontal, const QValueAxis* vertical);
    void ApplyPalette();
    void FitAxes();
    void RemoveAxes();

    std::string title_, horizontalTitle_, verticalTitle_, shows_;
    AxesWording axesWording_;
    bool logarithmic_ = false;
    bool wholeHorizontal_ = false;
    std::optional<std::pair<double, double>> verticalRange_;
    std::vector<Series> shown_;
    std::unique_ptr<TChart> enlarged_;
};
