// The chain drawn on the page «Граф»: what the drawing holds, what a screen reader hears of
// it, and the picture enlarged and saved.
#include "WindowFixture.h"

#include "SavedPictures.h"
#include "TFileDialog.h"
#include "TextbookChains.h"

#include <QAccessible>
#include <QFile>
#include <QFontInfo>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QImage>
#include <QPainterPathStroker>
#include <QScreen>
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

// The arrows drawn, the start's mark left out: every line that is not a share's fill (a
// circle's child) and not the start's (the only one without a head of its own colour drawn
// after it, so told by its count: one).
int Arrows(TGraph* graph) {
    int lines = 0;
    for (QGraphicsItem* item : graph->scene()->items())
        lines += item->type() == QGraphicsPathItem::Type && item->parentItem() == nullptr;
    return lines - 1;
}

int PositiveEntries(const std::vector<std::vector<std::string>>& rows) {
    int positive = 0;
    for (const auto& row : rows)
        for (const std::string& cell : row)
            positive += cell != "0";
    return positive;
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
        QCOMPARE(tabs,
                 (QStringList{"Распределение", "Сходимость", "Граф", "Решение", "Состояния"}));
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
        // No loop on either ending state: the run never reads their rows.
        QStringList expected = {"1", "2", "3", "4", "начало", half, half, half, half};
        expected.sort();
        QCOMPARE(Texts(graph), expected);
        QCOMPARE(Circles(graph), 4 + 2);
        QCOMPARE(AccessibleText(graph, QAccessible::Name), QString("Граф цепи"));
        QCOMPARE(AccessibleText(graph, QAccessible::Description).toStdString(),
                 WindowFixture::Local("Состояния: 1 (начало), 2, 3 (конечное), 4 (конечное). "
                                      "Переходы с вероятностями: из 1 в 2: 0,5; из 1 в 3: 0,5; "
                                      "из 2 в 1: 0,5; из 2 в 4: 0,5."));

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

    // A cell typed as a fraction labels its arrow, its words and its step of the walk as that
    // fraction, not as twelve digits; a decimal beside it stays a decimal.
    void anEntryTypedAsAFractionIsLabelledAsThatFraction() {
        WindowFixture window;
        TForm1* form = window.form.get();
        TGraph* graph = form->ChainGraph;
        ShowPageOf(form->ChartPages, graph);
        form->resize(1280, 800);
        window.PasteRows({{"0", "1/2", " 1 / 2 ", "0"},
                          {"0,5", "0", "0", "1/2"},
                          {"0", "0", "1", "0"},
                          {"0", "0", "0", "1"}});
        window.PressSimulate();
        QVERIFY2(window.errors.empty(), window.LastError().c_str());
        const QString half = QString::fromStdString(WindowFixture::Local("0,5"));
        QStringList expected = {"1", "2", "3", "4", "начало", "1/2", "1/2", half, "1/2"};
        expected.sort();
        QCOMPARE(Texts(graph), expected);
        QCOMPARE(AccessibleText(graph, QAccessible::Description).toStdString(),
                 WindowFixture::Local("Состояния: 1 (начало), 2, 3 (конечное), 4 (конечное). "
                                      "Переходы с вероятностями: из 1 в 2: 1/2; из 1 в 3: 1/2; "
                                      "из 2 в 1: 0,5; из 2 в 4: 1/2."));
        // The walk's first step takes the first row's entries as typed.
        QTest::mouseClick(form->WalkButton, Qt::LeftButton);
        QTest::mouseClick(form->WalkStepButton, Qt::LeftButton);
        const QString step = form->WalkStepText->text().replace(QChar(0xA0), ' ');
        QVERIFY2(step.contains("−1/2 (в 2)"), qPrintable(step));
        QCOMPARE(Texts(graph), expected);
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
            QVERIFY(
                AccessibleText(graph, QAccessible::Description)
                    .contains(QString::fromStdString(WindowFixture::Local("из 11 в 12: 0,5."))));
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
        QCOMPARE(bar->count(), 5);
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

    // An ending state's row is never read: entering the state ends the experiment. So no
    // arrow leaves one, on the page, in the graph's own window and in the report's drawing;
    // state 0's row is read even where it ends, as every experiment starts there.
    void noArrowLeavesAnEndingState_data() {
        QTest::addColumn<std::vector<std::vector<std::string>>>("rows");
        QTest::addColumn<int>("arrows");
        QTest::addColumn<QString>("leaving"); // words an arrow out of an ending state would have
        QTest::newRow("default, 4 ends")
            << std::vector<std::vector<std::string>>{{"0,5", "0,2", "0,3", "0"},
                                                     {"0,5", "0", "0,3", "0,2"},
                                                     {"1", "0", "0", "0"},
                                                     {"1", "0", "0", "0"}}
            << 7 << "из 4 в";
        QTest::newRow("gambler's ruin, 3 and 4 end") << Ruin << 4 << "из 3 в";
        QTest::newRow("one state, the start")
            << std::vector<std::vector<std::string>>{{"1"}} << 1 << "";
        QTest::newRow("dice track, 7 ends") << DiceTrackCells() << 26 << "из 7 в";
    }

    void noArrowLeavesAnEndingState() {
        QFETCH(std::vector<std::vector<std::string>>, rows);
        QFETCH(int, arrows);
        QFETCH(QString, leaving);
        WindowFixture window;
        TForm1* form = window.form.get();
        window.PasteRows(rows);
        window.PressSimulate();
        QVERIFY2(window.errors.empty(), window.LastError().c_str());
        TGraph* graph = form->ChainGraph;
        ShowPageOf(form->ChartPages, graph);
        form->resize(1280, 800);
        QTRY_VERIFY(graph->DrawsChain());
        QCOMPARE(Arrows(graph), arrows);
        const QString description = AccessibleText(graph, QAccessible::Description);
        if (!leaving.isEmpty()) {
            QVERIFY2(!description.contains(leaving), qPrintable(description));
        }
        auto* copy = static_cast<TGraph*>(graph->ShowEnlarged());
        copy->resize(1600, 1000);
        QTRY_VERIFY(copy->DrawsChain());
        QCOMPARE(Arrows(copy), arrows);
        copy->close();
        // A saved picture, drawn as the report draws it: a head for every arrow and the
        // start's, where it is drawn at all.
        QTemporaryDir folder;
        SaveByMenu(graph, folder.filePath("граф.png"), folder.filePath("граф.svg"));
        QVERIFY(window.errors.empty());
        const std::string svg = FileText(folder.filePath("граф.svg"));
        // (Each line and each head a path of its own.)
        int paths = 0;
        for (size_t at = svg.find("<path"); at != std::string::npos; at = svg.find("<path", at + 1))
            ++paths;
        QVERIFY2(paths == 2 * (arrows + 1) ||
                     (paths == 0 && svg.find("стрелок") != std::string::npos),
                 qPrintable(QString::number(paths)));
    }

    // The dice track of a board game, 7 states joined by 27 positive entries of a sixth and its
    // multiples, is drawn readably on the page of a window of 1280×800, in the light and the
    // dark theme: no label touches another label, a state's circle or any line, and none is
    // written in letters smaller than 11 pixels. Its twelve-digit labels are rounded to four
    // digits with «≈» to fit; a screen reader hears the whole values.
    void aBoardGameTrackIsDrawnReadablyAt1280x800() {
        const std::vector<std::vector<std::string>> rows = DiceTrackCells();
        QCOMPARE(PositiveEntries(rows), 27);
        WindowFixture window;
        TForm1* form = window.form.get();
        form->resize(1280, 800);
        window.PasteRows(rows);
        window.PressSimulate();
        QVERIFY2(window.errors.empty(), window.LastError().c_str());
        TGraph* graph = form->ChainGraph;
        ShowPageOf(form->ChartPages, graph);
        QTRY_VERIFY(graph->DrawsChain());
        QCOMPARE(Circles(graph), 7 + 1);
        QCOMPARE(Arrows(graph), 26);
        const QString sixth = QString::fromStdString(WindowFixture::Local("≈0,1667"));
        QVERIFY2(Texts(graph).contains(sixth), qPrintable(Texts(graph).join(" | ")));
        QVERIFY(AccessibleText(graph, QAccessible::Description)
                    .contains(
                        QString::fromStdString(WindowFixture::Local("из 1 в 2: 0,166666666667"))));

        std::vector<QRectF> labels, circles;
        QPainterPath lines;
        for (QGraphicsItem* item : graph->scene()->items()) {
            if (auto* text = dynamic_cast<QGraphicsSimpleTextItem*>(item)) {
                const QString words = text->text();
                bool isState = false;
                words.toInt(&isState);
                if (isState || words == "начало")
                    continue;
                QVERIFY2(QFontInfo(text->font()).pixelSize() >= 11, qPrintable(words));
                labels.push_back(text->sceneBoundingRect());
            } else if (auto* circle = dynamic_cast<QGraphicsEllipseItem*>(item)) {
                circles.push_back(circle->sceneBoundingRect());
            } else if (auto* line = dynamic_cast<QGraphicsPathItem*>(item)) {
                QPainterPathStroker stroke;
                stroke.setWidth(line->pen().widthF());
                lines.addPath(stroke.createStroke(line->path()));
            }
        }
        QCOMPARE(labels.size(), size_t{26});
        for (size_t i = 0; i < labels.size(); ++i) {
            QVERIFY2(!lines.intersects(labels[i]), qPrintable(QString::number(i)));
            for (const QRectF& circle : circles) {
                // A circle's box corner may come near a label; its round edge may not.
                QPainterPath round;
                round.addEllipse(circle);
                QVERIFY(!round.intersects(labels[i]));
            }
            for (size_t other = i + 1; other < labels.size(); ++other)
                QVERIFY(!labels[i].intersects(labels[other]));
        }
    }

    // The graph's own window opens beside the main window where the screen has room for it,
    // and never over the matrix, at the window's first size and at 1280×800 alike.
    void theGraphsOwnWindowLeavesTheGridInSight_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("first size") << QSize();
        QTest::newRow("1280×800") << QSize(1280, 800);
    }

    void theGraphsOwnWindowLeavesTheGridInSight() {
        QFETCH(QSize, size);
        WindowFixture window;
        TForm1* form = window.form.get();
        if (size.isValid())
            form->resize(size);
        form->move(form->screen()->availableGeometry().topLeft());
        window.PressSimulate();
        auto* copy = static_cast<TGraph*>(form->ChainGraph->ShowEnlarged());
        const QRect grid(form->StringGrid1->mapToGlobal(QPoint()), form->StringGrid1->size());
        QVERIFY2(!copy->frameGeometry().intersects(grid), qPrintable(QString("%1,%2 %3×%4")
                                                                         .arg(copy->x())
                                                                         .arg(copy->y())
                                                                         .arg(copy->width())
                                                                         .arg(copy->height())));
        const QRect screen = form->screen()->availableGeometry();
        QVERIFY2(screen.contains(copy->frameGeometry()),
                 qPrintable(QString("%1,%2 %3×%4 on %5×%6")
                                .arg(copy->frameGeometry().x())
                                .arg(copy->frameGeometry().y())
                                .arg(copy->frameGeometry().width())
                                .arg(copy->frameGeometry().height())
                                .arg(screen.width())
                                .arg(screen.height())));
        const bool room = form->frameGeometry().right() + copy->frameGeometry().width() <
                          form->screen()->availableGeometry().right();
        if (room) {
            QVERIFY(!copy->frameGeometry().intersects(form->frameGeometry()));
        }
        copy->close();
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
