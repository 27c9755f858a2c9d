#include "ChancesView.h"

#include "DecimalSeparator.h"
#include "Endings.h"
#include "ExactLaw.h"
#include "RussianWords.h"
#include "Utf8.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

namespace {

const char* const SliderCaption = "Шаг k";

// A chance to two decimals, trailing zeros dropped («0,96», «0,4», «1»), but never a positive
// one as 0 nor one below 1 as 1: those read «<0,01» and «>0,99».
std::string ChanceText(long double chance) {
    const auto hundredths = static_cast<int>(std::lround(std::clamp(chance, 0.0L, 1.0L) * 100));
    if (hundredths == 0 && chance > 0)
        return "<" + ChanceText(0.01L);
    if (hundredths == 100 && chance < 1)
        return ">" + ChanceText(0.99L);
    std::string text = std::to_string(hundredths / 100);
    if (const int fraction = hundredths % 100; fraction != 0) {
        text += EncodeUtf8(DecimalSeparator()) + std::to_string(fraction / 10);
        if (fraction % 10 != 0)
            text += std::to_string(fraction % 10);
    }
    return text;
}

} // namespace

ChancesView::ChancesView(QWidget* parent) : QWidget(parent) {
    auto* caption = new QLabel(SliderCaption, this);
    caption->setTextFormat(Qt::PlainText);
    StepSlider = new QSlider(Qt::Horizontal, this);
    StepSlider->setFocusPolicy(Qt::StrongFocus);
    caption->setBuddy(StepSlider);
    StepLine = new QLabel(this);
    StepLine->setTextFormat(Qt::PlainText);
    StepLine->setWordWrap(true);
    sliderRow_ = new QHBoxLayout;
    sliderRow_->addWidget(caption);
    sliderRow_->addWidget(StepSlider, 1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    column->addLayout(sliderRow_);
    column->addWidget(StepLine);
    voice_ = new TAnnouncer(this);
    connect(StepSlider, &QSlider::valueChanged, this, &ChancesView::StepChanged);
    Clear();
}

void ChancesView::Show(const TMatrix& matrix, int32_t matrixSize, TGraph* graph) {
    ending_ = EndingStates(matrix, matrixSize);
    chances_ = std::make_unique<ChancesAfterSteps>(matrix, matrixSize);
    graph_ = graph;
    const LengthLaw law = ExactLengthLaw(matrix, matrixSize, 0.999L, WindowLengthLawOperations);
    // A chain whose experiments last 10^9 transitions (a state kept with 0,999999999) has its
    // percentile far beyond what a slider can step to at once: it ends at MostSteps, or where
    // stepping there takes MostProducts, as far as the window's exact law stepped at least.
    // The same where the law never reached the percentile.
    uint64_t positive = 0;
    for (int32_t row = 0; row < matrixSize; ++row)
        positive += static_cast<uint64_t>(std::count_if(
            matrix[row].begin(), matrix[row].begin() + matrixSize, [](double p) { return p > 0; }));
    const uint64_t affordable =
        std::max<uint64_t>(law.survival.size() - 1,
                           std::min(MostSteps, MostProducts / std::max<uint64_t>(positive, 1)));
    uint64_t last = law.coveredBy == 0 ? affordable : std::min(law.coveredBy, affordable);
    last = std::clamp<uint64_t>(last, 1, INT_MAX);
    const int end = static_cast<int>(last);
    const QSignalBlocker quiet(StepSlider);
    StepSlider->setRange(0, end);
    StepSlider->setPageStep(std::max(1, end / 10));
    StepSlider->setValue(0);
    StepSlider->setEnabled(true);
    StepChanged(0);
}

void ChancesView::AddToSliderRow(QWidget* control) {
    sliderRow_->addWidget(control);
}

void ChancesView::Clear() {
    chances_.reset();
    ending_.clear();
    shares_.clear();
    numbers_.clear();
    {
        const QSignalBlocker quiet(StepSlider);
        StepSlider->setRange(0, 0);
        StepSlider->setValue(0);
    }
    StepSlider->setEnabled(false);
    StepSlider->setAccessibleName(SliderCaption);
    voice_->Quiet();
    StepLine->clear();
    StepLine->setAccessibleName("");
    FillGraph();
    graph_ = nullptr;
}

void ChancesView::StepChanged(int k) {
    if (!chances_)
        return;
    const StepChances& chances = chances_->At(static_cast<uint64_t>(k));
    const auto steps = static_cast<uint64_t>(k);
    std::string line = "после " + Counted(steps, "шага", "шагов", "шагов") + ": ещё идут " +
                       ChanceText(chances.Running());
    shares_.assign(ending_.size(), 0);
    numbers_.assign(ending_.size(), "");
    for (size_t state = 0; state < ending_.size(); ++state) {
        // Only the first state at k = 0 runs in an ending state: the experiment is there, not
        // yet ended.
        const long double here = chances.running[state] + chances.ended[state];
        shares_[state] = static_cast<double>(here);
        numbers_[state] = ChanceText(here);
        if (ending_[state])
            line += "; закончились в " + std::to_string(state + 1) + ": " +
                    ChanceText(chances.ended[state]);
    }
    StepLine->setText(QString::fromStdString(line));
    StepLine->setAccessibleName(QString::fromStdString(line));
    StepSlider->setAccessibleName(
        QString::fromStdString(SliderCaption + std::string(": ") + std::to_string(k)));
    // A screen reader reads the slider's new value alone, and no change of the line below,
    // which has no focus.
    voice_->Say(StepSlider, QString::fromStdString(line));
    FillGraph();
}

void ChancesView::FillGraph() {
    if (!graph_)
        return;
    if (hidden_ || shares_.empty())
        graph_->ClearStateShares();
    else
        graph_->SetStateShares(shares_, numbers_);
}

void ChancesView::setVisible(bool visible) {
    QWidget::setVisible(visible);
    if (hidden_ != !visible) {
        hidden_ = !visible;
        FillGraph();
    }
}
