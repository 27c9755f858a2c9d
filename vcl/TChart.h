#pragma once

#include "TObject.h"

#include <QtCharts/QChartView>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class TForm;

// A small chart of numbered values: bars and lines over shared axes. It takes no focus,
// draws in the colours of the desktop theme, and writes its axes' numbers with the decimal
// separator in use. A double click, or its context menu, opens it in a window of its own
// that can be resized; the menu also saves it as a PNG or SVG picture.
class TChart : public QChartView, public TObject {
public:
    explicit TChart(TForm* owner);
    ~TChart() override;

    void SetBounds(int left, int top, int width, int height) {
        setGeometry(left, top, width, height);
    }
    void SetTitle(const std::string& title);
    void SetAxisTitles(const std::string& horizontal, const std::string& vertical);

    using Points = std::vector<std::pair<double, double>>;
    void AddLine(const std::string& name, const Points& points);
    struct Bar {
        double left, right, height;
    };
    using Bars = std::vector<Bar>;
    void AddBars(const std::string& name, const Bars& bars);
    // Removes every series and leaves the axes empty.
    void Clear();
    int SeriesCount() const;
    // Shows or hides the series of that name, keeping it and the axes as they are.
    void SetSeriesVisible(const std::string& name, bool visible);
    bool SeriesVisible(const std::string& name) const;

    // A copy of the chart in a window of its own, as large as the user likes; it replaces an
    // earlier copy, and does not keep the program running when the main window closes.
    TChart* ShowEnlarged();
    // Writes the chart as a picture, PNG or SVG by the file's ending; false when it could
    // not be written.
    bool SaveAs(const std::string& path);

protected:
    void changeEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // What the chart shows, kept so that a copy of it can be drawn in another window.
    struct Series {
        std::string name;
        Bars bars;     // for bars
        Points points; // for a line
    };
    explicit TChart(QWidget* parent); // with no parent, an enlarged copy in its own window
    void AddCommands();
    void SaveWithDialog(const char* ending);
    void Attach(QAbstractSeries* series, const Points& points);
    void ApplyPalette();
    void FitAxes();
    void RemoveAxes();

    std::string horizontalTitle_, verticalTitle_;
    std::vector<Series> shown_;
    std::unique_ptr<TChart> enlarged_;
};
