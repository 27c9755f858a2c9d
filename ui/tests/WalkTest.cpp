// The page «Граф»'s walk of one experiment: that it is the next press's first experiment,
// draws nothing, reads as the run's rule, and is used by keyboard and screen reader alike.
#include "WindowFixture.h"

#include "Experiments.h"
#include "FloatToStr.h"
#include "MatrixFile.h"
#include "StateChoice.h"
#include "TextbookChains.h"
#include "WalkTexts.h"

#include <QDir>
#include <QFile>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>

#include <algorithm>
#include <charconv>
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

// Tennis from deuce: deuce, advantage 1, advantage 2, 1 wins, 2 wins; the first player
// wins a point with 0,6.
TMatrix TennisFromDeuce() {
    return {{0, 0.6, 0.4, 0, 0},
            {0.4, 0, 0, 0.6, 0},
            {0.6, 0, 0, 0, 0.4},
            {0, 0, 0, 1, 0},
            {0, 0, 0, 0, 1}};
}

// Takes an open walk to the step whose sentence is the longest of its first `most`, walked
// again from the start.
void StepToTheLongestSentence(TForm1* form, int most) {
    int longest = 1;
    qsizetype longestLength = 0;
    for (int step = 1; step <= most && form->WalkStepButton->isEnabled(); ++step) {
        QTest::mouseClick(form->WalkStepButton, Qt::LeftButton);
        if (form->WalkStepText->text().size() > longestLength) {
            longestLength = form->WalkStepText->text().size();
            longest = step;
        }
    }
    QTest::mouseClick(form->WalkRestartButton, Qt::LeftButton);
    for (int step = 0; step < longest; ++step)
        QTest::mouseClick(form->WalkStepButton, Qt::LeftButton);
}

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
        // Before any run: the graph, showing no drawing yet, then the walk's button.
        form->ChartPages->tabBar()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form->ChainGraph));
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

    // The step written out: each entry as the graph labels it with the state it leads to,
    // entries of 0 left out; the draw and the remainders with decimals enough to read true,
    // «ноль» where the draw is used up exactly; past 2·3 + 2 subtractions the first three and
    // the last three written out and those between counted with the states they lead to.
    // «~» stands for the no-break space that keeps «−0,5 (в 1)» on one line.
    void aStepIsWrittenOutAsTheRunTakesIt_data() {
        QTest::addColumn<std::vector<double>>("row");
        QTest::addColumn<int>("from");
        QTest::addColumn<double>("draw");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("words");
        const auto even = [](size_t size, double entry, size_t every) {
            std::vector<double> row(size, 0.0);
            for (size_t column = 0; column < size; column += every)
                row[column] = entry;
            return row;
        };
        QTest::newRow("the default chain's first row")
            << std::vector<double>{0.5, 0.2, 0.3, 0} << 0 << 0.68310546875 << ","
            << QString("Шаг 3: из состояния 1 число 0,6831: −0,5~(в~1) → 0,1831; −0,2~(в~2) → ниже "
                       "нуля: в состояние 2");
        QTest::newRow("used up exactly, an entry of 0 between")
            << std::vector<double>{0.5, 0, 0.25, 0.25} << 0 << 0.75 << "."
            << QString("Шаг 3: из состояния 1 число 0.7500: −0.5~(в~1) → 0.2500; −0.25~(в~3) → "
                       "ноль: в состояние 3");
        QTest::newRow("a fifth decimal to pass 0,2")
            << std::vector<double>{0.5, 0.2, 0.3} << 1 << 0.70001 << ","
            << QString("Шаг 3: из состояния 2 число 0,70001: −0,5~(в~1) → 0,20001; −0,2~(в~2) → "
                       "0,00001; −0,3~(в~3) → ниже нуля: в состояние 3");
        QTest::newRow("a walk's row, states 2 and 4")
            << std::vector<double>{0, 0.5, 0, 0.5, 0, 0} << 2 << 0.8 << ","
            << QString("Шаг 3: из состояния 3 число 0,8000: −0,5~(в~2) → 0,3000; −0,5~(в~4) → ниже "
                       "нуля: в состояние 4");
        QTest::newRow("the first draw within the first entry")
            << std::vector<double>{0.5, 0.2, 0.3, 0} << 0 << 0x1p-32 << ","
            << QString("Шаг 3: из состояния 1 число 0,0000000002: −0,5~(в~1) → ниже нуля: в "
                       "состояние 1");
        QTest::newRow("eight subtractions, all written out")
            << even(10, 0.1, 1) << 0 << 0.85 << ","
            << QString("Шаг 3: из состояния 1 число 0,8500: −0,1~(в~1) → 0,7500; −0,1~(в~2) → "
                       "0,6500; −0,1~(в~3) → 0,5500; −0,1~(в~4) → 0,4500; −0,1~(в~5) → 0,3500; "
                       "−0,1~(в~6) → 0,2500; −0,1~(в~7) → 0,1500; −0,1~(в~8) → 0,0500; −0,1~(в~9) "
                       "→ ниже нуля: в состояние 9");
        QTest::newRow("nine subtractions, three counted")
            << even(10, 0.1, 1) << 0 << 0.95 << ","
            << QString("Шаг 3: из состояния 1 число 0,9500: −0,1~(в~1) → 0,8500; −0,1~(в~2) → "
                       "0,7500; −0,1~(в~3) → 0,6500; …~ещё 3 вычитания~(в~4–6) → 0,3500; "
                       "−0,1~(в~7) → 0,2500; −0,1~(в~8) → 0,1500; −0,1~(в~9) → 0,0500; "
                       "−0,1~(в~10) → ниже нуля: в состояние 10");
        QTest::newRow("a row of 200, 140 counted")
            << even(200, 0.005, 1) << 4 << 0.7321 << ","
            << QString("Шаг 3: из состояния 5 число 0,7321: −0,005~(в~1) → 0,7271; −0,005~(в~2) → "
                       "0,7221; −0,005~(в~3) → 0,7171; …~ещё 140 вычитаний~(в~4–143) → 0,0171; "
                       "−0,005~(в~144) → 0,0121; −0,005~(в~145) → 0,0071; −0,005~(в~146) → "
                       "0,0021; −0,005~(в~147) → ниже нуля: в состояние 147");
        QTest::newRow("a row of 200 with every other entry 0, 67 counted")
            << even(200, 0.01, 2) << 0 << 0.7321 << ","
            << QString("Шаг 3: из состояния 1 число 0,7321: −0,01~(в~1) → 0,7221; −0,01~(в~3) → "
                       "0,7121; −0,01~(в~5) → 0,7021; …~ещё 67 вычитаний~(в~7–139) → 0,0321; "
                       "−0,01~(в~141) → 0,0221; −0,01~(в~143) → 0,0121; −0,01~(в~145) → 0,0021; "
                       "−0,01~(в~147) → ниже нуля: в состояние 147");
        QTest::newRow("past the row's end")
            << std::vector<double>{0.5, 0.4999999997} << 0 << 1 - 0x1p-32 << ","
            << QString("Шаг 3: из состояния 1 число 0,9999999998: −0,5~(в~1) → 0,4999999998; "
                       "−0,4999999997~(в~2) → всё ещё выше нуля, но строка кончилась: в последнее "
                       "состояние с положительной вероятностью, 2");
    }
    void aStepIsWrittenOutAsTheRunTakesIt() {
        QFETCH(std::vector<double>, row);
        QFETCH(int, from);
        QFETCH(double, draw);
        QFETCH(QString, separator);
        QFETCH(QString, words);
        WalkStep step = StepFromDraw(row, LastPositiveColumn(row), draw);
        step.from = from;
        QCOMPARE(QString::fromStdString(WalkStepWords(
                     3, step, row, {}, static_cast<char32_t>(separator[0].unicode()))),
                 words.replace('~', QChar(0x00A0)));
    }

    // An entry typed as a fraction is subtracted as that fraction; one typed otherwise, or
    // with no text, as the number it is.
    void aStepShowsAnEntryTypedAsAFractionAsThatFraction_data() {
        QTest::addColumn<std::vector<double>>("row");
        QTest::addColumn<std::vector<std::string>>("typed");
        QTest::addColumn<double>("draw");
        QTest::addColumn<QString>("words");
        QTest::newRow("sixths")
            << std::vector<double>(6, 1.0 / 6) << std::vector<std::string>(6, "1/6") << 0.4
            << QString("Шаг 3: из состояния 1 число 0,4000: −1/6~(в~1) → 0,2333; −1/6~(в~2) → "
                       "0,0667; −1/6~(в~3) → ниже нуля: в состояние 3");
        QTest::newRow("a fraction, a decimal and one spaced")
            << std::vector<double>{1.0 / 3, 0.5, 1.0 / 6}
            << std::vector<std::string>{"1/3", "0,5", " 1 / 6 "} << 0.9
            << QString("Шаг 3: из состояния 1 число 0,9000: −1/3~(в~1) → 0,5667; −0,5~(в~2) → "
                       "0,0667; −1/6~(в~3) → ниже нуля: в состояние 3");
        QTest::newRow("fewer texts than entries")
            << std::vector<double>{0.25, 0.75} << std::vector<std::string>{"1/4"} << 0.9
            << QString("Шаг 3: из состояния 1 число 0,9000: −1/4~(в~1) → 0,6500; −0,75~(в~2) → "
                       "ниже нуля: в состояние 2");
    }
    void aStepShowsAnEntryTypedAsAFractionAsThatFraction() {
        QFETCH(std::vector<double>, row);
        QFETCH(std::vector<std::string>, typed);
        QFETCH(double, draw);
        QFETCH(QString, words);
        const WalkStep step = StepFromDraw(row, LastPositiveColumn(row), draw);
        QCOMPARE(QString::fromStdString(WalkStepWords(3, step, row, typed, U',')),
                 words.replace('~', QChar(0x00A0)));
    }

    // The path's last 50 states after the count of those before.
    void thePathKeepsItsLastStates() {
        std::deque<int> recent;
        for (int i = 0; i < 51; ++i)
            recent.push_back(i % 3);
        const std::string path = WalkPathWords(recent, 60);
        QVERIFY(path.rfind("Путь: … и ещё 11 — 2 → 0", 0) == 0 ||
                path.find("и ещё 11 — ") != std::string::npos);
        QCOMPARE(QString::fromStdString(WalkPathWords({0, 0, 1}, 2)), QString("Путь: 1 → 1 → 2"));
    }

    // Read back as a student reads it, every step's sentence compares its numbers as the
    // choice did, for the draws one seed either side of every threshold of a row, the
    // smallest and the largest draw: each number written before «−p» is above p where the
    // draw passed it, below it at «ниже нуля», equal at «ноль»; the draw lies in (0; 1) as
    // written. The entries named are the row's positive ones, in order, with their states.
    void theNumbersShownDecideTheChoice_data() {
        QTest::addColumn<std::vector<double>>("row");
        const auto rowsOf = [](const char* name, const TMatrix& matrix) {
            for (size_t state = 0; state < matrix.size(); ++state)
                if (LastPositiveColumn(matrix[state]) > 0)
                    QTest::newRow(qPrintable(QString("%1, row %2").arg(name).arg(state + 1)))
                        << matrix[state];
        };
        rowsOf("default", DefaultChain);
        rowsOf("tennis", TennisFromDeuce());
        TMatrix dice;
        for (const auto& cells : DiceTrackCells()) {
            dice.emplace_back();
            for (std::string cell : cells) {
                std::replace(cell.begin(), cell.end(), ',', '.');
                double entry = -1;
                std::from_chars(cell.data(), cell.data() + cell.size(), entry);
                dice.back().push_back(entry);
            }
        }
        rowsOf("dice", dice);
        const TMatrix dense = ThresholdsEverywhere("random");
        QTest::newRow("dense, row 1") << dense[0];
        const TMatrix tiny = ThresholdsEverywhere("tiny");
        QTest::newRow("tiny entries, row 2") << tiny[1];
        QTest::newRow("an entry near the resolution") << std::vector<double>{0.999999999, 1e-9};
    }
    void theNumbersShownDecideTheChoice() {
        QFETCH(std::vector<double>, row);
        const int lastPositive = LastPositiveColumn(row);
        std::vector<uint64_t> seeds = {0, 1, 0xFFFFFFFFu};
        const std::vector<uint64_t> thresholds = ChoiceThresholds(row);
        for (size_t j = 1; j + 1 < thresholds.size(); ++j)
            for (const uint64_t seed : {thresholds[j] - 1, thresholds[j]})
                if (seed < 0x100000000u)
                    seeds.push_back(seed);
        // Whatever the locale's own separator: the sentences here are written with a comma.
        const auto value = [](const QString& written) {
            const std::string text = QString(written).replace(',', '.').toStdString();
            long double number = -1;
            std::from_chars(text.data(), text.data() + text.size(), number);
            return number;
        };
        for (const uint64_t seed : seeds) {
            const double draw = SeedToUniform(static_cast<uint32_t>(seed));
            const WalkStep step = StepFromDraw(row, lastPositive, draw);
            const QString words = QString::fromStdString(WalkStepWords(1, step, row, {}, U','))
                                      .replace(QChar(0xA0), ' ');
            const QByteArray where = (QString("seed %1: ").arg(seed) + words).toUtf8();
            const QString drawn = words.section(" число ", 1).section(": ", 0, 0);
            long double before = value(drawn);
            QVERIFY2(draw == 0 ? before == 0 : before > 0 && before < 1, where.constData());
            const QStringList parts = words.section(" число ", 1).section(": ", 1).split("; ");
            int lastState = 0;
            for (const QString& part : parts) {
                const QString result = part.section(" → ", 1);
                if (part.startsWith("… ещё ")) {
                    QVERIFY2(value(result) < before, where.constData());
                    before = value(result);
                    lastState = part.section("–", 1).section(")", 0, 0).toInt();
                    continue;
                }
                const QString entry = part.section(" (в ", 0, 0).mid(1);
                const int state = part.section(" (в ", 1).section(")", 0, 0).toInt();
                QVERIFY2(state > lastState, where.constData());
                for (int skipped = lastState + 1; skipped < state; ++skipped)
                    QVERIFY2(row[static_cast<size_t>(skipped - 1)] == 0, where.constData());
                lastState = state;
                QCOMPARE(entry.toStdString(),
                         FloatToStr(row[static_cast<size_t>(state - 1)], U','));
                if (result.startsWith("ниже нуля")) {
                    QVERIFY2(before < value(entry), where.constData());
                    QCOMPARE(state, step.to + 1);
                } else if (result.startsWith("ноль")) {
                    QVERIFY2(before == value(entry), where.constData());
                    QCOMPARE(state, step.to + 1);
                } else if (result.startsWith("всё ещё выше нуля")) {
                    QVERIFY2(before > value(entry), where.constData());
                } else {
                    QVERIFY2(before > value(entry) && value(result) > 0, where.constData());
                    before = value(result);
                }
            }
            QVERIFY2(words.endsWith(QString("в состояние %1").arg(step.to + 1)) ||
                         (step.pastRowEnd && words.endsWith(QString(", %1").arg(step.to + 1))),
                     where.constData());
        }
    }

    // The first draw from the program's start is one and the same number in every chain's
    // walk: written so that it is no 0, as short as that allows.
    void theFirstDrawReadsAlikeInEveryChain() {
        QStringList drawn;
        for (const auto& cells :
             {TypedCells(DefaultChain), TypedCells(TennisFromDeuce()), DiceTrackCells(),
              TypedCells(FairWalk(30)), TypedCells(ThresholdsEverywhere("random")),
              TypedCells(TMatrix{{1e-10, 1 - 1e-10}, {0, 1}})}) {
            WindowFixture window;
            TForm1* form = window.form.get();
            if (cells != TypedCells(DefaultChain))
                window.PasteRows(cells);
            ShowGraphPage(form);
            QTest::mouseClick(form->WalkButton, Qt::LeftButton);
            QTest::mouseClick(form->WalkStepButton, Qt::LeftButton);
            drawn << form->WalkStepText->text().section(" число ", 1).section(": ", 0, 0);
        }
        QVERIFY2(drawn.count(drawn.front()) == drawn.size(), qPrintable(drawn.join(" | ")));
        const QString separator = QString::fromStdString(WindowFixture::Local("0,1")).mid(1, 1);
        QVERIFY2(drawn.front().startsWith("0" + separator + "000000000") &&
                     drawn.front().size() == 12 && !drawn.front().endsWith('0'),
                 qPrintable(drawn.front()));
    }

    // The rule a step follows stands once on the page, below the steps, and in the step's
    // tooltip; a screen reader hears it by its name.
    void theRuleIsShownOnce() {
        WindowFixture window;
        TForm1* form = window.form.get();
        form->resize(1280, 800);
        ShowGraphPage(form);
        QTest::mouseClick(form->WalkButton, Qt::LeftButton);
        QTest::mouseClick(form->WalkStepButton, Qt::LeftButton);
        QTest::qWait(0);
        const QString rule = QString::fromStdString(WalkRuleWords());
        int shown = 0;
        for (const QLabel* label : form->GraphPage->findChildren<QLabel*>())
            if (label->isVisible() && label->text().contains("равномерное на [0; 1)"))
                ++shown;
        QCOMPARE(shown, 1);
        QCOMPARE(form->WalkRuleText->text(), rule);
        QVERIFY(form->WalkRuleText->isVisible());
        QVERIFY(form->WalkRuleText->geometry().top() >= form->WalkStepText->geometry().bottom());
        QVERIFY(form->WalkStepText->toolTip().startsWith(rule));
        QCOMPARE(AccessibleText(form->WalkRuleText, QAccessible::Name), rule);
    }

    // A long step, at the window's first size and at 1280×800: every text has the height its
    // lines need, none over another or over the controls, the texts scrolling, by the
    // keyboard too, where the page is too low for them; no button's caption is cut.
    void aLongStepKeepsClearOfTheOtherTexts_data() {
        QTest::addColumn<std::vector<std::vector<std::string>>>("cells");
        QTest::addColumn<QSize>("size");
        for (const QSize size : {QSize(), QSize(1280, 800)}) {
            const QString at = size.isEmpty() ? "first size" : "1280×800";
            QTest::newRow(qPrintable("default, " + at)) << TypedCells(DefaultChain) << size;
            QTest::newRow(qPrintable("dice, " + at)) << DiceTrackCells() << size;
            QTest::newRow(qPrintable("dense, " + at))
                << TypedCells(ThresholdsEverywhere("random")) << size;
        }
    }
    void aLongStepKeepsClearOfTheOtherTexts() {
        QFETCH(std::vector<std::vector<std::string>>, cells);
        QFETCH(QSize, size);
        WindowFixture window;
        TForm1* form = window.form.get();
        if (cells != TypedCells(DefaultChain))
            window.PasteRows(cells);
        if (!size.isEmpty())
            form->resize(size);
        ShowGraphPage(form);
        QTest::mouseClick(form->WalkButton, Qt::LeftButton);
        StepToTheLongestSentence(form, 30);
        QTest::qWait(0);
        QWidget* page = form->GraphPage;
        const auto onPage = [page](const QWidget* widget) {
            return QRect(widget->mapTo(page, QPoint(0, 0)), widget->size());
        };
        // The page as the tabs show it, were it made larger than they have room for.
        const QRect pageShown = QRect(-page->pos(), page->parentWidget()->size()) & page->rect();
        std::vector<const QLabel*> texts;
        for (const QLabel* label : {form->WalkNote, form->WalkStepText, form->WalkPathText,
                                    form->WalkEndText, form->WalkRuleText})
            if (label->isVisible())
                texts.push_back(label);
        for (const QLabel* label : texts) {
            QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                     qPrintable(label->text()));
            for (const QLabel* other : texts)
                QVERIFY(label == other || !label->geometry().intersects(other->geometry()));
        }
        QScrollArea* area = form->WalkTextsArea;
        const QRect shownTexts = onPage(area->viewport());
        QVERIFY(pageShown.contains(shownTexts));
        const bool overflows = area->widget()->height() > area->viewport()->height();
        QCOMPARE(area->verticalScrollBar()->isVisible(), overflows);
        QCOMPARE(area->focusPolicy() == Qt::StrongFocus, overflows);
        for (const TButton* button :
             {form->WalkStepButton, form->WalkPlayButton, form->WalkToEndButton,
              form->WalkRestartButton, form->WalkCloseButton, form->WalkGraphButton}) {
            if (!button->isVisible())
                continue;
            QVERIFY2(pageShown.contains(onPage(button)), qPrintable(button->text()));
            QVERIFY2(!onPage(button).intersects(shownTexts),
                     qPrintable(QString("%1: %2,%3 %4×%5 under the texts' %6,%7 %8×%9")
                                    .arg(button->text())
                                    .arg(onPage(button).x())
                                    .arg(onPage(button).y())
                                    .arg(button->width())
                                    .arg(button->height())
                                    .arg(shownTexts.x())
                                    .arg(shownTexts.y())
                                    .arg(shownTexts.width())
                                    .arg(shownTexts.height())));
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            const QRect contents =
                button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            QVERIFY2(contents.width() >= button->fontMetrics().horizontalAdvance(button->text()),
                     qPrintable(button->text()));
        }
        if (size.isEmpty() && cells == TypedCells(DefaultChain))
            QVERIFY(form->WalkGraphButton->isVisible()); // the page too low for the graph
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

    // Pictures of walks to look at, at the window's first size and at 1280×800: each chain
    // stepped until its sentence is the longest of its first 60 steps. MARKOV_WALK_PICTURES
    // names a folder for them.
    void aWalkInProgressLooksRight_data() {
        QTest::addColumn<std::vector<std::vector<std::string>>>("cells");
        QTest::newRow("default") << TypedCells(DefaultChain);
        QTest::newRow("tennis") << TypedCells(TennisFromDeuce());
        QTest::newRow("dice") << DiceTrackCells();
        QTest::newRow("walk-30") << TypedCells(FairWalk(30));
        QTest::newRow("dense-200") << TypedCells(ThresholdsEverywhere("random"));
    }
    void aWalkInProgressLooksRight() {
        const QString folder = qEnvironmentVariable("MARKOV_WALK_PICTURES");
        if (folder.isEmpty())
            QSKIP("MARKOV_WALK_PICTURES names no folder");
        QFETCH(std::vector<std::vector<std::string>>, cells);
        // MARKOV_WALK_CHAINS may name a folder of matrix files to take the chains from, as
        // users bring them: <row name>.csv, where there is one.
        const QString chains = qEnvironmentVariable("MARKOV_WALK_CHAINS");
        const QString file = QDir(chains).filePath(QString(QTest::currentDataTag()) + ".csv");
        if (!chains.isEmpty() && QFile::exists(file))
            cells = ReadMatrixFile(file.toStdString(), 200);
        WindowFixture window;
        TForm1* form = window.form.get();
        if (cells != TypedCells(DefaultChain))
            window.PasteRows(cells);
        window.PressSimulate();
        ShowGraphPage(form);
        const QString name = QString(QTest::currentDataTag()) + "-" +
                             qEnvironmentVariable("MARKOV_TEST_THEME") + "-" +
                             QString(QChar(DecimalSeparator()) == ',' ? "ru" : "en");
        const QString base = QDir(folder).filePath(name);
        QTest::qWait(20);
        form->grab().save(base + "-idle.png");
        QTest::mouseClick(form->WalkButton, Qt::LeftButton);
        StepToTheLongestSentence(form, 60);
        QTest::qWait(20); // the layout settles
        form->grab().save(base + "-first.png");
        form->resize(1280, 800);
        QTest::qWait(20); // the layout settles
        form->grab().save(base + "-large.png");
    }
};

int main(int argc, char** argv) {
    return RunWindowTests<WalkTest>(argc, argv);
}

#include "WalkTest.moc"
