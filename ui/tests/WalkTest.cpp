// The page «Граф»'s walk of one experiment: that it is the next press's first experiment,
// draws nothing, reads as the run's rule, and is used by keyboard and screen reader alike.
#include "WindowFixture.h"

#include "Experiments.h"
#include "FloatToStr.h"
#include "StateChoice.h"
#include "TextbookChains.h"
#include "WalkTexts.h"

#include <QDir>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>

#include <string>
#include <vector>

namespace {

// The plain loop's first experiment from `seed`, every state it visits, the first included:
// one NextUniform and one walk along a row per transition, as a run makes it.
std::vector<int> PlainFirstExperiment(const TMatrix& matrix, uint32_t seed) {
    const ChainPlan plan = CheckChain(matrix, static_cast<int32_t>(matrix.size()));
    const uint32_t kept = GeneratorSeed;
    GeneratorSeed = seed;
    std::vector<int> states{0};
    do {
        states.push_back(ChooseState(matrix[static_cast<size_t>(states.back())].data(),
                                     plan.lastPositive[static_cast<size_t>(states.back())],
                                     NextUniform()));
    } while (!plan.ending[static_cast<size_t>(states.back())]);
    GeneratorSeed = kept;
    return states;
}

// The states the page shows, stepped with «Шаг» until the walk ends.
std::vector<int> StepThrough(TForm1* form) {
    std::vector<int> states{form->ChainGraph->HighlightedState()};
    while (form->WalkStepButton->isEnabled() && states.size() < 100000) {
        QTest::mouseClick(form->WalkStepButton, Qt::LeftButton);
        states.push_back(form->ChainGraph->HighlightedState());
    }
    return states;
}

const TMatrix DefaultChain = {{0.5, 0.2, 0.3, 0}, {0.5, 0, 0.3, 0.2}, {1, 0, 0, 0}, {1, 0, 0, 0}};

void ShowGraphPage(TForm1* form) {
    ShowPageOf(form->ChartPages, form->ChainGraph);
}

} // namespace

class WalkTest : public QObject {
    Q_OBJECT

private slots:
    // State by state the plain loop's first experiment from the generator's state, on the
    // default chain and textbook chains, at the start and after runs moved the generator on;
    // showing it, stepped through or taken to its end, draws nothing, and a press of one
    // experiment then gives its length.
    void theWalkIsTheNextExperimentAndDrawsNothing_data() {
        QTest::addColumn<TMatrix>("matrix");
        QTest::addColumn<int>("runsBefore");
        QTest::newRow("default") << DefaultChain << 0;
        QTest::newRow("default after a run") << DefaultChain << 1;
        QTest::newRow("coin") << Coin() << 2;
        QTest::newRow("gambler's ruin") << GamblersRuin() << 1;
        QTest::newRow("drunkard's walk") << DrunkardsWalk() << 3;
        QTest::newRow("fair walk of 12") << FairWalk(12) << 1;
        QTest::newRow("ring of 5") << CyclicChain(5, 1) << 1;
        QTest::newRow("an ending first state") << TMatrix{{1, 0}, {0, 1}} << 0;
    }
    void theWalkIsTheNextExperimentAndDrawsNothing() {
        QFETCH(TMatrix, matrix);
        QFETCH(int, runsBefore);
        WindowFixture window;
        TForm1* form = window.form.get();
        if (matrix != DefaultChain)
            window.PasteRows(TypedCells(matrix));
        for (int run = 0; run < runsBefore; ++run)
            window.PressSimulate();
        QVERIFY(window.errors.empty());
        ShowGraphPage(form);
        const uint32_t seed = GeneratorSeed;
        const std::vector<int> expected = PlainFirstExperiment(matrix, seed);

        QTest::mouseClick(form->WalkButton, Qt::LeftButton);
        QVERIFY(form->Walking());
        QCOMPARE(StepThrough(form), expected);
        QCOMPARE(GeneratorSeed, seed);
        const uint64_t length = expected.size() - 1;
        QCOMPARE(form->WalkEndText->text().toStdString(), WalkEndWords(expected.back(), length));
        // Again from the start, and to the end at once.
        QTest::mouseClick(form->WalkRestartButton, Qt::LeftButton);
        QCOMPARE(form->ChainGraph->HighlightedState(), 0);
        QTest::mouseClick(form->WalkToEndButton, Qt::LeftButton);
        QCOMPARE(form->ChainGraph->HighlightedState(), expected.back());
        QCOMPARE(form->WalkEndText->text().toStdString(), WalkEndWords(expected.back(), length));
        QCOMPARE(GeneratorSeed, seed);

        // The press closes the walk and makes this experiment: with one, its length.
        window.Enter(form->Edit2, "1");
        window.PressSimulate();
        QVERIFY(!form->Walking());
        QVERIFY(form->WalkButton->isVisibleTo(form));
        QCOMPARE(window.Result(), std::to_string(length));
        // Another walk shows the experiment that comes next now.
        QTest::mouseClick(form->WalkButton, Qt::LeftButton);
        QCOMPARE(StepThrough(form), PlainFirstExperiment(matrix, GeneratorSeed));
    }

    // A press of 100 experiments during a walk closes it and draws exactly what it would
    // have drawn without it.
    void simulatingDuringAWalkClosesItAndDrawsAsWithout() {
        WindowFixture window;
        TForm1* form = window.form.get();
        const long double plainMean = [] {
            const uint32_t kept = GeneratorSeed;
            const long double mean = RunExperimentsPlain(DefaultChain, 4, 100);
            GeneratorSeed = kept;
            return mean;
        }();
        const uint32_t seedAfter = [] {
            uint32_t kept = GeneratorSeed;
            RunExperimentsPlain(DefaultChain, 4, 100);
            std::swap(kept, GeneratorSeed);
            return kept;
        }();
        ShowGraphPage(form);
        QTest::mouseClick(form->WalkButton, Qt::LeftButton);
        QTest::mouseClick(form->WalkStepButton, Qt::LeftButton);
        QTest::mouseClick(form->WalkPlayButton, Qt::LeftButton);
        QCOMPARE(form->WalkPlayButton->Caption(), std::string("Пауза"));
        window.PressSimulate();
        QVERIFY(!form->Walking());
        QVERIFY(!form->WalkPanel->isVisibleTo(form));
        QCOMPARE(window.Result(), FloatToStr(plainMean));
        QCOMPARE(GeneratorSeed, seedAfter);
        // The graph is the run's again, nothing marked.
        QCOMPARE(form->ChainGraph->HighlightedState(), -1);
    }

    // Playing steps by the timer until the end, the window answering meanwhile; closing the
    // window while it plays stops it.
    void playingStepsToTheEndAndStopsWithTheWindow() {
        {
            WindowFixture window;
            TForm1* form = window.form.get();
            ShowGraphPage(form);
            QTest::mouseClick(form->WalkButton, Qt::LeftButton);
            form->WalkSpeed->setValue(50);
            QTest::mouseClick(form->WalkPlayButton, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!form->WalkStepButton->isEnabled(), 10000);
            QCOMPARE(form->WalkPlayButton->Caption(), std::string("Пуск"));
            QVERIFY(!form->WalkEndText->text().isEmpty());
        }
        WindowFixture window;
        TForm1* form = window.form.get();
        ShowGraphPage(form);
        QTest::mouseClick(form->WalkButton, Qt::LeftButton);
        QTest::mouseClick(form->WalkPlayButton, Qt::LeftButton);
        form->close();
        window.form.reset();
        QTest::qWait(50); // no tick reaches the window gone
    }

    // A walk of 10^9 transitions (an entry of 0,999999999 keeps the first state; from the
    // first seed it takes 676299427) goes to its end in slices: the window repaints, a dialog
    // says how far the walk got and, cancelled, leaves it there to go on from.
    void aLongWalkToTheEndCanBeCancelledWhereItGot() {
        WindowFixture window;
        TForm1* form = window.form.get();
        window.PasteRows(TypedCells(TMatrix{{0.999999999, 1e-9}, {0, 1}}));
        ShowGraphPage(form);
        QTest::mouseClick(form->WalkButton, Qt::LeftButton);
        QString told;
        bool inputHeld = false;
        WhenProgressShows([form] { QTest::mouseClick(form->WalkToEndButton, Qt::LeftButton); },
                          [&](QProgressDialog* dialog) {
                              told = dialog->labelText();
                              inputHeld =
                                  !form->WalkStepButton->isEnabled() && !form->Button1->isEnabled();
                              PressCancel(dialog);
                          });
        QVERIFY2(told.startsWith("Опыт идёт к концу. Переходов: "), qPrintable(told));
        QVERIFY(inputHeld);
        QVERIFY(form->Walking());
        QVERIFY(form->WalkEndText->isHidden());
        QVERIFY(form->WalkStepButton->isEnabled());
        // «Шаг N: в состояние 1», N some slices' worth, and the next step is N + 1.
        const QString reached = form->WalkStepText->text();
        QVERIFY2(reached.startsWith("Шаг ") && reached.endsWith(": в состояние 1"),
                 qPrintable(reached));
        const uint64_t steps = reached.section(' ', 1, 1).chopped(1).toULongLong();
        QVERIFY(steps > 0 && steps < 676299427);
        QTest::mouseClick(form->WalkStepButton, Qt::LeftButton);
        QVERIFY2(form->WalkStepText->text().startsWith(QString("Шаг %1: ").arg(steps + 1)),
                 qPrintable(form->WalkStepText->text()));
        QCOMPARE(GeneratorSeed, 0u);
        QVERIFY(window.errors.empty());
    }

    // A walk that ends under the dialog, by the keyboard alone: the end is shown, and the
    // focus, which the dialog took, comes back to «Сначала», not out of the walk. An entry of
    // 0,000000005 holds the first state for 388061326 transitions from the first seed.
    void aLongWalkEndingUnderTheDialogLeavesTheFocusOnRestart() {
        WindowFixture window;
        TForm1* form = window.form.get();
        window.PasteRows(TypedCells(TMatrix{{0.999999995, 5e-9}, {0, 1}}));
        ShowGraphPage(form);
        QTest::mouseClick(form->WalkButton, Qt::LeftButton);
        bool dialogSeen = false;
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form->WalkStepButton));
        WhenProgressShows([] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_End); },
                          [&](QProgressDialog*) { dialogSeen = true; });
        QVERIFY(dialogSeen);
        QCOMPARE(form->WalkEndText->text().toStdString(), WalkEndWords(1, 388061326));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form->WalkRestartButton));
        QVERIFY(form->WalkRestartButton->isEnabled() && !form->WalkStepButton->isEnabled());
    }

    // At the window's first size the page has no room for the graph beside the walk: the walk
    // runs as text, and «Граф в окне» opens the graph's own window, which follows each step.
    // Enlarged, the page shows both and the button goes.
    void theGraphsOwnWindowFollowsAWalkThePageHasNoRoomFor() {
        WindowFixture window;
        TForm1* form = window.form.get();
        ShowGraphPage(form);
        QTest::mouseClick(form->WalkButton, Qt::LeftButton);
        QTest::qWait(0);
        QVERIFY(!form->ChainGraph->isVisible());
        QVERIFY(form->WalkGraphButton->isVisible());
        QTest::mouseClick(form->WalkGraphButton, Qt::LeftButton);
        TGraph* copy = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* graph = dynamic_cast<TGraph*>(top); graph != nullptr && graph->isVisible())
                copy = graph;
        QVERIFY(copy != nullptr);
        const std::vector<int> expected = PlainFirstExperiment(DefaultChain, GeneratorSeed);
        QCOMPARE(copy->HighlightedState(), 0);
        for (size_t step = 1; step < expected.size() && step < 4; ++step) {
            QTest::mouseClick(form->WalkStepButton, Qt::LeftButton);
            QCOMPARE(copy->HighlightedState(), expected[step]);
        }
        copy->close();
        form->resize(1100, 800);
        QTest::qWait(0);
        QVERIFY(form->ChainGraph->isVisible());
        QVERIFY(!form->WalkGraphButton->isVisible());
    }

    // Only the keyboard: Tab from the tabs to «Опыт по шагам»; Space, →, End and Escape.
    void theWalkIsUsedByKeyboardAlone() {
        WindowFixture window;
        TForm1* form = window.form.get();
        ShowGraphPage(form);
        // Before any run: the graph, showing no drawing, takes no focus.
        form->ChartPages->tabBar()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form->WalkButton));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(form->Walking());
        const std::vector<int> expected = PlainFirstExperiment(DefaultChain, GeneratorSeed);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form->WalkStepButton));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(form->ChainGraph->HighlightedState(), expected[1]);
        if (expected.size() > 2) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
            QCOMPARE(form->ChainGraph->HighlightedState(), expected[2]);
        }
        // Every control of the walk by Tab, and a name for each.
        QList<QWidget*> reached;
        for (int press = 0; press < 8; ++press) {
            reached << QApplication::focusWidget();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        for (QWidget* control : std::initializer_list<QWidget*>{
                 form->WalkStepButton, form->WalkPlayButton, form->WalkSpeed, form->WalkToEndButton,
                 form->WalkRestartButton, form->WalkCloseButton}) {
            QVERIFY2(reached.contains(control) || reached.contains(control->focusProxy()),
                     qPrintable(control->accessibleName()));
            QVERIFY(!AccessibleText(control, QAccessible::Name).isEmpty());
        }
        form->WalkStepButton->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        QCOMPARE(form->ChainGraph->HighlightedState(), expected.back());
        QVERIFY(!form->WalkEndText->text().isEmpty());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!form->Walking());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form->WalkButton));
    }

    // A screen reader hears each step's sentence at the button pressed, the focus staying
    // there. Opened, the walk's start is «Шаг»'s description as the focus comes to it; the
    // end is «Сначала»'s as the focus moves on to it, and «Сначала», left, has its own again;
    // pressed, it has the start heard anew, twice at two presses. The step label keeps the
    // sentence as its name, the end with the last; the speed is heard by its name and value.
    void aScreenReaderHearsEachStep() {
        WindowFixture window;
        TForm1* form = window.form.get();
        ShowGraphPage(form);
        TAnnouncer* voice = AnnouncerOf(form);
        QVERIFY(voice != nullptr);
        const auto description = [](QWidget* control) {
            return AccessibleText(control, QAccessible::Description);
        };
        const auto focused = [] { return QApplication::focusWidget(); };
        form->WalkButton->setFocus(Qt::TabFocusReason);
        QTest::keyClick(form->WalkButton, Qt::Key_Space);
        QCOMPARE(focused(), static_cast<QWidget*>(form->WalkStepButton));
        const QString start = form->WalkStepText->text();
        QVERIFY(start.startsWith("Шаг 0: опыт начинается в состоянии 1"));
        QCOMPARE(description(form->WalkStepButton), start);
        QCOMPARE(voice->Notifications(), 0);
        QStringList named;
        int notified = 0;
        while (form->WalkStepButton->isEnabled()) {
            QTest::keyClick(focused(), Qt::Key_Space);
            named << AccessibleText(form->WalkStepText, QAccessible::Name);
            if (!form->WalkStepButton->isEnabled())
                break;
            QCOMPARE(voice->Notifications(), ++notified);
            QCOMPARE(voice->Notified(), form->WalkStepText->text());
            QCOMPARE(focused(), static_cast<QWidget*>(form->WalkStepButton));
            QCOMPARE(description(form->WalkStepButton), QString());
        }
        QVERIFY(named.front().startsWith("Шаг 1: из состояния 1 число "));
        const QString end = form->WalkEndText->text();
        QVERIFY(end.startsWith("Опыт закончился в состоянии "));
        QCOMPARE(named.back(), form->WalkStepText->text() + ". " + end);
        QCOMPARE(focused(), static_cast<QWidget*>(form->WalkRestartButton));
        QCOMPARE(voice->Notifications(), notified);
        QCOMPARE(description(form->WalkRestartButton), named.back());
        QTest::keyClick(focused(), Qt::Key_Tab);
        QVERIFY(focused() != form->WalkRestartButton);
        QTRY_COMPARE(description(form->WalkRestartButton), QString());
        form->WalkRestartButton->setFocus(Qt::BacktabFocusReason);
        for (int press = 1; press <= 2; ++press) {
            QTest::keyClick(focused(), Qt::Key_Space);
            QCOMPARE(voice->Notifications(), notified + press);
            QCOMPARE(voice->Notified(), start);
            QCOMPARE(focused(), static_cast<QWidget*>(form->WalkRestartButton));
        }
        QCOMPARE(AccessibleText(form->WalkSpeed, QAccessible::Name),
                 QString("Скорость, шагов в секунду"));
        QAccessibleInterface* speed = QAccessible::queryAccessibleInterface(form->WalkSpeed);
        QVERIFY(speed->valueInterface() != nullptr);
        QCOMPARE(speed->valueInterface()->currentValue().toInt(), form->WalkSpeed->value());
    }

    // A matrix the run refuses is refused with the run's message, and nothing changes.
    void aRefusedMatrixGivesTheRunsMessageAndChangesNothing() {
        WindowFixture window;
        TForm1* form = window.form.get();
        form->StringGrid1->SetCell(1, 0, WindowFixture::Local("0,3"));
        window.PressSimulate();
        const std::string runMessage = window.LastError();
        QVERIFY(!runMessage.empty());
        window.errors.clear();
        form->StringGrid1->SetCell(1, 0, WindowFixture::Local("0,2"));
        window.PressSimulate();
        const std::string result = window.Result();
        form->StringGrid1->SetCell(1, 0, WindowFixture::Local("0,3"));
        const uint32_t seed = GeneratorSeed;
        ShowGraphPage(form);
        QTest::mouseClick(form->WalkButton, Qt::LeftButton);
        QCOMPARE(window.LastError(), runMessage);
        QVERIFY(!form->Walking());
        QCOMPARE(GeneratorSeed, seed);
        QCOMPARE(window.Result(), result);
        QVERIFY(!form->ExactValue->Caption().empty()); // the analysis stays
        QVERIFY(!form->WalkPanel->isVisibleTo(form));
        // A cell that is no number: the run's message too.
        form->StringGrid1->SetCell(2, 1, "abc");
        window.errors.clear();
        window.PressSimulate();
        const std::string cellMessage = window.LastError();
        window.errors.clear();
        QTest::mouseClick(form->WalkButton, Qt::LeftButton);
        QCOMPARE(window.LastError(), cellMessage);
    }

    // An edit of the grid during a walk closes it: it would no longer be the next experiment.
    void anEditOfTheGridClosesTheWalk() {
        WindowFixture window;
        TForm1* form = window.form.get();
        ShowGraphPage(form);
        QTest::mouseClick(form->WalkButton, Qt::LeftButton);
        QVERIFY(form->Walking());
        form->StringGrid1->SetCell(0, 2, WindowFixture::Local("1,0"));
        QTRY_VERIFY(!form->Walking());
    }

    // The word forms after a count, «за» taking the accusative, which for these nouns is the
    // nominative.
    void theEndIsDeclinedByTheCount_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("words");
        const std::pair<int, const char*> table[] = {
            {1, "1 переход: 1 рубль"},       {2, "2 перехода: 2 рубля"},
            {4, "4 перехода: 4 рубля"},      {5, "5 переходов: 5 рублей"},
            {11, "11 переходов: 11 рублей"}, {12, "12 переходов: 12 рублей"},
            {14, "14 переходов: 14 рублей"}, {21, "21 переход: 21 рубль"},
            {22, "22 перехода: 22 рубля"},   {25, "25 переходов: 25 рублей"},
            {101, "101 переход: 101 рубль"}, {111, "111 переходов: 111 рублей"},
        };
        for (const auto& [count, words] : table)
            QTest::newRow(words) << count << QString(words);
    }
    void theEndIsDeclinedByTheCount() {
        QFETCH(int, count);
        QFETCH(QString, words);
        QCOMPARE(QString::fromStdString(WalkEndWords(3, static_cast<uint64_t>(count))),
                 "Опыт закончился в состоянии 4 за " + words);
    }

    // The step written out: the entries as the graph labels them, the remainders with
    // decimals enough to read true, entries of 0 left out; «ноль» where the draw is used up
    // exactly; the path's last 50 states after the count of those before.
    void aStepIsWrittenOutAsTheRunTakesIt() {
        WalkStep step;
        step.from = 0;
        step.draw = 0.68310546875;
        step.remainders = {0.18310546875};
        step.to = 1;
        QCOMPARE(QString::fromStdString(WalkStepWords(3, step, {0.5, 0.2, 0.3, 0}, U',')),
                 QString("Шаг 3: из состояния 1 число 0,6831: −0,5 → 0,1831; −0,2 → ниже нуля: "
                         "в состояние 2"));
        WalkStep exact;
        exact.draw = 0.75;
        exact.remainders = {0.25, 0.25};
        exact.to = 2;
        QCOMPARE(QString::fromStdString(WalkStepWords(1, exact, {0.5, 0, 0.25, 0.25}, U'.')),
                 QString("Шаг 1: из состояния 1 число 0.7500: −0.5 → 0.2500; −0.25 → ноль: в "
                         "состояние 3"));
        // 0,20001 passes 0,2 only when written with a fifth decimal.
        WalkStep close;
        close.draw = 0.70001;
        close.remainders = {close.draw - 0.5, close.draw - 0.5 - 0.2};
        close.to = 2;
        QCOMPARE(QString::fromStdString(WalkStepWords(2, close, {0.5, 0.2, 0.3}, U',')),
                 QString("Шаг 2: из состояния 1 число 0,70001: −0,5 → 0,20001; −0,2 → 0,00001; "
                         "−0,3 → ниже нуля: в состояние 3"));

        std::deque<int> recent;
        for (int i = 0; i < 51; ++i)
            recent.push_back(i % 3);
        const std::string path = WalkPathWords(recent, 60);
        QVERIFY(path.rfind("Путь: … и ещё 11 — 2 → 0", 0) == 0 ||
                path.find("и ещё 11 — ") != std::string::npos);
        QCOMPARE(QString::fromStdString(WalkPathWords({0, 0, 1}, 2)), QString("Путь: 1 → 1 → 2"));
    }

    // «Опыт по шагам» and «После k шагов» stand over the graph's corners, apart: the drawing
    // keeps out from under them, at the window's first size and enlarged, on chains that fill
    // different corners, so no label or arrow is hidden by them.
    void theButtonsCoverNothingDrawn_data() {
        QTest::addColumn<TMatrix>("matrix");
        QTest::newRow("default") << DefaultChain;
        QTest::newRow("drunkard's walk") << DrunkardsWalk();
        QTest::newRow("success runs") << TMatrix{{0.4, 0.6, 0, 0, 0},
                                                 {0.4, 0, 0.6, 0, 0},
                                                 {0.4, 0, 0, 0.6, 0},
                                                 {0.4, 0, 0, 0, 0.6},
                                                 {0, 0, 0, 0, 1}};
    }
    void theButtonsCoverNothingDrawn() {
        QFETCH(TMatrix, matrix);
        WindowFixture window;
        TForm1* form = window.form.get();
        if (matrix != DefaultChain)
            window.PasteRows(TypedCells(matrix));
        window.PressSimulate();
        ShowPageOf(form->ChartPages, form->ChainGraph);
        // With the view «После k шагов» closed, then open below the graph.
        const QSize first = form->size();
        for (const bool open : {false, true}) {
            if (open)
                QTest::mouseClick(form->ChancesButton, Qt::LeftButton);
            for (const QSize size : {first, QSize(1100, 800)}) {
                form->resize(size);
                QTest::qWait(0);
                const QString where = QString("%1×%2, view %3")
                                          .arg(size.width())
                                          .arg(size.height())
                                          .arg(open ? "open" : "closed");
                std::vector<const TButton*> shown = {form->WalkButton};
                if (!open)
                    shown.push_back(form->ChancesButton);
                QCOMPARE(form->ChancesButton->isVisible(), !open);
                QVERIFY(!form->WalkButton->geometry().intersects(
                    open ? form->ChancesPanel->geometry() : form->ChancesButton->geometry()));
                QGraphicsScene* drawing = form->ChainGraph->scene();
                // At the first size the open view may leave the graph too little room: the
                // page then says so, and only the button's place is checked.
                const bool drawn = drawing->items().size() > 10;
                QVERIFY2(drawn || (open && size == first), qPrintable(where));
                for (const TButton* control : shown) {
                    QVERIFY2(control->isVisible() &&
                                 form->ChainGraph->geometry().contains(control->geometry()),
                             qPrintable(where));
                    const QRectF button = QRectF(
                        control->geometry().translated(-form->ChainGraph->geometry().topLeft()));
                    // By the shapes drawn, a loop's stroke and not the box of its control
                    // points.
                    QVERIFY2(!drawn || drawing->items(button, Qt::IntersectsItemShape).isEmpty(),
                             qPrintable(where + " " + control->text()));
                }
            }
        }
    }

    // Pictures of a walk in progress, at the window's first size and enlarged, to look at:
    // MARKOV_WALK_PICTURES names a folder for them.
    void aWalkInProgressLooksRight() {
        const QString folder = qEnvironmentVariable("MARKOV_WALK_PICTURES");
        if (folder.isEmpty())
            QSKIP("MARKOV_WALK_PICTURES names no folder");
        WindowFixture window;
        TForm1* form = window.form.get();
        window.PressSimulate();
        ShowGraphPage(form);
        const QString theme = qEnvironmentVariable("MARKOV_TEST_THEME");
        QTest::qWait(20);
        form->grab().save(QDir(folder).filePath("idle-" + theme + ".png"));
        QTest::mouseClick(form->WalkButton, Qt::LeftButton);
        for (int step = 0; step < 3; ++step)
            QTest::mouseClick(form->WalkStepButton, Qt::LeftButton);
        QTest::qWait(20); // the layout settles
        form->grab().save(QDir(folder).filePath("first-" + theme + ".png"));
        form->resize(1100, 760);
        QTest::qWait(20); // the layout settles
        form->grab().save(QDir(folder).filePath("large-" + theme + ".png"));
        QTest::mouseClick(form->WalkToEndButton, Qt::LeftButton);
        QTest::qWait(20); // the layout settles
        form->grab().save(QDir(folder).filePath("end-" + theme + ".png"));
    }
};

int main(int argc, char** argv) {
    return RunWindowTests<WalkTest>(argc, argv);
}

#include "WalkTest.moc"
