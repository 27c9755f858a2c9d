// The page «Граф»'s walk of one experiment: the next one a press of «Смоделировать» makes.
#include "Unit1.h"

#include "DecimalSeparator.h"
#include "Random.h"
#include "TApplication.h"
#include "TProgressWatch.h"
#include "WalkTexts.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QScrollArea>
#include <QShortcut>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>

#include <algorithm>

namespace {

const std::vector<std::string> NoTypedRow;

} // namespace

// The walk reads the grid as the run would and refuses what the run refuses, before anything
// is shown; GeneratorSeed is only read.
void TForm1::WalkButtonClick(TObject*) {
    TMatrix matrix;
    ReadGridMatrix(matrix);
    ChainPlan plan = CheckedPlan(matrix);
    walk_.reset(); // it refers to the matrix and the plan replaced here
    walkMatrix_ = std::move(matrix);
    walkPlan_ = std::move(plan);
    walkTexts_ = GridTexts(MatrixSize);
    walkSeed_ = GeneratorSeed;
    chancesOpen_ = false; // its filled circles would read as the walk's
    walk_.emplace(walkMatrix_, walkPlan_, walkSeed_);
    FitChances(false);
    ShowGraph(*ChainGraph, walkMatrix_, walkTexts_, walkPlan_);
    ChainGraph->SetFaded(false); // the grid's own chain, whatever the run before drew
    WalkButton->hide();
    WalkPanel->show();
    for (QShortcut* key : walkKeys_)
        key->setEnabled(true);
    WalkPlayButton->SetCaption("Пуск");
    ShowWalkState(WalkStartWords(), WalkStepButton);
}

void TForm1::WalkStepClick(TObject*) {
    if (!walk_ || walk_->Ended()) {
        StopPlaying();
        return;
    }
    const WalkStep step = walk_->Step();
    const auto from = static_cast<size_t>(step.from);
    ShowWalkState(WalkStepWords(walk_->Steps(), step, walkMatrix_[from],
                                from < walkTexts_.size() ? walkTexts_[from] : NoTypedRow,
                                DecimalSeparator()));
    if (walk_->Ended())
        StopPlaying();
}

void TForm1::WalkPlayClick(TObject*) {
    if (!walk_)
        return;
    if (walkTimer_->isActive()) {
        StopPlaying();
        return;
    }
    if (walk_->Ended())
        return;
    walkTimer_->start();
    WalkPlayButton->SetCaption("Пауза");
}

void TForm1::WalkToEndClick(TObject*) {
    if (!walk_ || walk_->Ended())
        return;
    StopPlaying();
    // Slices of about 10 ms: a walk kept by an entry of 0,999999999 takes 10^9 transitions,
    // seconds, and the window must repaint and take a cancel meanwhile. Cancelled, the walk
    // stays where it got to and goes on from there.
    constexpr uint64_t Slice = uint64_t{1} << 21;
    {
        // Gone before the walk's state is shown: the controls it held are enabled again and
        // the focus back where it was, so that an ended walk can move it on to «Сначала».
        TProgressWatch watch(this, Application->Title(), WalkOnWords(0), "Отмена");
        // An edit of the grid checked meanwhile closes the walk.
        while (walk_ && !walk_->WalkOn(Slice) &&
               watch.ReportUnmeasured(WalkOnWords(walk_->Steps()))) {
        }
    }
    if (walk_)
        ShowWalkState(WalkReachedWords(walk_->Steps(), walk_->State()));
}

void TForm1::WalkRestartClick(TObject*) {
    if (!walk_)
        return;
    StopPlaying();
    walk_.emplace(walkMatrix_, walkPlan_, walkSeed_);
    ShowWalkState(WalkStartWords());
}

void TForm1::WalkCloseClick(TObject*) {
    if (!walk_)
        return;
    StopPlaying();
    for (QShortcut* key : walkKeys_)
        key->setEnabled(false);
    const bool focused = GraphPage->isAncestorOf(QApplication::focusWidget());
    walk_.reset();
    WalkPanel->hide();
    WalkButton->show();
    FitChances(false);
    ShowRunGraph();
    if (focused)
        WalkButton->setFocus(Qt::OtherFocusReason);
    walkVoice_->Quiet();
}

void TForm1::FitWalkPage() {
    // Placing the buttons redraws the graph, which asks for their places again.
    if (fittingWalkPage_)
        return;
    fittingWalkPage_ = true;
    const auto done = qScopeGuard([this] { fittingWalkPage_ = false; });
    // «Опыт по шагам» and «После k шагов» go each to a corner of the graph where nothing is
    // drawn, the bottom right first, or beside the other; the second is «k шагов» where that
    // finds it a place and its whole caption none. Where one finds no place, both stand in a
    // row in the bottom right corner and the drawing moves up out of their way (or says it has
    // no room).
    // Within the graph's own place, not over the panels below it: the page's layout, made
    // to an opened panel, first.
    GraphPage->layout()->activate();
    std::vector<TButton*> buttons;
    for (TButton* button : {WalkButton, ChancesButton})
        if (!button->isHidden())
            buttons.push_back(button);
    // With the table of chances alone, in its bottom right corner, which it keeps free.
    const bool tableAlone = ChancesTableAlone();
    QSize corner;
    if (tableAlone)
        for (TButton* button : buttons)
            corner = QSize(corner.width() + button->sizeHint().width() + 4,
                           std::max(corner.height(), button->sizeHint().height()));
    Chances->SetCornerRoom(corner);
    GraphPage->layout()->activate();
    if (tableAlone) {
        const QRect column = Chances->TableColumn->geometry();
        int right = column.right() + 1;
        for (auto button = buttons.rbegin(); button != buttons.rend(); ++button) {
            const QSize size = (*button)->sizeHint();
            (*button)->setGeometry(
                QRect(QPoint(right - size.width(), column.bottom() + 1 - size.height()), size));
            (*button)->raise();
            right -= size.width() + 4;
        }
        ChainGraph->hide();
        return;
    }
    const QRect area = ChainGraph->geometry();
    const auto inGraph = [this](const QRect& place) {
        return QRectF(place.translated(-ChainGraph->geometry().topLeft())).adjusted(-2, -2, 2, 2);
    };
    ChainGraph->SetKeepClear(QRectF());
    const auto freePlaces = [&] {
        std::vector<QRect> places;
        for (TButton* button : buttons) {
            const QSize size = button->sizeHint();
            const int left = area.left() + 4;
            const int top = area.top() + 4;
            const int right = area.right() + 1 - size.width() - 4;
            const int bottom = area.bottom() + 1 - size.height() - 4;
            std::vector<QPoint> spots = {
                {right, bottom}, {left, bottom}, {right, top}, {left, top}};
            for (const QRect& other : places) {
                const bool onRight = other.center().x() > area.center().x();
                const bool atBottom = other.center().y() > area.center().y();
                spots.emplace_back(onRight ? other.left() - 4 - size.width() : other.right() + 5,
                                   other.top());
                spots.emplace_back(other.left(),
                                   atBottom ? other.top() - 4 - size.height() : other.bottom() + 5);
            }
            const auto free = [&](const QPoint& spot) {
                const QRect place(spot, size);
                return area.contains(place) &&
                       std::none_of(places.begin(), places.end(),
                                    [&](const QRect& other) { return other.intersects(place); }) &&
                       !ChainGraph->DrawingReaches(inGraph(place));
            };
            const auto spot = std::find_if(spots.begin(), spots.end(), free);
            if (spot == spots.end())
                break;
            places.emplace_back(*spot, size);
        }
        return places;
    };
    ChancesButton->SetCaption(ChancesCaption);
    std::vector<QRect> places = freePlaces();
    if (places.size() < buttons.size() && !ChancesButton->isHidden()) {
        ChancesButton->SetCaption(ChancesShortCaption);
        places = freePlaces();
    }
    if (places.size() < buttons.size()) {
        places.clear();
        int right = area.right() + 1 - 4;
        for (auto button = buttons.rbegin(); button != buttons.rend(); ++button) {
            const QSize size = (*button)->sizeHint();
            places.insert(
                places.begin(),
                QRect(QPoint(right - size.width(), area.bottom() + 1 - size.height() - 4), size));
            right -= size.width() + 4;
        }
        QRect row;
        for (const QRect& place : places)
            row |= place;
        if (ChainGraph->DrawingReaches(inGraph(row)))
            ChainGraph->SetKeepClear(inGraph(row));
    }
    for (size_t i = 0; i < buttons.size(); ++i) {
        buttons[i]->setGeometry(places[i]);
        buttons[i]->raise();
    }
    constexpr int LowestGraph = 120;
    const int spacing = WalkPanel->layout()->spacing();
    const QMargins margins = WalkPanel->layout()->contentsMargins();
    const int width = GraphPage->width() - margins.left() - margins.right();
    // The texts at their whole height and the controls without «Граф в окне», as they stand
    // beside the graph.
    const int textsHeight = std::max(WalkTextsArea->widget()->heightForWidth(width), 0);
    const auto placeGraphButton = [this](QHBoxLayout* row) {
        if (row->indexOf(WalkGraphButton) >= 0)
            return;
        (row == walkSecondRow_ ? walkThirdRow_ : walkSecondRow_)->removeWidget(WalkGraphButton);
        row->insertWidget(row == walkSecondRow_ ? 3 : 0, WalkGraphButton);
    };
    const auto controlsHeight = [this] {
        walkControls_->layout()->invalidate();
        return walkControls_->layout()->sizeHint().height();
    };
    placeGraphButton(walkSecondRow_);
    const int besideGraph = controlsHeight();
    const bool graphShown =
        !walk_ || GraphPage->height() - (textsHeight + spacing + besideGraph) >= LowestGraph;
    ChainGraph->setVisible(graphShown);
    // Hidden with the focus, it would hand the focus on out of the page.
    if (graphShown && WalkGraphButton->hasFocus())
        (WalkStepButton->isEnabled() ? WalkStepButton : WalkRestartButton)
            ->setFocus(Qt::OtherFocusReason);
    WalkGraphButton->setVisible(!graphShown);
    // At the window's first size the second row has no room for four buttons of the style's
    // width: they narrow to their captions there, and where even that is too wide, «Граф в
    // окне» takes a row of its own rather than be cut to «Граф в ок».
    int rowWidth = 3 * walkSecondRow_->spacing();
    for (TButton* button : {WalkToEndButton, WalkRestartButton, WalkCloseButton, WalkGraphButton}) {
        const int frame =
            button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        const int captionWidth =
            button->fontMetrics().horizontalAdvance(button->text()) + margin + 2 * frame + 4;
        button->setMinimumWidth(std::min(captionWidth, button->sizeHint().width()));
        rowWidth += button->minimumWidth();
    }
    placeGraphButton(rowWidth <= width ? walkSecondRow_ : walkThirdRow_);
    if (graphShown) {
        WalkTextsArea->setFixedHeight(textsHeight);
        WalkTextsArea->setFocusPolicy(Qt::NoFocus);
    } else {
        // The rest of the page, scrolled where the texts need more: then by the keyboard
        // too, a stop before the controls.
        WalkTextsArea->setMinimumHeight(0);
        WalkTextsArea->setMaximumHeight(QWIDGETSIZE_MAX);
        const int room = GraphPage->height() - spacing - controlsHeight();
        WalkTextsArea->setFocusPolicy(textsHeight > room ? Qt::StrongFocus : Qt::NoFocus);
    }
    // Now rather than some events later, so that the texts are never drawn over the controls.
    WalkPanel->layout()->activate();
    GraphPage->layout()->activate();
}

void TForm1::StopPlaying() {
    if (walkTimer_ != nullptr)
        walkTimer_->stop();
    if (WalkPlayButton != nullptr)
        WalkPlayButton->SetCaption("Пуск");
}

// The step's sentence, the path and, once ended, the end. A screen reader hears the sentence,
// the end with it, where the student is: at the button pressed, or at «Сначала» where the
// focus leaves a button that is about to go grey.
void TForm1::ShowWalkState(const std::string& stepText, QWidget* focusTo) {
    const std::deque<int>& recent = walk_->RecentStates();
    const int state = walk_->State();
    const int takenFrom = recent.size() >= 2 ? recent[recent.size() - 2] : -1;
    ChainGraph->Highlight(state, takenFrom, takenFrom >= 0 ? state : -1, !walk_->Ended());
    const QString step = QString::fromStdString(stepText);
    WalkStepText->setText(step);
    const QString path = QString::fromStdString(WalkPathWords(recent, walk_->Steps()));
    WalkPathText->setText(path);
    WalkPathText->setAccessibleName(path);
    const QString end =
        walk_->Ended() ? QString::fromStdString(WalkEndWords(state, walk_->Steps())) : QString();
    WalkEndText->setText(end);
    WalkEndText->setVisible(!end.isEmpty());
    WalkEndText->setAccessibleName(end);
    const QString heard = end.isEmpty() ? step : step + ". " + end;
    WalkStepText->setAccessibleName(heard);
    // The window's own focus: it may not be the active window yet after a progress dialog.
    QWidget* focused = focusWidget();
    const std::initializer_list<TButton*> onward = {WalkStepButton, WalkPlayButton,
                                                    WalkToEndButton};
    if (walk_->Ended() && std::find(onward.begin(), onward.end(), focused) != onward.end())
        focusTo = WalkRestartButton;
    // Given before the focus, the sentence is read with the button's name when it arrives.
    // Nothing is said at a control off the page, where the walk's keys do not reach either.
    walkVoice_->Say(focusTo != nullptr                 ? focusTo
                    : GraphPage->isAncestorOf(focused) ? focused
                                                       : nullptr,
                    heard);
    if (focusTo != nullptr)
        focusTo->setFocus(Qt::OtherFocusReason);
    for (TButton* button : onward)
        button->setEnabled(!walk_->Ended());
    FitWalkPage();
}
