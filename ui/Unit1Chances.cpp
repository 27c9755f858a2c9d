// The page «Граф»'s view of where the last run's experiments are after k steps.
#include "Unit1.h"

#include <QApplication>

void TForm1::ChancesButtonClick(TObject*) {
    if (!runChain_ || walk_)
        return;
    chancesOpen_ = true;
    FitChances(true);
    Chances->StepSlider->setFocus(Qt::OtherFocusReason);
}

void TForm1::ChancesCloseClick(TObject*) {
    if (!chancesOpen_)
        return;
    const bool focused = ChancesPanel->isAncestorOf(QApplication::focusWidget());
    chancesOpen_ = false;
    FitChances(false);
    if (focused && ChancesButton->isVisible())
        ChancesButton->setFocus(Qt::OtherFocusReason);
}

void TForm1::FitChances(bool anew) {
    const bool allowed = runChain_ && !walk_ && ShowExactCheck->Checked();
    if (anew && chancesOpen_ && runChain_)
        Chances->Show(runChain_->first, static_cast<int32_t>(runChain_->first.size()), ChainGraph);
    // Hidden, the view empties the graph's circles; shown, it fills them for its k again.
    Chances->setVisible(allowed && chancesOpen_);
    ChancesPanel->setVisible(allowed && chancesOpen_);
    // The graph says it is too large to draw; the table is what there is to read.
    ChainGraph->setVisible(!ChancesTableAlone());
    ChancesButton->setVisible(allowed && !chancesOpen_);
    FitWalkPage();
}

bool TForm1::ChancesTableAlone() const {
    return chancesOpen_ && runChain_ && !walk_ && !Chances->isHidden() &&
           runChain_->first.size() > static_cast<size_t>(MostGraphStates);
}
