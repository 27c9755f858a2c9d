// The chain drawn on the page «Граф»: what the drawing holds, what a screen reader hears of
// it, and the picture enlarged and saved.
#include "WindowFixture.h"

#include "SavedPictures.h"
#include "TFileDialog.h"
#include "TextbookChains.h"

#include <QAccessible>
#include <QFile>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QImage>
#include <QTabBar>
#include <QTemporaryDir>

#include <string>

namespace {

// The gambler's ruin with two ending states, 3 and 4.
const std::vector<std::vector<std::string>> Ruin = TypedCells(GamblersRuin());

// The texts the drawing shows, in no particular order.
QStringList Texts(TGraph* graph) {
    QStringList texts;
    for (QGraphicsItem* item : graph->scene()->items()) {
        if (auto* simple = dynamic_cast<QGraphicsSimpleTextItem*>(item))
            texts << simple->text();
        else if (auto* rich = dynamic_cast<QGraphicsTextItem*>(item))
            texts << rich->toPlainText();
    }
    texts.sort();
    return texts;
}

int Circles(TGraph* graph) {
    int circles = 0;
    for (QGraphicsItem* item : graph->scene()->items())
        circles += item->type() == QGraphicsEllipseItem::Type;
    return circles;
}

} // namespace

class GraphTest : public QObject {
    Q_OBJECT

private slots:
    // The page beside the charts, in an enlarged window, draws the chain of the last run: a
    // circle for every state, a second one inside each ending state's, the start marked, an
    // arrow labelled with its probability for every positive entry; and a screen reader hears
    // the same in words.
    void theGraphPageDrawsTheChainOfTheLastRun() {
        WindowFixture window;
        TForm1* form = window.form.get();
        QStringList tabs;
        for (int page = 0; page < form->ChartPages->count(); ++page)
            tabs << form->ChartPages->tabText(page);
        QCOMPARE(tabs, (QStringList{"Распределение", "Сходимость", "Граф", "Состояния"}));
        TGraph* graph = form->ChainGraph;
        ShowPageOf(form->ChartPages, graph); // drawn at the size of the page shown
        form->resize(1280, 800);
        const QString awaiting = "Граф цепи нарисуется после моделирования";
        QCOMPARE(Texts(graph), QStringList{awaiting});
        QCOMPARE(AccessibleText(graph, QAccessible::Description), awaiting);

        window.PasteRows(Ruin);
        window.PressSimulate();
        QVERIFY(window.errors.empty());
        const QString half = QString::fromStdString(WindowFixture::Local("0,5"));
        QStringList expected = {"1", "2", "3", "4", "начало", half, half, half, half, "1", "1"};
        expected.sort();
        QCOMPARE(Texts(graph), expected);
        QCOMPARE(Circles(graph), 4 + 2);
        QCOMPARE(AccessibleText(graph, QAccessible::Name), QString("Граф цепи"));
        QCOMPARE(AccessibleText(graph, QAccessible::Description).toStdString(),
                 WindowFixture::Local("Состояния: 1 (начало), 2, 3 (конечное), 4 (конечное). "
                                      "Переходы с вероятностями: из 1 в 2: 0,5; из 1 в 3: 0,5; "
                                      "из 2 в 1: 0,5; из 2 в 4: 0,5; из 3 в 3: 1; из 4 в 4: 1."));

        // The next run's chain replaces it; a failed run leaves none.
        window.form->Edit1->SetText("4");
        window.PasteRows({{"0,5", "0,5", "0", "0"},
                          {"0", "0", "1", "0"},
                          {"0", "0", "0", "1"},
                          {"0", "0", "0", "1"}});
        window.PressSimulate();
        QCOMPARE(Circles(graph), 4 + 1);
        QVERIFY(AccessibleText(graph, QAccessible::Description).contains("из 1 в 1: "));
        window.form->StringGrid1->SetCell(0, 0, "x");
        window.PressSimulate();
        QVERIFY(!window.errors.empty());
        QCOMPARE(Texts(graph), QStringList{awaiting});
        // Still a stop of the Tab key, as before the first run: a screen reader hears why.
        QCOMPARE(graph->focusPolicy(), Qt::StrongFocus);
    }

    // Past twelve states the circles and labels would crowd past reading: the page says so,
    // to the eye and to the screen reader. Twelve are drawn where there is room for them.
    void aChainTooLargeToReadIsNotDrawn_data() {
        QTest::addColumn<int>("states");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("12 states") << 12 << true;
        QTest::newRow("13 states") << 13 << false;
    }

    void aChainTooLargeToReadIsNotDrawn() {
        QFETCH(int, states);
        QFETCH(bool, drawn);
        WindowFixture window;
        // A walk up the states that falls back to the start half the time.
        std::vector<std::vector<std::string>> rows(states, std::vector<std::string>(states, "0"));
        for (int state = 0; state + 1 < states; ++state)
            rows[state][0] = rows[state][state + 1] = "0,5";
        rows[states - 1][states - 1] = "1";
        window.PasteRows(rows);
        window.Enter(window.form->Edit2, "100");
        window.PressSimulate();
        QVERIFY(window.errors.empty());
        TGraph* graph = window.form->ChainGraph;
        ShowPageOf(window.form->ChartPages, graph);
        const QString message = "Граф из 13 состояний слишком велик, чтобы нарисовать его "
                                "разборчиво: рисуются цепи не больше чем из 12 состояний.";
        if (drawn) {
            // Too cramped on the page of the window as designed, it asks for room; in the
            // enlarged window it is drawn.
            QCOMPARE(Texts(graph),
                     QStringList{"Граф не помещается здесь: раскройте окно или откройте граф в "
                                 "отдельном окне (двойной щелчок или Enter)"});
            QCOMPARE(graph->focusPolicy(), Qt::StrongFocus);
            window.form->resize(1280, 800);
            QTRY_COMPARE(Circles(graph), states + 1);
            QVERIFY(AccessibleText(graph, QAccessible::Description).contains("из 12 в 12: 1."));
        } else {
            QCOMPARE(Texts(graph), QStringList{message});
            QCOMPARE(AccessibleText(graph, QAccessible::Description), message);
            QCOMPARE(graph->focusPolicy(), Qt::StrongFocus);
        }
    }

    // Enlarged, the graph follows the window's next run; saved, it is drawn for a report with
    // its title, in the format of the command chosen.
    void theGraphIsEnlargedAndSavedLikeTheCharts() {
        WindowFixture window;
        TForm1* form = window.form.get();
        window.PressSimulate();
        TGraph* graph = form->ChainGraph;
        ShowPageOf(form->ChartPages, graph);
        auto* copy = static_cast<TGraph*>(graph->ShowEnlarged());
        QCOMPARE(copy->windowTitle(), QString("Граф цепи"));
        QVERIFY(Texts(copy).contains("Граф цепи"));
        QCOMPARE(Circles(copy), Circles(graph));
        window.PasteRows(Ruin);
        window.PressSimulate();
        QCOMPARE(Circles(copy), 4 + 2);
        QCOMPARE(AccessibleText(copy, QAccessible::Description),
                 AccessibleText(graph, QAccessible::Description));
        copy->close();

        QTemporaryDir folder;
        const QString png = folder.filePath("граф");
        const QString svg = folder.filePath("граф.svg");
        SaveByMenu(graph, png, svg);
        QVERIFY(window.errors.empty());
        const QImage picture(png + ".png", "PNG");
        QCOMPARE(picture.size(), QSize(1600, 1000));
        QCOMPARE(picture.pixelColor(2, 2), QColor(Qt::white)); // for a page, in either theme
        const std::string text = FileText(svg);
        QVERIFY(text.find(">Граф цепи<") != std::string::npos);
        QVERIFY(text.find(">" + WindowFixture::Local("0,5") + "<") != std::string::npos);
        QCOMPARE(TextFamilies(text), QStringList{"sans-serif"});
    }

    // At the window's first size every tab of the pages shows its whole text, and a chain of
    // five states, as textbooks draw them, is drawn on the page rather than asking for room.
    void atTheFirstSizeEveryTabShowsAndFiveStatesAreDrawn_data() {
        QTest::addColumn<std::vector<std::vector<std::string>>>("rows");
        QTest::addColumn<int>("endings");
        QTest::newRow("tennis from deuce")
            << std::vector<std::vector<std::string>>{{"0", "0,6", "0,4", "0", "0"},
                                                     {"0,4", "0", "0", "0,6", "0"},
                                                     {"0,6", "0", "0", "0", "0,4"},
                                                     {"0", "0", "0", "1", "0"},
                                                     {"0", "0", "0", "0", "1"}}
            << 2;
        QTest::newRow("drunkard's walk") << TypedCells(DrunkardsWalk()) << 2;
        QTest::newRow("success runs")
            << std::vector<std::vector<std::string>>{{"0,4", "0,6", "0", "0", "0"},
                                                     {"0,4", "0", "0,6", "0", "0"},
                                                     {"0,4", "0", "0", "0,6", "0"},
                                                     {"0,4", "0", "0", "0", "0,6"},
                                                     {"0", "0", "0", "0", "1"}}
            << 1;
    }

    void atTheFirstSizeEveryTabShowsAndFiveStatesAreDrawn() {
        QFETCH(std::vector<std::vector<std::string>>, rows);
        QFETCH(int, endings);
        WindowFixture window;
        TForm1* form = window.form.get();
        auto* bar = form->ChartPages->findChild<QTabBar*>();
        QVERIFY(bar != nullptr);
        QCOMPARE(bar->count(), 4);
        for (int page = 0; page < bar->count(); ++page) {
            const QRect tab = bar->tabRect(page);
            QVERIFY2(bar->isTabVisible(page) && bar->rect().contains(tab) &&
                         tab.right() < form->ChartPages->width(),
                     qPrintable(bar->tabText(page)));
            // Whole, not shortened with "…".
            QVERIFY2(tab.width() > bar->fontMetrics().horizontalAdvance(bar->tabText(page)),
                     qPrintable(bar->tabText(page)));
        }

        window.PasteRows(rows);
        window.PressSimulate();
        QVERIFY(window.errors.empty());
        TGraph* graph = form->ChainGraph;
        ShowPageOf(form->ChartPages, graph);
        QCOMPARE(Circles(graph), 5 + endings);
        QVERIFY(Texts(graph).contains("начало"));
    }

    // A chain whose arrows cannot all be labelled legibly, however large the page: the
    // window's page, the enlarged copy and a saved picture each say so rather than draw
    // labels over one another or off the edge.
    void aGraphTooCrowdedToReadIsSaidSoEverywhere() {
        WindowFixture window;
        TForm1* form = window.form.get();
        // Ten states, each of the first nine moving to every state alike.
        std::vector<std::vector<std::string>> rows(10, std::vector<std::string>(10, "0,1"));
        rows[9] = std::vector<std::string>(10, "0");
        rows[9][9] = "1";
        window.PasteRows(rows);
        window.PressSimulate();
        QVERIFY(window.errors.empty());
        TGraph* graph = form->ChainGraph;
        ShowPageOf(form->ChartPages, graph);
        form->resize(1280, 800);
        QTRY_COMPARE(Texts(graph),
                     QStringList{"Граф не помещается здесь: раскройте окно или откройте граф в "
                                 "отдельном окне (двойной щелчок или Enter)"});
        QCOMPARE(graph->focusPolicy(), Qt::StrongFocus); // to be enlarged and saved

        const QString inCopy = "Граф не помещается разборчиво на рисунке этого размера: подписи "
                               "стрелок легли бы одна на другую";
        auto* copy = static_cast<TGraph*>(graph->ShowEnlarged());
        QCOMPARE(Texts(copy), (QStringList{inCopy, "Граф цепи"}));
        QCOMPARE(Circles(copy), 0);
        copy->resize(1600, 1000); // still too crowded
        QTRY_COMPARE(Texts(copy), (QStringList{inCopy, "Граф цепи"}));
        copy->close();

        QTemporaryDir folder;
        const QString png = folder.filePath("граф.png");
        const QString svg = folder.filePath("граф.svg");
        SaveByMenu(graph, png, svg);
        QVERIFY(window.errors.empty());
        QVERIFY(QImage(png, "PNG").size() == QSize(1600, 1000));
        const std::string text = FileText(svg);
        QVERIFY(text.find(">Граф цепи<") != std::string::npos);
        QVERIFY(text.find("стрелок") != std::string::npos);
        QCOMPARE(text.find(">" + WindowFixture::Local("0,1") + "<"), std::string::npos);
    }

    // Every text and line of the drawing stands out from its background in the theme in use.
    void theGraphIsReadable() {
        WindowFixture window;
        window.form->resize(1280, 800);
        window.PressSimulate();
        TGraph* graph = window.form->ChainGraph;
        ShowPageOf(window.form->ChartPages, graph);
        const QColor background = graph->backgroundBrush().color();
        QCOMPARE(background.lightness() < 128, DarkThemeAsked()); // the theme asked for
        int checked = 0;
        for (QGraphicsItem* item : graph->scene()->items()) {
            QColor ink;
            if (auto* text = dynamic_cast<QGraphicsSimpleTextItem*>(item))
                ink = text->brush().color();
            else if (auto* line = dynamic_cast<QAbstractGraphicsShapeItem*>(item);
                     line != nullptr && line->pen().style() != Qt::NoPen)
                ink = line->pen().color();
            else
                continue;
            ++checked;
            QVERIFY2(ContrastRatio(ink, background) >= 4.5,
                     qPrintable(ink.name() + " on " + background.name()));
        }
        QVERIFY(checked > 10);
    }
};

int main(int argc, char** argv) {
    return RunWindowTests<GraphTest>(argc, argv);
}

#include "GraphTest.moc"
