#pragma once

#include "Chain.h"
#include "ChancesTexts.h"
#include "TAnnouncer.h"
#include "TGraph.h"
#include "TListView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSlider>
#include <QSpacerItem>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

// Where the experiments of a chain are after k transitions, exactly: a slider «Шаг k» from 0
// to the 99.9th percentile of the length and a line below it («после 5 шагов: ещё идут 0,62;
// закончились в 4: 0,38»), while the chain's graph fills each state's circle with the chance
// that an experiment is in it after k steps, still running, or for an ending state has ended
// there within k, the same number beside it, and a table beside the graph says the same state
// by state. The slider takes the focus by Tab, the table after it; the arrows, PageUp,
// PageDown, Home and End move k, and a screen reader hears k and the line anew,
// the focus staying on the slider.
class ChancesView : public QWidget {
public:
    explicit ChancesView(QWidget* parent = nullptr);

    // For a matrix the run accepted, after `graph` shows its chain (showing a chain takes the
    // shares away). Starts at k = 0.
    void Show(const TMatrix& matrix, int32_t matrixSize, TGraph* graph);
    // Empty, the graph's circles emptied too.
    void Clear();
    // Hidden, the graph's circles are emptied too, since they show exact values; shown again,
    // they are filled for the k the slider holds.
    void setVisible(bool visible) override;

    QSlider* StepSlider;
    QLabel* StepLine;
    // The table of where the experiments are and, past MostChanceRows states, how many it
    // leaves out, in a column of their own for the form to place beside the graph.
    QWidget* TableColumn;
    TListView* Table;
    QLabel* TableNote;
    // Room kept free in the column's bottom right corner, for a control put over it.
    void SetCornerRoom(const QSize& room);
    // A control put at the end of the slider's row, leaving the line below the whole width.
    void AddToSliderRow(QWidget* control);

    // Past this many products, or this many steps, the slider ends where the 99.9th
    // percentile lies further: a jump to its end costs at most about a tenth of a second
    // (engine_bench --benchmark_filter=ChancesToTheEnd), and the steps kept every
    // ChancesAfterSteps::KeptEvery at most about 10 MB (two long doubles a state each). A dense
    // 200-state chain reaches 500 steps, past its percentile (about 230 for one whose experiments
    // take 33 on average); a state kept with 0,999999999, whose percentile lies near 7·10^9, stops
    // at 10^6.
    static constexpr uint64_t MostProducts = 20000000;
    static constexpr uint64_t MostSteps = 1000000;

private:
    void StepChanged(int k);
    // The graph's circles as the slider says, or empty while the view is hidden.
    void FillGraph();
    void FitTableWidth();

    QHBoxLayout* sliderRow_;
    std::unique_ptr<ChancesReader> chances_;
    QSpacerItem* corner_;
    QWidget* tabBeforeTable_ = nullptr;
    std::vector<bool> ending_;
    std::vector<double> shares_;
    std::vector<std::string> numbers_;
    QPointer<TGraph> graph_;
    TAnnouncer* voice_;
    bool hidden_ = false;
};
