// The panel beside the result and the pages below it as a person sees them after a run, on
// chains from the textbooks: what greys when the grid moves on, what stays readable, and
// where the keyboard goes.
#include "TextbookChains.h"
#include "WindowFixture.h"

#include "TFileDialog.h"
#include "WalkTexts.h"

#include <QAccessibleInterface>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <QTabBar>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

// The dice track's rows in the file format.
std::string DiceChain() {
    std::string text;
    for (const std::vector<std::string>& row : DiceTrackCells()) {
        for (size_t to = 0; to < row.size(); ++to)
            text += (to == 0 ? "" : ";") + row[to];
        text += "\n";
    }
    return text;
}

// Two states that run into three ending ones.
const char* const ThreeEndings = "0;0,5;0,2;0,2;0,1\n0,5;0;0,2;0,2;0,1\n0;0;1;0;0\n"
                                 "0;0;0;1;0\n0;0;0;0;1\n";

// A chain of the shared examples, or one of the file texts above by its name.
QString ChainFile(const QTemporaryDir& scratch, const QString& name) {
    const QString shared = QDir(MARKOV_SHARED_CHAINS).filePath(name + ".csv");
    if (QFile::exists(shared))
        return shared;
    const QString path = scratch.filePath(name + ".csv");
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(name == "dice-7" ? DiceChain().c_str() : ThreeEndings);
    return path;
}

// Opens a matrix file as the grid's menu does; the separator in use is put into its numbers.
void OpenChain(WindowFixture& window, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QString text = QString::fromUtf8(file.readAll());
    text.replace(',', QString(QChar(DecimalSeparator())));
    QTemporaryDir local;
    const QString copy = local.filePath("m.csv");
    QFile out(copy);
    if (!out.open(QIODevice::WriteOnly))
        return;
    out.write(text.toUtf8());
    out.close();
    SetFileChooser([&](TFileDialogKind) { return copy.toStdString(); });
    window.form->OpenMatrixClick(window.form.get());
    SetFileChooser(nullptr);
}

// The texts of the panel's rows a person sees, column by column and down each.
QStringList ShownRowTexts(const TForm1* form) {
    std::vector<const TLabel*> labels;
    for (const TLabel* label : form->ResultsArea->widget()->findChildren<TLabel*>())
        if (label->isVisibleTo(form))
            labels.push_back(label);
    std::sort(labels.begin(), labels.end(), [](const TLabel* a, const TLabel* b) {
        return std::pair(a->x(), a->y()) < std::pair(b->x(), b->y());
    });
    QStringList texts;
    for (const TLabel* label : labels)
        texts << label->text();
    return texts;
}

// The names a screen reader finds under an object, skipping what it is told is not shown.
void CollectSpoken(QAccessibleInterface* node, QStringList& names) {
    if (node == nullptr || node->state().invisible)
        return;
    names << node->text(QAccessible::Name);
    for (int i = 0; i < node->childCount(); ++i)
        CollectSpoken(node->child(i), names);
}

void Settle() {
    QTest::qWait(20);
}

} // namespace

class PanelTest : public QObject {
    Q_OBJECT

private slots:
    // The rows of the run, every one on the panel in its order under its heading and heard by
    // a screen reader as heading and value; with the box off, no exact one anywhere.
    void thePanelShowsAndSaysEveryRow_data() {
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QSize>("size");
        for (const bool exact : {true, false})
            for (const QSize size : {QSize(677, 531), QSize(1280, 800)})
                QTest::addRow("%s, %dx%d", exact ? "exact shown" : "exact hidden", size.width(),
                              size.height())
                    << exact << size;
    }

    void thePanelShowsAndSaysEveryRow() {
        QFETCH(bool, exact);
        QFETCH(QSize, size);
        WindowFixture window;
        TForm1* form = window.form.get();
        form->resize(size);
        Settle();
        window.PressSimulate();
        if (!exact)
            QTest::mouseClick(form->ShowExactCheck, Qt::LeftButton, {}, QPoint(8, 10));
        QCOMPARE(form->ShowExactCheck->Checked(), exact);
        Settle();
        const std::vector<ResultRow> rows = FirstRunRows();
        QStringList shown, spoken, hidden;
        std::string heading;
        for (const ResultRow& row : rows) {
            if (!row.onPanel || row.table)
                continue;
            if (row.exact && !exact) {
                hidden << QString::fromStdString(row.Spoken());
                continue;
            }
            if (row.heading != heading)
                shown << QString::fromStdString(row.heading);
            heading = row.heading;
            shown << QString::fromStdString(row.value);
            spoken << QString::fromStdString(row.Spoken());
        }
        QVERIFY(shown.contains(QString::fromUtf8("Медиана числа шагов:")));
        QCOMPARE(ShownRowTexts(form), shown);
        QStringList heard;
        CollectSpoken(QAccessible::queryAccessibleInterface(form), heard);
        for (const QString& name : spoken)
            QVERIFY2(heard.contains(name), qPrintable(name));
        for (const QString& name : hidden)
            QVERIFY2(!heard.contains(name), qPrintable(name));
        // The endings' table after the rows, below them.
        QVERIFY(form->EndingsCaption->y() >= form->ResultsArea->geometry().bottom());
    }

    // Where the rows are more than the room beside the grid holds, they scroll: Tab reaches
    // them and the keys bring the last one into sight, none cut off at the side.
    void rowsThatDoNotFitScroll() {
        WindowFixture window;
        TForm1* form = window.form.get();
        window.PressSimulate();
        Settle();
        QScrollArea* area = form->ResultsArea;
        QVERIFY(area->verticalScrollBar()->maximum() > 0);
        form->SaveReportButton->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(area));
        // Framed in the highlight colour while focused, its rows in the text colour still.
        QCOMPARE(area->palette().color(QPalette::WindowText),
                 form->palette().color(QPalette::Highlight));
        QCOMPARE(form->ExactCaption->palette().color(QPalette::Active, QPalette::WindowText),
                 form->palette().color(QPalette::Active, QPalette::WindowText));
        const TLabel* last = nullptr;
        for (TLabel* label : area->widget()->findChildren<TLabel*>())
            if (label->isVisibleTo(form) && (last == nullptr || label->y() > last->y()))
                last = label;
        QVERIFY(last != nullptr);
        const auto inSight = [&] {
            const QRect place(last->mapTo(area->viewport(), QPoint(0, 0)), last->size());
            return area->viewport()->rect().contains(place);
        };
        QVERIFY(!inSight());
        for (int press = 0; press < 20 && !inSight(); ++press)
            QTest::keyClick(area, Qt::Key_PageDown);
        QVERIFY(inSight());
        for (const TLabel* label : area->widget()->findChildren<TLabel*>())
            QVERIFY(label->geometry().right() < area->viewport()->width());
    }

    // Pictures of each chain after a run, at the window's first size and at 1280×800, to look
    // at: MARKOV_PANEL_PICTURES names a folder for them.
    void theWindowAfterARunLooksRight_data() {
        QTest::addColumn<QString>("chain");
        QTest::addColumn<QString>("count");
        for (const char* chain :
             {"default", "tennis-deuce", "dice-7", "walk-30", "dense-200", "three-endings"})
            QTest::newRow(chain) << chain << "7";
    }

    void theWindowAfterARunLooksRight() {
        QFETCH(QString, chain);
        QFETCH(QString, count);
        const QString folder = qEnvironmentVariable("MARKOV_PANEL_PICTURES");
        if (folder.isEmpty())
            QSKIP("MARKOV_PANEL_PICTURES names no folder");
        QTemporaryDir scratch;
        WindowFixture window;
        TForm1* form = window.form.get();
        OpenChain(window, ChainFile(scratch, chain));
        window.Enter(form->Edit2, count);
        window.PressSimulate();
        QVERIFY2(window.errors.empty(), window.LastError().c_str());
        const QString theme = qEnvironmentVariable("MARKOV_TEST_THEME");
        const QString name = chain + "-" + theme + "-";
        for (const QSize size : {form->size(), QSize(1280, 800)}) {
            form->resize(size);
            for (QWidget* page : {static_cast<QWidget*>(form->DistributionChart),
                                  static_cast<QWidget*>(form->ChainGraph)}) {
                ShowPageOf(form->ChartPages, page);
                Settle();
                form->grab().save(QDir(folder).filePath(name + QString::number(size.width()) +
                                                        (page == form->ChainGraph ? "-graph" : "") +
                                                        ".png"));
            }
            // And stale: the first cell written otherwise.
            const std::string first = form->StringGrid1->Cell(0, 0);
            form->StringGrid1->SetCell(0, 0, first + "0");
            Settle();
            form->grab().save(
                QDir(folder).filePath(name + QString::number(size.width()) + "-stale.png"));
            form->StringGrid1->SetCell(0, 0, first);
        }
    }

    // Once the grid moves on, the result greys as the panel does, halfway to its field's
    // background, and still reads; it stays a field, and follows a change of theme.
    void theResultGreysWithThePanel() {
        WindowFixture window;
        TForm1* form = window.form.get();
        TEdit* result = form->Edit5;
        window.PressSimulate();
        const auto text = [result] { return result->palette().color(QPalette::Text); };
        const auto base = [result] { return result->palette().color(QPalette::Base); };
        // The text's own colour, as far as the field draws it: the pixel farthest from the
        // background.
        const auto strongest = [&] {
            const QImage image = result->grab().toImage();
            double most = 1;
            for (int y = 4; y < image.height() - 4; ++y)
                for (int x = 4; x < image.width() - 4; ++x)
                    most = std::max(most, ContrastRatio(image.pixelColor(x, y), base()));
            return most;
        };
        // Halfway from the theme's text to the field's background, channel by channel.
        const auto halfway = [](const QColor& a, const QColor& b) {
            return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2,
                          (a.blue() + b.blue()) / 2);
        };
        const QColor current = text();
        const double currentDrawn = strongest();
        QCOMPARE(current, form->palette().color(QPalette::Text));

        form->StringGrid1->SetCell(1, 0, WindowFixture::Local("0,25"));
        Settle();
        QVERIFY(form->StaleNote->isVisible());
        QVERIFY(result->Faded());
        const QColor faded = text();
        QCOMPARE(faded, halfway(current, base()));
        QVERIFY2(ContrastRatio(faded, base()) < ContrastRatio(current, base()) - 1,
                 qPrintable(faded.name()));
        QVERIFY2(ContrastRatio(faded, base()) > 2, qPrintable(faded.name()));
        QVERIFY2(strongest() < currentDrawn - 1, qPrintable(faded.name()));
        QVERIFY(result->isEnabled() && !result->isReadOnly());
        QCOMPARE(result->focusPolicy(), Qt::StrongFocus);

        // The other theme while the mark shows: the grey is that theme's.
        const QPalette before = QApplication::palette();
        QApplication::setPalette(ThemePalette(!DarkThemeAsked()));
        Settle();
        QCOMPARE(text(), halfway(form->palette().color(QPalette::Text), base()));
        const double otherFaded = ContrastRatio(text(), base());
        const double otherCurrent = ContrastRatio(form->palette().color(QPalette::Text), base());
        QApplication::setPalette(before);
        Settle();
        QVERIFY2(otherFaded < otherCurrent - 1 && otherFaded > 2, qPrintable(text().name()));

        form->StringGrid1->SetCell(1, 0, WindowFixture::Local("0,2"));
        Settle();
        QVERIFY(!form->StaleNote->isVisible());
        QVERIFY(!result->Faded());
        QCOMPARE(text(), current);
    }

    // The graph is met by Tab right after the pages' tabs, and left by Shift+Tab from the
    // walk's button, before a run (a walk needs none) as after one.
    void theGraphIsATabStopBeforeARunAsAfter() {
        WindowFixture window;
        TForm1* form = window.form.get();
        ShowPageOf(form->ChartPages, form->ChainGraph);
        const auto stops = [form] {
            form->ChartPages->setFocus(Qt::TabFocusReason);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* afterTabs = QApplication::focusWidget();
            form->WalkButton->setFocus(Qt::TabFocusReason);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            return std::pair<QWidget*, QWidget*>(afterTabs, QApplication::focusWidget());
        };
        const auto before = stops();
        QCOMPARE(before.first, static_cast<QWidget*>(form->ChainGraph));
        QCOMPARE(before.second, static_cast<QWidget*>(form->ChainGraph));
        window.PressSimulate();
        QCOMPARE(stops(), before);
        // A screen reader hears why it is empty.
        window.form->StringGrid1->SetCell(0, 0, "x");
        window.PressSimulate();
        QVERIFY(!window.errors.empty());
        QCOMPARE(stops(), before);
        QVERIFY(!form->ChainGraph->accessibleDescription().isEmpty());
    }

    // The table of endings holds every row without scrolling where the window has the
    // height: three endings at 1280×800, the pages below moved down as far. At the first
    // size the first design's room is kept, and the table scrolls; with many endings it takes
    // no more than half the height gained.
    void theEndingsTableShowsEveryRow_data() {
        QTest::addColumn<QString>("chain");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("whole");
        const QSize first(677, 531);
        const QSize large(1280, 800);
        QTest::newRow("one ending, first size") << "" << first << true;
        QTest::newRow("one ending, 1280x800") << "" << large << true;
        QTest::newRow("three endings, first size") << "three-endings" << first << false;
        QTest::newRow("three endings, 1280x800") << "three-endings" << large << true;
        QTest::newRow("three endings, 1280x1000") << "three-endings" << QSize(1280, 1000) << true;
        QTest::newRow("nineteen endings, 1280x800") << "nineteen-endings" << large << false;
    }

    void theEndingsTableShowsEveryRow() {
        QFETCH(QString, chain);
        QFETCH(QSize, size);
        QFETCH(bool, whole);
        WindowFixture window;
        TForm1* form = window.form.get();
        if (chain == "three-endings") {
            window.PasteRows({{"0", "0,5", "0,2", "0,2", "0,1"},
                              {"0,5", "0", "0,2", "0,2", "0,1"},
                              {"0", "0", "1", "0", "0"},
                              {"0", "0", "0", "1", "0"},
                              {"0", "0", "0", "0", "1"}});
        } else if (chain == "nineteen-endings") {
            std::vector<std::vector<std::string>> rows(21, std::vector<std::string>(21, "0"));
            for (int to = 1; to < 21; ++to)
                rows[0][to] = "0,05";
            rows[1][0] = "1";
            for (int state = 2; state < 21; ++state)
                rows[state][state] = "1";
            window.PasteRows(rows);
        }
        const QRect designedPages = form->ChartPages->geometry();
        const QRect designedTable = form->EndingsTable->geometry();
        window.PressSimulate();
        QVERIFY2(window.errors.empty(), window.LastError().c_str());
        form->resize(size);
        Settle();
        TListView* table = form->EndingsTable;
        QVERIFY(table->RowCount() >= 1);
        QCOMPARE(table->verticalScrollBar()->maximum() == 0, whole);
        const int taller = size.height() - 531;
        const int growth = table->height() - designedTable.height();
        QVERIFY(growth >= 0 && growth <= taller / 2);
        QCOMPARE(table->y(), designedTable.y());
        QCOMPARE(form->ChartPages->y(), designedPages.y() + growth);
        QCOMPARE(form->ChartPages->geometry().bottom(), designedPages.bottom() + taller);
        QVERIFY(table->geometry().bottom() < form->ChartPages->y());
        // A new run of one ending gives the room back.
        if (!chain.isEmpty()) {
            window.PasteRows({{"0,5", "0,2", "0,3", "0"},
                              {"0,5", "0", "0,3", "0,2"},
                              {"1", "0", "0", "0"},
                              {"1", "0", "0", "0"}});
            window.PressSimulate();
            QVERIFY2(window.errors.empty(), window.LastError().c_str());
            QCOMPARE(table->RowCount(), 1);
            QCOMPARE(form->ChartPages->y(), designedPages.y());
        }
    }

    // After a long result has pushed the pages right, their tabs still show whole words, at
    // the first size and enlarged, in letters condensed no further than the panel's. At the
    // first size five tabs beside a result of 16 characters need 30 pixels more than the pages
    // keep: there every tab stays in sight, those that must shortened with «…», the whole
    // caption as their tooltip; with the exact pages hidden, the other three show whole.
    void theTabsKeepWholeCaptionsBesideALongResult_data() {
        QTest::addColumn<QString>("count");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("whole");
        QTest::newRow("a short result, first size") << "100" << QSize(677, 531) << true;
        QTest::newRow("16 characters, first size") << "3" << QSize(677, 531) << false;
        QTest::newRow("16 characters, 1280x800") << "3" << QSize(1280, 800) << true;
        QTest::newRow("16 characters, no exact page") << "7" << QSize(677, 531) << true;
    }

    void theTabsKeepWholeCaptionsBesideALongResult() {
        QFETCH(QString, count);
        QFETCH(QSize, size);
        QFETCH(bool, whole);
        WindowFixture window;
        TForm1* form = window.form.get();
        window.Enter(form->Edit2, count);
        window.PressSimulate();
        if (QString(QTest::currentDataTag()).contains("no exact"))
            QTest::mouseClick(form->ShowExactCheck, Qt::LeftButton);
        form->resize(size);
        Settle();
        QTabBar* tabs = form->ChartPages->tabBar();
        if (whole) {
            QVERIFY2(tabs->sizeHint().width() <= form->ChartPages->width(),
                     qPrintable(QString("%1 > %2")
                                    .arg(tabs->sizeHint().width())
                                    .arg(form->ChartPages->width())));
        }
        for (int tab = 0; tab < tabs->count(); ++tab) {
            const QString caption = tabs->tabText(tab);
            const QRect place = tabs->tabRect(tab);
            QVERIFY2(place.right() < form->ChartPages->width(), qPrintable(caption));
            if (whole || place.width() >= QFontMetrics(tabs->font()).horizontalAdvance(caption))
                QVERIFY2(place.width() >= QFontMetrics(tabs->font()).horizontalAdvance(caption),
                         qPrintable(caption));
            else
                QCOMPARE(tabs->tabToolTip(tab), caption);
        }
        const int stretch = tabs->font().stretch();
        QVERIFY2(stretch == QFont::AnyStretch || stretch >= 80,
                 qPrintable(QString::number(stretch)));
        QVERIFY(form->Label4->geometry().right() < form->ChartPages->x());
    }

    // The counts in the window's sentences grouped as Russian writes them; the fields of the
    // first design as that design writes them.
    void countsInSentencesAreGrouped() {
        WindowFixture window;
        TForm1* form = window.form.get();
        window.Enter(form->Edit2, "20000");
        window.PressSimulate();
        QVERIFY(window.errors.empty());
        QVERIFY2(form->SampleSpreadValue->Caption().rfind("в 20\u00A0000 опытах: ", 0) == 0,
                 form->SampleSpreadValue->Caption().c_str());
        QCOMPARE(form->Edit2->Text(), std::string("20000"));
        QVERIFY(form->Edit5->Text().find("\u00A0") == std::string::npos);
        QCOMPARE(WalkEndWords(3, 676299427),
                 std::string("Опыт закончился в состоянии 4 за 676\u00A0299\u00A0427 переходов: "
                             "676\u00A0299\u00A0427 рублей"));
        QCOMPARE(WalkOnWords(300000000), std::string("Опыт идёт к концу. Переходов: "
                                                     "300\u00A0000\u00A0000"));
        QCOMPARE(WalkPathWords({0, 1}, 12344), std::string("Путь: … и ещё 12\u00A0343 — 1 → 2"));
    }
};

int main(int argc, char** argv) {
    return RunWindowTests<PanelTest>(argc, argv);
}

#include "PanelTest.moc"
