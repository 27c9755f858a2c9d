// Where the experiments are after k steps: the slider, the line below it, the shares the
// graph's circles are filled with, the keyboard and what a screen reader hears.
#include "WindowFixture.h"

#include "ChancesView.h"
#include "DefaultChain.h"
#include "Endings.h"
#include "FloatToStr.h"
#include "TextbookChains.h"

#include <QAccessible>
#include <QDir>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QImage>

#include <cstdlib>
#include <string>

namespace {

// Tennis from deuce: the first player wins a point with 0,6; states 4 and 5 are the wins.
TMatrix Tennis() {
    return {
        {0, 0.6, 0.4, 0, 0}, {0.4, 0, 0, 0.6, 0}, {0.6, 0, 0, 0, 0.4},
        {0, 0, 0, 1, 0},     {0, 0, 0, 0, 1},
    };
}

// A line as the view writes it: a comma between digits stands for the separator the test
// run's locale gives, read apart from the program.
QString Expected(std::string text) {
    const char* separator = std::getenv("MARKOV_EXPECTED_SEPARATOR");
    if (separator != nullptr)
        for (size_t at = 1; at + 1 < text.size(); ++at)
            if (text[at] == ',' && std::isdigit(static_cast<unsigned char>(text[at - 1])) &&
                std::isdigit(static_cast<unsigned char>(text[at + 1])))
                text.replace(at, 1, separator);
    return QString::fromStdString(text);
}

// A bare form holding a graph of the chain, as the page «Граф» draws it, and the view.
struct Bench {
    explicit Bench(const TMatrix& chain) : matrix(chain) {
        const auto size = static_cast<int32_t>(matrix.size());
        graph = new TGraph(&form);
        view = new ChancesView(&form);
        graph->setGeometry(0, 0, 640, 400);
        view->setGeometry(0, 400, 640, 60);
        form.resize(640, 460);
        const std::vector<bool> ending = EndingStates(matrix, size);
        std::vector<TGraphState> states;
        std::vector<TGraphArrow> arrows;
        for (int from = 0; from < size; ++from) {
            states.push_back({std::to_string(from + 1), ending[from]});
            for (int to = 0; to < size; ++to)
                if (matrix[from][to] > 0)
                    arrows.push_back({from, to, FloatToStr(matrix[from][to]), ""});
        }
        graph->Show(states, arrows, "начало", "");
        view->Show(matrix, size, graph);
    }
    QString Line() const { return view->StepLine->text(); }

    TMatrix matrix;
    TForm form;
    TGraph* graph;
    ChancesView* view;
};

// The circles of the states, by their centres, in the order the graph drew them.
std::vector<QRectF> Circles(TGraph* graph, double radius) {
    std::vector<QRectF> circles;
    for (QGraphicsItem* item : graph->scene()->items(Qt::AscendingOrder))
        if (auto* circle = qgraphicsitem_cast<QGraphicsEllipseItem*>(item);
            circle != nullptr && std::abs(circle->rect().width() - radius * 2) < 1e-6)
            circles.push_back(circle->rect());
    return circles;
}

double LargestRadius(TGraph* graph) {
    double radius = 0;
    for (QGraphicsItem* item : graph->scene()->items())
        if (auto* circle = qgraphicsitem_cast<QGraphicsEllipseItem*>(item))
            radius = std::max(radius, circle->rect().width() / 2);
    return radius;
}

} // namespace

class ChancesViewTest : public QObject {
    Q_OBJECT

private slots:
    // By hand on the default chain: the first step goes from state 1 to 1, 2 or 3, none of
    // them an end; the second ends in 4 from 2 only, with 0,2·0,2.
    void theLineSaysWhereTheExperimentsAreAfterTheFirstSteps() {
        Bench bench(DefaultChain());
        const std::vector<std::pair<int, std::string>> cases = {
            {0, "после 0 шагов: ещё идут 1; закончились в 4: 0"},
            {1, "после 1 шага: ещё идут 1; закончились в 4: 0"},
            {2, "после 2 шагов: ещё идут 0,96; закончились в 4: 0,04"},
        };
        QCOMPARE(bench.view->StepSlider->value(), 0);
        for (const auto& [k, line] : cases) {
            bench.view->StepSlider->setValue(k);
            QCOMPARE(bench.Line(), Expected(line));
        }
        // Two ending states, each named; after 2 points from deuce one player has won with
        // 0,6·0,6 and the other with 0,4·0,4.
        Bench tennis(Tennis());
        tennis.view->StepSlider->setValue(2);
        QCOMPARE(tennis.Line(),
                 Expected("после 2 шагов: ещё идут 0,48; закончились в 4: 0,36; закончились в 5: "
                          "0,16"));
    }

    void theStepsAreCountedInTheirDeclinedForm() {
        Bench bench(DefaultChain());
        const std::vector<std::pair<int, QString>> cases = {
            {1, "после 1 шага:"},    {2, "после 2 шагов:"},  {5, "после 5 шагов:"},
            {11, "после 11 шагов:"}, {21, "после 21 шага:"}, {22, "после 22 шагов:"},
        };
        QVERIFY(bench.view->StepSlider->maximum() >= 22);
        for (const auto& [k, start] : cases) {
            bench.view->StepSlider->setValue(k);
            QVERIFY2(bench.Line().startsWith(start), qPrintable(bench.Line()));
        }
    }

    // The slider ends where 99,9% of the experiments have ended, and where that lies past
    // what can be stepped to at once (a state kept with 0,999999999), within that.
    void theSliderEndsAtThe999thPercentile() {
        for (const TMatrix& chain : {DefaultChain(), Tennis(), GamblersRuin(), FairWalk(12)}) {
            Bench bench(chain);
            const auto size = static_cast<int32_t>(chain.size());
            const LengthLaw law = ExactLengthLaw(chain, size, 0.999L, WindowLengthLawOperations);
            QVERIFY(law.coveredBy > 0);
            QCOMPARE(static_cast<uint64_t>(bench.view->StepSlider->maximum()), law.coveredBy);
            bench.view->StepSlider->setValue(bench.view->StepSlider->maximum());
            QVERIFY2(bench.Line().contains(Expected("ещё идут <0,01;")), qPrintable(bench.Line()));
        }
        // 200 states, each to every other alike and to the end with 0,03: 33 steps on average,
        // 40000 entries a step; the slider still reaches where 99.9 % have ended.
        const TMatrix dense = EveryStateToEvery(200, 0.03);
        ChancesView crowded; // no graph: past 12 states the window draws none
        crowded.Show(dense, 200, nullptr);
        crowded.StepSlider->setValue(crowded.StepSlider->maximum());
        QVERIFY2(crowded.StepLine->text().contains(Expected("ещё идут <0,01;")),
                 qPrintable(crowded.StepLine->text()));
        Bench kept({{0.999999999, 1e-9}, {0, 1}});
        const int end = kept.view->StepSlider->maximum();
        QCOMPARE(static_cast<uint64_t>(end), ChancesView::MostSteps);
        kept.view->StepSlider->setValue(end);
        QVERIFY2(kept.Line().contains(Expected("ещё идут >0,99;")), qPrintable(kept.Line()));
    }

    // Each circle holds where the experiments are: still running in a transient state, ended
    // in an ending one, as the engine steps them; the numbers beside the circles are the line's.
    void theGraphIsFilledWithTheChancesOfTheStep() {
        for (const TMatrix& chain : {DefaultChain(), Tennis()}) {
            Bench bench(chain);
            const auto size = static_cast<int32_t>(chain.size());
            const std::vector<bool> ending = EndingStates(chain, size);
            ChancesAfterSteps engine(chain, size);
            for (const int asked : {0, 1, 2, 7, 30, bench.view->StepSlider->maximum(), 3}) {
                bench.view->StepSlider->setValue(asked);
                const int k = bench.view->StepSlider->value(); // tennis ends before 30
                const StepChances& expected = engine.At(static_cast<uint64_t>(k));
                const std::vector<double>& shares = bench.graph->StateShares();
                const std::vector<std::string>& numbers = bench.graph->StateNumbers();
                QCOMPARE(shares.size(), chain.size());
                QCOMPARE(numbers.size(), chain.size());
                for (size_t state = 0; state < chain.size(); ++state) {
                    const auto chance = static_cast<double>(ending[state] && (k > 0 || state > 0)
                                                                ? expected.ended[state]
                                                                : expected.running[state]);
                    QCOMPARE(shares[state], chance);
                    if (ending[state])
                        QVERIFY2(bench.Line().contains(QString::fromStdString(
                                     "закончились в " + std::to_string(state + 1) + ": " +
                                     numbers[state] + (state + 1 < chain.size() ? ";" : ""))),
                                 qPrintable(bench.Line()));
                }
            }
        }
    }

    // Hidden with the exact values, the view empties the circles; shown, it fills them again.
    // Cleared, it holds nothing and leaves the graph empty.
    void hiddenOrClearedTheViewEmptiesTheCircles() {
        Bench bench(DefaultChain());
        bench.view->StepSlider->setValue(5);
        const std::vector<double> shown = bench.graph->StateShares();
        QCOMPARE(shown.size(), size_t{4});
        bench.view->setVisible(false);
        QVERIFY(bench.graph->StateShares().empty());
        bench.view->setVisible(true);
        QCOMPARE(bench.graph->StateShares(), shown);
        bench.view->Clear();
        QVERIFY(bench.graph->StateShares().empty());
        QVERIFY(bench.Line().isEmpty());
        QCOMPARE(bench.view->StepSlider->maximum(), 0);
        QVERIFY(!bench.view->StepSlider->isEnabled());
        // A chain shown anew takes the shares away until the view is shown with it.
        bench.view->Show(bench.matrix, 4, bench.graph);
        QCOMPARE(bench.graph->StateShares().size(), size_t{4});
        bench.graph->ShowMessage("нет графа");
        QVERIFY(bench.graph->StateShares().empty());
    }

    // By Tab to the slider, then the keys move k; a screen reader hears k and the line anew,
    // the line as a notification where the focus stays, and the line shown before the focus
    // came with the slider's name.
    void theKeyboardMovesKAndAScreenReaderHearsIt() {
        Bench bench(DefaultChain());
        bench.form.Show();
        QVERIFY(QTest::qWaitForWindowActive(&bench.form));
        QSlider* slider = bench.view->StepSlider;
        TAnnouncer* voice = AnnouncerOf(bench.view);
        QVERIFY(voice != nullptr);
        bench.graph->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), slider);
        QCOMPARE(AccessibleText(slider, QAccessible::Description), bench.Line());
        int notified = voice->Notifications();
        const int page = slider->pageStep();
        const int end = slider->maximum();
        QVERIFY(page > 1 && page < end);
        const std::vector<std::pair<Qt::Key, int>> keys = {
            {Qt::Key_Right, 1},         {Qt::Key_Right, 2},    {Qt::Key_Left, 1},
            {Qt::Key_PageUp, 1 + page}, {Qt::Key_End, end},    {Qt::Key_Home, 0},
            {Qt::Key_PageUp, page},     {Qt::Key_PageDown, 0},
        };
        for (const auto& [key, k] : keys) {
            const QString before = AccessibleText(bench.view->StepLine, QAccessible::Name);
            QTest::keyClick(slider, key);
            QCOMPARE(slider->value(), k);
            QCOMPARE(AccessibleText(slider, QAccessible::Name), QString("Шаг k: %1").arg(k));
            const QString line = AccessibleText(bench.view->StepLine, QAccessible::Name);
            QCOMPARE(line, bench.Line());
            QVERIFY(line.startsWith(QString("после %1 ").arg(k)));
            QVERIFY(line != before);
            QCOMPARE(voice->Notifications(), ++notified);
            QCOMPARE(voice->Notified(), line);
            QCOMPARE(QApplication::focusWidget(), slider);
            QCOMPARE(AccessibleText(slider, QAccessible::Description), QString());
        }
    }

    // A circle is filled by area: half of it up to its middle, a share and the rest of it up
    // to heights that add up to the whole, a small share higher than its part of the height.
    void aCircleIsFilledByArea() {
        Bench bench(DefaultChain());
        bench.form.Show(); // placed at its size, apart
        QVERIFY(QTest::qWaitForWindowExposed(&bench.form));
        bench.graph->SetStateShares({0.5, 0.1, 0.9, 1}, {"0,5", "0,1", "0,9", "1"});
        const double radius = LargestRadius(bench.graph);
        std::vector<double> heights(4, 0);
        const std::vector<QRectF> circles = Circles(bench.graph, radius);
        QCOMPARE(circles.size(), size_t{4});
        for (QGraphicsItem* item : bench.graph->scene()->items()) {
            auto* fill = qgraphicsitem_cast<QGraphicsPathItem*>(item);
            if (fill == nullptr || fill->parentItem() == nullptr)
                continue;
            const QRectF filled = fill->sceneBoundingRect();
            for (size_t state = 0; state < circles.size(); ++state)
                if (circles[state].contains(filled.center()))
                    heights[state] = filled.height();
        }
        const double whole = heights[3];
        QVERIFY(whole > radius && whole <= 2 * radius);
        QVERIFY(std::abs(heights[0] - whole / 2) < 0.01);
        QVERIFY(std::abs(heights[1] + heights[2] - whole) < 0.01);
        QVERIFY(heights[1] > 0.1 * whole * 1.2);
        // Each number written once, in bold, apart from the arrows' probabilities.
        QStringList numbers;
        for (QGraphicsItem* item : bench.graph->scene()->items())
            if (auto* text = qgraphicsitem_cast<QGraphicsSimpleTextItem*>(item);
                text != nullptr && text->font().bold())
                numbers << text->text();
        numbers.sort();
        QCOMPARE(numbers, (QStringList{"0,1", "0,5", "0,9", "1"}));
    }

    // Drawn, the fill reads in the theme: the states' names stay legible on it and it stands
    // apart from the background; a state with no experiment in it is left empty. Pictures of
    // the default chain and of tennis go to MARKOV_PICTURES, when set, to be looked at.
    void theFilledCirclesReadInTheTheme() {
        for (const auto& [name, chain] :
             {std::pair{"default", DefaultChain()}, std::pair{"tennis", Tennis()}}) {
            Bench bench(chain);
            bench.form.Show();
            QVERIFY(QTest::qWaitForWindowExposed(&bench.form));
            bench.view->StepSlider->setValue(0);
            const double radius = LargestRadius(bench.graph);
            const std::vector<QRectF> circles = Circles(bench.graph, radius);
            QCOMPARE(circles.size(), chain.size());
            const QImage image = bench.graph->grab().toImage();
            const auto bottom = [&](size_t state) { // inside, just above the outline
                const QPointF at = circles[state].center() + QPointF(0, radius * 0.8);
                return image.pixelColor(bench.graph->mapFromScene(at));
            };
            const QPalette colours = bench.graph->palette();
            const QColor base = colours.color(QPalette::Base);
            const QColor fill = bottom(0); // all of them in state 1
            QVERIFY2(ContrastRatio(fill, colours.color(QPalette::Text)) >= 4.5,
                     qPrintable(fill.name()));
            QVERIFY2(ContrastRatio(fill, base) >= 1.5, qPrintable(fill.name()));
            for (size_t state = 1; state < chain.size(); ++state)
                QCOMPARE(bottom(state), base);
            if (const char* folder = std::getenv("MARKOV_PICTURES")) {
                bench.view->StepSlider->setValue(3);
                bench.form.grab().save(QDir(folder).filePath(
                    QString("chances-%1-%2.png").arg(name, DarkThemeAsked() ? "dark" : "light")));
            }
        }
    }

    // On the page «Граф», after a run: «После k шагов» opens the view on the run's chain with
    // the slider focused and the circles filled; the box hides it with every exact value and
    // shows it again at the same k; a new run shows the new chain from k = 0; Escape closes
    // it, the focus back on the button; a walk closes it, for its circles would read as the
    // walk's; a failed run leaves nothing to show.
    void onThePageTheViewFollowsTheRunTheBoxAndTheWalk() {
        WindowFixture window;
        TForm1* form = window.form.get();
        ShowPageOf(form->ChartPages, form->GraphPage);
        QVERIFY(!form->ChancesButton->isVisible()); // no exact law before a run
        window.PressSimulate();
        QVERIFY(form->ChancesButton->isVisible());
        QCOMPARE(form->ChancesButton->accessibleName(), QString("После k шагов"));
        QVERIFY(form->ChainGraph->StateShares().empty());
        QTest::mouseClick(form->ChancesButton, Qt::LeftButton);
        QVERIFY(form->ChancesPanel->isVisible() && !form->ChancesButton->isVisible());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form->Chances->StepSlider));
        // Opened, the line for k = 0 is heard with the slider's name.
        QCOMPARE(AccessibleText(form->Chances->StepSlider, QAccessible::Description),
                 form->Chances->StepLine->text());
        QTest::keyClick(form->Chances->StepSlider, Qt::Key_Right);
        QTest::keyClick(form->Chances->StepSlider, Qt::Key_Right);
        QCOMPARE(form->Chances->StepLine->text(),
                 Expected("после 2 шагов: ещё идут 0,96; закончились в 4: 0,04"));
        const std::vector<double> shares = form->ChainGraph->StateShares();
        QCOMPARE(shares.size(), size_t{4});

        QTest::mouseClick(form->ShowExactCheck, Qt::LeftButton, {}, QPoint(8, 10));
        QVERIFY(!form->ShowExactCheck->Checked());
        QVERIFY(!form->ChancesPanel->isVisible() && !form->ChancesButton->isVisible());
        QVERIFY(form->ChainGraph->StateShares().empty());
        QTest::mouseClick(form->ShowExactCheck, Qt::LeftButton, {}, QPoint(8, 10));
        QVERIFY(form->ChancesPanel->isVisible());
        QCOMPARE(form->ChainGraph->StateShares(), shares);

        window.PasteRows(TypedCells(Tennis()));
        window.PressSimulate();
        QVERIFY(form->ChancesPanel->isVisible());
        QCOMPARE(form->Chances->StepSlider->value(), 0);
        QCOMPARE(form->ChainGraph->StateShares().size(), size_t{5});
        QVERIFY(form->Chances->StepLine->text().contains("закончились в 5"));

        form->Chances->StepSlider->setFocus(Qt::TabFocusReason);
        QTest::keyClick(form->Chances->StepSlider, Qt::Key_Escape);
        QVERIFY(!form->ChancesOpen() && !form->ChancesPanel->isVisible());
        QVERIFY(form->ChainGraph->StateShares().empty());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form->ChancesButton));

        QTest::mouseClick(form->ChancesButton, Qt::LeftButton);
        QVERIFY(!form->ChainGraph->StateShares().empty());
        QTest::mouseClick(form->WalkButton, Qt::LeftButton);
        QVERIFY(form->Walking() && !form->ChancesOpen());
        QVERIFY(!form->ChancesPanel->isVisible() && !form->ChancesButton->isVisible());
        QVERIFY(form->ChainGraph->StateShares().empty());
        QTest::mouseClick(form->WalkCloseButton, Qt::LeftButton);
        QVERIFY(form->ChancesButton->isVisible());
        QVERIFY(form->ChainGraph->StateShares().empty());

        form->StringGrid1->SetCell(0, 0, "x");
        window.PressSimulate();
        QVERIFY(!window.errors.empty());
        QVERIFY(!form->ChancesButton->isVisible() && !form->ChancesPanel->isVisible());
    }

    // Rounded half up from the chance's exact binary value, however a product by 100 would
    // round it: the double nearest 0,585 lies below it, 0,125 is exact.
    void aChanceIsRoundedFromItsExactBinaryValue_data() {
        QTest::addColumn<double>("chance");
        QTest::addColumn<QString>("text");
        QTest::newRow("0,585 as a double") << 0.585 << "0,58";
        QTest::newRow("just above 0,585") << std::nextafter(0.585, 1.0) << "0,59";
        QTest::newRow("0,125") << 0.125 << "0,13";
        QTest::newRow("0,375") << 0.375 << "0,38";
        QTest::newRow("0,005 as a double") << 0.005 << "0,01"; // 0,005000000000000000104
        QTest::newRow("0,004999") << 0.004999 << "<0,01";
        QTest::newRow("0,995 as a double") << 0.995 << "0,99"; // 0,99499999999999999556
        QTest::newRow("0,9951") << 0.9951 << ">0,99";
        QTest::newRow("0,1") << 0.1 << "0,1";
        QTest::newRow("1") << 1.0 << "1";
        QTest::newRow("0") << 0.0 << "0";
    }
    void aChanceIsRoundedFromItsExactBinaryValue() {
        QFETCH(double, chance);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(ChanceText(RoundedFromBinary(chance), ",")), text);
    }

    // The line, the table and the circles agree and never contradict themselves: before any
    // experiment can have ended they all still run, with 1, even where the row's doubles add
    // up to 0,99999999999999997; a chance that the chain as typed puts on a half hundredth
    // rounds up (the default chain's first state holds 0,5·0,5·0,5 + 0,5·0,2·0,5 + 0,5·0,3·1
    // + 0,2·0,5·0,5 + 0,3·1·0,5 = 0,585 after 3 steps, its third 0,225).
    void theLineAndTheTableReadAlike_data() {
        QTest::addColumn<TMatrix>("chain");
        QTest::addColumn<int>("k");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("note");
        const TMatrix apart = {{0, 0.1, 0.7, 0.2, 0},
                               {0, 0, 0, 0, 1},
                               {0, 0, 0, 0, 1},
                               {0, 0, 0, 0, 1},
                               {0, 0, 0, 0, 1}};
        QTest::newRow("nothing ended yet")
            << apart << 1 << "после 1 шага: ещё идут 1; закончились в 5: 0"
            << QStringList{"1", "0", "2", "0,1", "3", "0,7", "4", "0,2", "5 (конец)", "0"}
            << QString();
        QTest::newRow("default, on half hundredths")
            << DefaultChain() << 3 << "после 3 шагов: ещё идут 0,94; закончились в 4: 0,06"
            << QStringList{"1", "0,59", "2", "0,13", "3", "0,23", "4 (конец)", "0,06"} << QString();
        QTest::newRow("tennis")
            << Tennis() << 2
            << "после 2 шагов: ещё идут 0,48; закончились в 4: 0,36; закончились в 5: 0,16"
            << QStringList{"1", "0,48",      "2",    "0",         "3",
                           "0", "4 (конец)", "0,36", "5 (конец)", "0,16"}
            << QString();
        // Past twelve states the largest first, the rest in the states' order.
        QTest::newRow("walk of 30")
            << FairWalk(30) << 1 << "после 1 шага: ещё идут 1; закончились в 30: 0"
            << QStringList{"1", "0,5", "2", "0,5", "3", "0", "4",  "0", "5",  "0", "6",  "0",
                           "7", "0",   "8", "0",   "9", "0", "10", "0", "11", "0", "12", "0"}
            << "Ещё 18 состояний не показаны, в них вместе 0";
        TMatrix farthest(14, std::vector<double>(14, 0.0));
        farthest[0][1] = 0.4;
        farthest[0][12] = 0.6;
        for (size_t state = 1; state < 14; ++state)
            farthest[state][13] = 1;
        QTest::newRow("largest first")
            << farthest << 1 << "после 1 шага: ещё идут 1; закончились в 14: 0"
            << QStringList{"13", "0,6", "2", "0,4", "1", "0", "3", "0", "4",  "0", "5",  "0",
                           "6",  "0",   "7", "0",   "8", "0", "9", "0", "10", "0", "11", "0"}
            << "Ещё 2 состояния не показаны, в них вместе 0";
    }
    void theLineAndTheTableReadAlike() {
        QFETCH(TMatrix, chain);
        QFETCH(int, k);
        QFETCH(QString, line);
        QFETCH(QStringList, rows);
        QFETCH(QString, note);
        Bench bench(chain);
        bench.view->StepSlider->setValue(k);
        QCOMPARE(bench.Line(), Expected(line.toStdString()));
        TListView* table = bench.view->Table;
        QCOMPARE(table->RowCount() * 2, rows.size());
        for (int row = 0; row < table->RowCount(); ++row)
            for (int column = 0; column < 2; ++column)
                QCOMPARE(QString::fromStdString(table->Cell(column, row)),
                         Expected(rows[row * 2 + column].toStdString()));
        // The circles' numbers are the table's, state by state.
        if (chain.size() <= MostChanceRows)
            for (int row = 0; row < table->RowCount(); ++row)
                QCOMPARE(bench.graph->StateNumbers()[static_cast<size_t>(row)],
                         table->Cell(1, row));
        QCOMPARE(bench.view->TableNote->text(), note);
    }

    // A screen reader reads the table as a table, each chance under its heading, and Tab
    // reaches it from the slider, past «Закрыть».
    void aScreenReaderReadsTheTable() {
        WindowFixture window;
        TForm1* form = window.form.get();
        window.PressSimulate();
        ShowPageOf(form->ChartPages, form->GraphPage);
        QTest::mouseClick(form->ChancesButton, Qt::LeftButton);
        QTest::keyClick(form->Chances->StepSlider, Qt::Key_Right);
        QTest::keyClick(form->Chances->StepSlider, Qt::Key_Right);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form->ChancesCloseButton));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form->Chances->Table));
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(form->Chances->Table);
        QVERIFY(table != nullptr && table->tableInterface() != nullptr);
        QCOMPARE(table->role(), QAccessible::Table);
        QAccessibleTableInterface* cells = table->tableInterface();
        QCOMPARE(cells->rowCount(), 4);
        QCOMPARE(cells->columnCount(), 2);
        QAccessibleTableCellInterface* cell = cells->cellAt(3, 1)->tableCellInterface();
        // Qt makes the header cells anew for each call and leaves them to the caller.
        const QList<QAccessibleInterface*> headers = cell->columnHeaderCells();
        const QString heading = headers.front()->text(QAccessible::Name);
        for (QAccessibleInterface* header : headers)
            QAccessible::deleteAccessibleInterface(
                QAccessible::registerAccessibleInterface(header));
        QCOMPARE(heading, QString("Вероятность"));
        QCOMPARE(cells->cellAt(3, 0)->text(QAccessible::Name), QString("4 (конец)"));
        QCOMPARE(cells->cellAt(3, 1)->text(QAccessible::Name), Expected("0,04"));
        QVERIFY(table->text(QAccessible::Description).startsWith("после 2 шагов"));
    }

    // A state's number never sits on what the graph draws: no arrow, arrowhead or loop, not the
    // start's arrow, no circle, no arrow's label and not the start's word. Where it finds no
    // such place it is left out, the table holding it; on the default chain, in the window at
    // 1280×800, every one finds its place.
    void aChanceNeverSitsOnTheDrawing_data() {
        QTest::addColumn<TMatrix>("chain");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("everyNumber");
        QTest::newRow("default") << DefaultChain() << QSize(1280, 800) << true;
        QTest::newRow("default, small") << DefaultChain() << QSize(900, 640) << false;
        QTest::newRow("tennis") << Tennis() << QSize(1280, 800) << true;
        QTest::newRow("gambler's ruin") << GamblersRuin() << QSize(1280, 800) << false;
        QTest::newRow("walk of 12") << FairWalk(12) << QSize(1280, 800) << false;
    }
    void aChanceNeverSitsOnTheDrawing() {
        QFETCH(TMatrix, chain);
        QFETCH(QSize, size);
        QFETCH(bool, everyNumber);
        WindowFixture window;
        TForm1* form = window.form.get();
        form->resize(size);
        window.PasteRows(TypedCells(chain));
        window.PressSimulate();
        QVERIFY(window.errors.empty());
        ShowPageOf(form->ChartPages, form->GraphPage);
        QTest::mouseClick(form->ChancesButton, Qt::LeftButton);
        QApplication::processEvents();
        int drawn = 0;
        for (const int k : {0, 1, 2, 3, 5, 8, form->Chances->StepSlider->maximum()}) {
            form->Chances->StepSlider->setValue(k);
            QApplication::processEvents();
            std::vector<QRectF> numbers, texts, circles;
            std::vector<QPainterPath> lines;
            std::vector<QPolygonF> heads;
            for (QGraphicsItem* item : form->ChainGraph->scene()->items()) {
                if (auto* text = qgraphicsitem_cast<QGraphicsSimpleTextItem*>(item))
                    (text->font().bold() ? numbers : texts).push_back(text->sceneBoundingRect());
                else if (auto* path = qgraphicsitem_cast<QGraphicsPathItem*>(item);
                         path != nullptr && path->parentItem() == nullptr) // not a circle's fill
                    lines.push_back(path->path());
                else if (auto* head = qgraphicsitem_cast<QGraphicsPolygonItem*>(item))
                    heads.push_back(head->polygon());
                else if (auto* circle = qgraphicsitem_cast<QGraphicsEllipseItem*>(item))
                    circles.push_back(circle->rect());
            }
            QVERIFY(!lines.empty() && !circles.empty()); // drawn, not refused
            if (everyNumber)
                QCOMPARE(numbers.size(), chain.size());
            drawn += static_cast<int>(numbers.size());
            for (const QRectF& number : numbers) {
                for (const QPainterPath& line : lines)
                    QVERIFY2(!Overlap(number, line, GraphLineWidth),
                             qPrintable(QString("k = %1").arg(k)));
                for (const QPolygonF& head : heads) {
                    QPainterPath tip;
                    tip.addPolygon(head);
                    QVERIFY(!tip.intersects(number));
                }
                // Beside its own circle it may come near, as the arrows' labels do, but touch
                // no circle's line.
                for (const QRectF& circle : circles) {
                    const QPointF centre = circle.center();
                    const QPointF nearest(std::clamp(centre.x(), number.left(), number.right()),
                                          std::clamp(centre.y(), number.top(), number.bottom()));
                    QVERIFY(QLineF(nearest, centre).length() > circle.width() / 2 + GraphLineWidth);
                }
                for (const QRectF& text : texts)
                    QVERIFY(!Overlap(number, text));
            }
        }
        QVERIFY(drawn > 0);
    }

    // Beside the graph the table takes the width of its texts and the graph the rest; past
    // twelve states, where no graph is drawn, it takes the page alone, «Опыт по шагам» in the
    // corner it keeps free. It lists the states, at most twelve, and says how many it leaves
    // out. At the window's first size and at 1280×800; pictures go to MARKOV_PICTURES, when
    // set, to be looked at.
    void theTableStandsBesideTheGraphOrAlone_data() {
        QTest::addColumn<TMatrix>("chain");
        QTest::addColumn<int>("k");
        QTest::newRow("default") << DefaultChain() << 3;
        QTest::newRow("tennis") << Tennis() << 2;
        QTest::newRow("board game") << DiceTrack() << 2;
        QTest::newRow("walk of 30") << FairWalk(30) << 7;
        QTest::newRow("dense 200") << EveryStateToEvery(200, 0.03) << 5;
    }
    void theTableStandsBesideTheGraphOrAlone() {
        QFETCH(TMatrix, chain);
        QFETCH(int, k);
        WindowFixture window;
        TForm1* form = window.form.get();
        window.PasteRows(TypedCells(chain));
        window.PressSimulate();
        QVERIFY(window.errors.empty());
        ShowPageOf(form->ChartPages, form->GraphPage);
        QTest::mouseClick(form->ChancesButton, Qt::LeftButton);
        for (int step = 0; step < k; ++step)
            QTest::keyClick(form->Chances->StepSlider, Qt::Key_Right);
        const size_t states = chain.size();
        const bool alone = states > static_cast<size_t>(MostGraphStates);
        const QSize first = form->size();
        for (const QSize size : {first, QSize(1280, 800)}) {
            form->resize(size);
            QApplication::processEvents();
            if (const char* folder = std::getenv("MARKOV_PICTURES"))
                form->grab().save(QDir(folder).filePath(
                    QString("chances-table-%1-%2x%3-%4.png")
                        .arg(QString(QTest::currentDataTag()).replace(' ', '-'))
                        .arg(size.width())
                        .arg(size.height())
                        .arg(DarkThemeAsked() ? "dark" : "light")));
            const auto onPage = [&](QWidget* widget) {
                return QRect(widget->mapTo(form->GraphPage, QPoint()), widget->size());
            };
            const QRect column = onPage(form->Chances->TableColumn);
            QVERIFY(form->Chances->Table->isVisible());
            QVERIFY(form->GraphPage->rect().contains(column));
            QCOMPARE(form->ChainGraph->isVisible(), !alone);
            if (!alone) {
                QVERIFY(!onPage(form->ChainGraph).intersects(column));
            } else {
                QCOMPARE(column.width(), form->GraphPage->width());
            }
            QVERIFY(!onPage(form->WalkButton).intersects(onPage(form->Chances->Table)));
            QVERIFY(form->GraphPage->rect().contains(onPage(form->WalkButton)));
            // The line below keeps every row it wraps into, however the steps lengthened it.
            QLabel* line = form->Chances->StepLine;
            QVERIFY(line->height() >= line->heightForWidth(line->width()));
            QVERIFY(form->GraphPage->rect().contains(onPage(line)));
            const int rows = form->Chances->Table->RowCount();
            QCOMPARE(static_cast<size_t>(rows), std::min(states, MostChanceRows));
            // Every text whole in its column: none cut to «…».
            for (int row = 0; row < rows; ++row)
                for (int column = 0; column < 2; ++column) {
                    const QString text =
                        QString::fromStdString(form->Chances->Table->Cell(column, row));
                    const QFontMetrics metrics(form->Chances->Table->font());
                    QVERIFY2(metrics.horizontalAdvance(text) <
                                 form->Chances->Table->columnWidth(column),
                             qPrintable(text));
                }
            QCOMPARE(form->Chances->TableNote->isVisible(), alone);
            if (alone)
                QVERIFY2(form->Chances->TableNote->text().startsWith(
                             QString("Ещё %1 ").arg(states - MostChanceRows)),
                         qPrintable(form->Chances->TableNote->text()));
        }
    }

    // Past twelve states the graph is not drawn, but the line still says where the
    // experiments are: the view opens on a chain of 30 as on any.
    void aChainTooLargeToDrawStillHasItsLine() {
        WindowFixture window;
        TForm1* form = window.form.get();
        window.PasteRows(TypedCells(FairWalk(30)));
        window.PressSimulate();
        QVERIFY(window.errors.empty());
        ShowPageOf(form->ChartPages, form->GraphPage);
        QTest::mouseClick(form->ChancesButton, Qt::LeftButton);
        form->Chances->StepSlider->setValue(1);
        QVERIFY2(form->Chances->StepLine->text().startsWith("после 1 шага: ещё идут "),
                 qPrintable(form->Chances->StepLine->text()));
    }
};

int main(int argc, char** argv) {
    return RunWindowTests<ChancesViewTest>(argc, argv);
}

#include "ChancesViewTest.moc"
