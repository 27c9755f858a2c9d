#pragma once

#include "TObject.h"

#include <QtCharts/QChartView>

#include <string>
#include <utility>
#include <vector>

class TForm;

// A small chart of numbered values: series of points and of lines over shared axes. It
// takes no focus, draws in the colours of the desktop theme, and writes the fractions on its
// vertical axis with the decimal separator in use.
class TChart : public QChartView, public TObject {
public:
    explicit TChart(TForm* owner);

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

protected:
    void changeEvent(QEvent* event) override;

private:
    void Attach(QAbstractSeries* series, const Points& points);
    void ApplyPalette();
    void FitAxes();
    void RemoveAxes();

    std::string horizontalTitle_, verticalTitle_;
};
