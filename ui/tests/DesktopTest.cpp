// The window as a desktop shows it and as people reach it: its icon, its colours under a
// light and a dark theme, the keyboard, and what a screen reader says.
#include "WindowFixture.h"

#include "SavedPictures.h"
#include "TFileDialog.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtCharts/QAbstractAxis>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QValueAxis>

#include <cmath>
#include <initializer_list>
#include <string>

namespace {} // namespace

class DesktopTest : public QObject {
    Q_OBJECT

private slots:
    // Enlarged, the window gives the room to the panel and the charts; the first design's
    // controls keep their place and size, and shrinking it back restores the design.
    void theChartsTakeTheRoomOfAnEnlargedWindow() {
        WindowFixture window;
        TForm1* form = window.form.get();
        window.PressSimulate();
        const QList<QWidget*> fixed = {
            form->StringGrid1, form->Label1, form->Edit1,  form->Button1, form->Button2,
            form->Label2,      form->Label6, form->Edit2,  form->Label4,  form->Edit3,
            form->Label3,      form->Edit4,  form->Label5, form->Edit5,   form->ShowExactCheck};
        QList<QRect> before;
        for (QWidget* control : fixed)
            before << control->geometry();
        const QRect pages = form->ChartPages->geometry();
        const int chartWidth = form->DistributionChart->width();

        form->resize(1280, 800);
        QTRY_COMPARE(form->ChartPages->geometry(),
                     QRect(pages.topLeft(), pages.size() + QSize(1280 - 677, 800 - 531)));
        // The rows side by side in the panel's width, each column wider than the first size's.
        QCOMPARE(form->ResultsArea->width(), 164 + 1280 - 677);
        QVERIFY(form->ExactCaption->DesignedBounds().width() > 164);
        QCOMPARE(form->EndingsTable->width(), 164 + 1280 - 677);
        QVERIFY(form->DistributionChart->width() >= chartWidth + 1280 - 677 - 8);
        QVERIFY(form->DistributionChart->height() >= 180 + 800 - 531 - 8);
        for (int i = 0; i < fixed.size(); ++i)
            QCOMPARE(fixed[i]->geometry(), before[i]);

        form->resize(677, 531);
        QTRY_COMPARE(form->ChartPages->geometry(), pages);
        QCOMPARE(form->ResultsArea->width(), 164);
    }

    // The panel's captions and values read in one font: at the designed size condensed as far
    // as the longest of them needs, each within its box; with room, the form's own.
    void thePanelSpeaksInOneFont() {
        WindowFixture window;
        TForm1* form = window.form.get();
        window.PressSimulate();
        const std::initializer_list<TLabel*> panel = {
            form->ExactCaption,     form->ExactValue,    form->IntervalCaption,
            form->IntervalValue,    form->SpreadCaption, form->SampleSpreadValue,
            form->ExactSpreadValue, form->EndingsCaption};
        const auto expectOneFont = [&](bool condensed) {
            for (TLabel* label : panel) {
                QCOMPARE(label->font(), form->ExactCaption->font());
                QVERIFY2(QFontMetrics(label->font()).horizontalAdvance(label->text()) <=
                             label->DesignedBounds().width(),
                         qPrintable(label->text()));
            }
            QCOMPARE(form->ExactCaption->font().stretch() % 100 != 0, condensed);
        };
        // «95% доверительный интервал:» needs more than its 164 pixels in the form's font.
        expectOneFont(true);
        form->resize(1280, 800);
        QTRY_COMPARE(form->ResultsArea->width(), 164 + 1280 - 677);
        expectOneFont(false);
    }

    // The file dialogs open where the last file was chosen, also after the program restarts
    // (the desktop's settings keep it), and in the home folder when that folder is gone.
    void theFileDialogsRememberTheFolder() {
        QTemporaryDir folder;
        const std::string path = folder.filePath("матрица.csv").toStdString();
        SetFileChooser([&](TFileDialogKind) { return path; });
        WindowFixture window;
        QTest::keyClick(window.form.get(), Qt::Key_S, Qt::ControlModifier);
        SetFileChooser(nullptr);
        QVERIFY(window.errors.empty());
        QCOMPARE(QString::fromStdString(FileDialogFolder()), folder.path());
        folder.remove();
        QCOMPARE(QString::fromStdString(FileDialogFolder()), QDir::homePath());
    }

    // Qt's own dialogs and menus speak the desktop's language: Russian on a Russian desktop.
    void qtsOwnTextsAreInTheDesktopsLanguage() {
        const bool russian = QLocale().language() == QLocale::Russian;
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        const auto* buttons = dialog.findChild<QDialogButtonBox*>();
        QVERIFY(buttons != nullptr);
        QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text().remove('&'),
                 russian ? QString("Отмена") : QString("Cancel"));
        QLineEdit field;
        const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        QCOMPARE(menu->actions().front()->text().remove('&').split('\t').front(),
                 russian ? QString("Отменить действие") : QString("Undo"));
    }

    void theWindowShowsTheProgramsIcon() {
        WindowFixture window;
        const QIcon icon = window.form->windowIcon();
        QVERIFY(!icon.isNull());
        // Every size a desktop asks for, from the title bar to the task switcher.
        for (const int size : {16, 32, 48, 256})
            QVERIFY2(icon.availableSizes().contains(QSize(size, size)),
                     std::to_string(size).c_str());
    }

    void everyTextIsReadable_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light theme") << false;
        QTest::newRow("dark theme") << true;
    }

    void everyTextIsReadable() {
        QFETCH(bool, dark);
        const QPalette before = QApplication::palette();
        QApplication::setPalette(ThemePalette(dark));
        WindowFixture window;
        window.PressSimulate(); // so the chart has its axes and legend
        TForm1* form = window.form.get();
        const QColor face = form->palette().color(form->backgroundRole());
        QVERIFY(form->autoFillBackground());
        const auto expectReadable = [](const char* what, const QColor& text, const QColor& behind) {
            const double ratio = ContrastRatio(text, behind);
            QVERIFY2(ratio >= 4.5,
                     (std::string(what) + ": " + std::to_string(ratio) + " for " +
                      text.name().toStdString() + " on " + behind.name().toStdString())
                         .c_str());
        };
        for (TLabel* label :
             {form->Label1, form->Label2, form->Label3, form->Label4, form->Label5, form->Label6,
              form->ExactCaption, form->ExactValue, form->IntervalCaption, form->IntervalValue,
              form->SpreadCaption, form->SampleSpreadValue, form->ExactSpreadValue,
              form->EndingsCaption, form->CoarseNote})
            expectReadable(label->Caption().c_str(), label->palette().color(QPalette::WindowText),
                           face);
        expectReadable("check box", form->ShowExactCheck->palette().color(QPalette::WindowText),
                       face);
        for (TEdit* edit : {form->Edit1, form->Edit2, form->Edit3, form->Edit4, form->Edit5})
            expectReadable(edit->Text().c_str(), edit->palette().color(QPalette::Text),
                           edit->palette().color(QPalette::Base));
        for (TButton* button : {form->Button1, form->Button2})
            expectReadable(button->Caption().c_str(), button->palette().color(QPalette::ButtonText),
                           button->palette().color(QPalette::Button));
        const QPalette grid = form->StringGrid1->palette();
        expectReadable("grid", grid.color(QPalette::Text), grid.color(QPalette::Base));

        expectReadable("chart tabs",
                       form->ChartPages->tabBar()->palette().color(QPalette::WindowText), face);
        for (TChart* shown : {form->DistributionChart, form->ConvergenceChart}) {
            QChart* chart = shown->chart();
            const QColor plot = chart->backgroundBrush().color();
            expectReadable("chart title", chart->titleBrush().color(), plot);
            expectReadable("legend", chart->legend()->labelColor(), plot);
            QCOMPARE(chart->axes().size(), 2);
            // No light outline around the bars or the band on a dark plot: their own colour,
            // darker.
            for (QAbstractSeries* series : chart->series())
                if (auto* area = qobject_cast<QAreaSeries*>(series))
                    QVERIFY2(area->pen().color().lightness() < area->brush().color().lightness(),
                             qPrintable(area->name() + " " + area->pen().color().name()));
            for (QAbstractAxis* axis : chart->axes()) {
                expectReadable("axis labels", axis->labelsBrush().color(), plot);
                expectReadable("axis title", axis->titleBrush().color(), plot);
            }
        }
        QApplication::setPalette(before);
    }

    void aChartOpensInAWindowOfItsOwnAndSavesAsPngOrSvg_data() {
        QTest::addColumn<bool>("convergence");
        QTest::addColumn<QString>("title");
        QTest::newRow("distribution") << false << "Распределение числа шагов";
        QTest::newRow("convergence") << true << "Среднее после k опытов";
    }

    void aChartOpensInAWindowOfItsOwnAndSavesAsPngOrSvg() {
        QFETCH(bool, convergence);
        QFETCH(QString, title);
        QTemporaryDir folder;
        WindowFixture window;
        window.PressSimulate();
        TChart* chart =
            convergence ? window.form->ConvergenceChart : window.form->DistributionChart;
        window.form->ChartPages->setCurrentWidget(chart);
        QStringList commands;
        for (QAction* action : chart->actions())
            commands << action->text();
        QCOMPARE(commands,
                 QStringList(
                     {"Открыть в отдельном окне", "Сохранить как PNG…", "Сохранить как SVG…",
                      convergence ? "Сохранить данные сходимости…" : "Сохранить данные опытов…"}));

        QTest::mouseDClick(chart->viewport(), Qt::LeftButton);
        QWidget* enlarged = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != window.form.get() && top->isVisible() && dynamic_cast<TChart*>(top))
                enlarged = top;
        QVERIFY(enlarged != nullptr);
        auto* copy = static_cast<TChart*>(enlarged);
        QCOMPARE(copy->SeriesCount(), chart->SeriesCount());
        QCOMPARE(copy->windowTitle(), title);
        QCOMPARE(copy->chart()->title(), title);
        // The same series, axes and scale.
        for (qsizetype i = 0; i < chart->chart()->series().size(); ++i)
            QCOMPARE(copy->chart()->series()[i]->type(), chart->chart()->series()[i]->type());
        const auto labels = [](TChart* shown) {
            return static_cast<QCategoryAxis*>(shown->chart()->axes(Qt::Horizontal).front())
                ->categoriesLabels();
        };
        QCOMPARE(labels(copy), labels(chart));
        QVERIFY(copy->width() > chart->width());
        copy->resize(1000, 700); // resizable
        QCOMPARE(copy->size(), QSize(1000, 700));
        QVERIFY(!copy->testAttribute(Qt::WA_QuitOnClose)); // never keeps the program running
        copy->close();

        // The command decides the format, and adds its ending where the name lacks it: a
        // PNG named "x.svg" is x.svg.png, an SVG named "график" is график.svg.
        const QString png = folder.filePath("x.svg");
        const QString svg = folder.filePath("график");
        SaveByMenu(chart, png, svg);
        QVERIFY(window.errors.empty());
        QVERIFY(!QFile::exists(png) && !QFile::exists(svg));
        // Drawn for a report: 1600 pixels wide, with the title the small chart leaves out.
        const QImage picture(png + ".png", "PNG");
        QCOMPARE(picture.size(), QSize(1600, 1000));
        QCOMPARE(picture.pixelColor(2, 2), QColor(Qt::white)); // for a page, in either theme
        QCOMPARE(chart->chart()->title(), QString());
        const std::string text = FileText(svg + ".svg");
        QVERIFY(text.starts_with("<?xml") && text.find("<svg") != std::string::npos);
        QVERIFY(text.find(title.toStdString()) != std::string::npos);
        QVERIFY(text.find(">" + title.toStdString() + "<") != std::string::npos); // drawn too
        // Every text in a family a viewer knows by its name, so that it spaces the words as
        // drawn: Qt's default "Sans Serif" would be a serif font there.
        QCOMPARE(TextFamilies(text), QStringList{"sans-serif"});

        // A name that cannot be written is named in the box as every outside text is: an
        // escape sequence in it shown, not sent.
        const QString hostile = folder.filePath("нет\x1b[2J/график");
        SaveByMenu(chart, hostile, hostile + "-svg");
        QCOMPARE(window.errors.size(), size_t{2});
        QCOMPARE(QString::fromStdString(window.errors.front().text),
                 "Не удалось записать файл «" + folder.filePath("нет\\x1B[2J/график.png") + "».");
    }

    // The enlarged copy shows what the window's chart shows: the next run's lengths, and the
    // exact line hidden with the box.
    void theEnlargedCopyFollowsTheWindowsChart() {
        WindowFixture window;
        TChart* chart = window.form->DistributionChart;
        window.PressSimulate();
        auto* copy = static_cast<TChart*>(chart->ShowEnlarged());
        const auto heights = [](TChart* shown) {
            return static_cast<QAreaSeries*>(shown->chart()->series().front())
                ->upperSeries()
                ->points();
        };
        const QList<QPointF> first = heights(copy);
        window.PressSimulate();
        QVERIFY(heights(copy) != first);
        QCOMPARE(heights(copy), heights(chart));
        QVERIFY(copy->SeriesVisible("точно"));
        QTest::mouseClick(window.form->ShowExactCheck, Qt::LeftButton);
        QVERIFY(!copy->SeriesVisible("точно"));
        copy->close();
    }

    // A run long enough for the progress dialog holds the window's controls, the charts
    // among them; afterwards the chart is drawn in the colours it had, not greyed.
    void aChartIsNotGreyedAfterALongRun() {
        WindowFixture window;
        TChart* chart = window.form->DistributionChart;
        window.PressSimulate();
        const QColor plot = chart->chart()->backgroundBrush().color();
        const QColor title = chart->chart()->titleBrush().color();
        window.Enter(window.form->Edit2, "30000000");
        window.PressSimulate();
        QVERIFY(window.errors.empty());
        QVERIFY(chart->isEnabled());
        QCOMPARE(chart->chart()->backgroundBrush().color(), plot);
        QCOMPARE(chart->chart()->titleBrush().color(), title);
    }

    // The 95% band of the first experiments reaches far beyond the axis: it is cut to the
    // axis's range in the chart's own points, so a saved SVG, which Qt cannot clip, stays
    // inside the plot as the screen does.
    void theBandStaysWithinTheAxisInEveryPicture() {
        WindowFixture window;
        window.PressSimulate();
        QChart* chart = window.form->ConvergenceChart->chart();
        const auto* axis = static_cast<QValueAxis*>(chart->axes(Qt::Vertical).front());
        bool band = false;
        for (QAbstractSeries* series : chart->series()) {
            auto* area = qobject_cast<QAreaSeries*>(series);
            if (area == nullptr)
                continue;
            band = true;
            for (QXYSeries* line : {area->upperSeries(), area->lowerSeries()})
                for (const QPointF& point : line->points())
                    QVERIFY2(point.y() >= axis->min() && point.y() <= axis->max(),
                             qPrintable(QString::number(point.y())));
        }
        QVERIFY(band);
    }

    void enterPressesAFocusedButtonAsSpaceDoes() {
        WindowFixture window;
        TButton* simulate = window.form->Button1;
        simulate->setFocus(Qt::TabFocusReason);
        QTest::keyClick(simulate, Qt::Key_Return);
        QCOMPARE(window.Result(), WindowFixture::Local("33,71"));
        QTest::keyClick(simulate, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(window.Result(), WindowFixture::Local("36,49"));
        QTest::keyClick(simulate, Qt::Key_Space);
        QCOMPARE(window.Result(), WindowFixture::Local("43,5"));
        // Enter with Ctrl or Alt is another command, not a press.
        QTest::keyClick(simulate, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(window.Result(), WindowFixture::Local("43,5"));

        TButton* exit = window.form->Button2;
        exit->setFocus(Qt::TabFocusReason);
        QTest::keyClick(exit, Qt::Key_Return);
        QVERIFY(!window.form->isVisible());
    }

    void aScreenReaderNamesEveryFieldByItsLabel() {
        WindowFixture window;
        TForm1* form = window.form.get();
        const std::pair<TEdit*, const char*> fields[] = {
            {form->Edit1, "Введите размерность матрицы до десяти (целое чило)"},
            {form->Edit2, "Введите количество экспериментов"},
            {form->Edit3, "Количество потерянных игрушек"},
            {form->Edit4, "Количество выданных игрушек"},
            {form->Edit5, "Средняя сумма потраченных денег"},
        };
        for (const auto& [field, name] : fields)
            QCOMPARE(AccessibleText(field, QAccessible::Name), QString(name));
        // The result's whole value with its unit, whatever of it the field shows.
        QCOMPARE(AccessibleText(form->Edit5, QAccessible::Description), QString("Edit5 рублей"));
        QCOMPARE(AccessibleText(form->Button1, QAccessible::Name), QString("Смоделировать"));
    }

    void aScreenReaderAnnouncesEachCellByRowAndColumn() {
        WindowFixture window;
        TStringGrid* grid = window.form->StringGrid1;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(grid);
        QVERIFY(accessible != nullptr && accessible->tableInterface() != nullptr);
        QVERIFY(!accessible->text(QAccessible::Name).isEmpty());
        QAccessibleInterface* cell = accessible->tableInterface()->cellAt(1, 2);
        QVERIFY(cell != nullptr && cell->tableCellInterface() != nullptr);
        QCOMPARE(cell->tableCellInterface()->rowIndex(), 1);
        QCOMPARE(cell->tableCellInterface()->columnIndex(), 2);
        QCOMPARE(cell->text(QAccessible::Name).toStdString(),
                 WindowFixture::Local("Строка 2, столбец 3: 0,3"));
        window.Enter(window.form->Edit1, "5");
        QCOMPARE(accessible->tableInterface()->cellAt(4, 0)->text(QAccessible::Name),
                 QString("Строка 5, столбец 1: пусто"));
    }

    void aScreenReaderReadsThePanelsValuesAndTheCharts() {
        WindowFixture window;
        TForm1* form = window.form.get();
        // An empty value is heard as empty, not as its caption once more.
        QCOMPARE(AccessibleText(form->ExactValue, QAccessible::Name),
                 QString("Точное среднее число шагов: пусто"));
        window.PressSimulate();
        QCOMPARE(AccessibleText(form->ExactValue, QAccessible::Name),
                 QString("Точное среднее число шагов: 39"));
        QCOMPARE(AccessibleText(form->IntervalValue, QAccessible::Name).toStdString(),
                 WindowFixture::Local("95% доверительный интервал: от 27,9 до 39,5"));
        QCOMPARE(AccessibleText(form->ExactSpreadValue, QAccessible::Name).toStdString(),
                 WindowFixture::Local("Стандартное отклонение: точно: 37,88"));
        QCOMPARE(AccessibleText(form->DistributionChart, QAccessible::Name),
                 QString("Распределение числа шагов"));
        QCOMPARE(AccessibleText(form->ConvergenceChart, QAccessible::Name),
                 QString("Среднее после k опытов"));
        QCOMPARE(AccessibleText(form->ChartPages, QAccessible::Name),
                 QString("Графики: Распределение"));
        form->ChartPages->setCurrentWidget(form->ConvergenceChart);
        QCOMPARE(AccessibleText(form->ChartPages, QAccessible::Name),
                 QString("Графики: Сходимость"));
        // Each chart's description ends with its axes' ranges, in the separator in use.
        const QString axes = AccessibleText(form->DistributionChart, QAccessible::Description);
        QVERIFY2(axes.contains("По горизонтали шагов от 0 до ") &&
                     axes.contains(", по вертикали доля от 0 до "),
                 qPrintable(axes));
        QVERIFY2(AccessibleText(form->ConvergenceChart, QAccessible::Description)
                     .contains("По горизонтали опытов, k от 1 до 100, по вертикали шагов от "),
                 qPrintable(AccessibleText(form->ConvergenceChart, QAccessible::Description)));
        for (QWidget* panel : std::initializer_list<QWidget*>{
                 form->ExactValue, form->IntervalValue, form->SampleSpreadValue,
                 form->ExactSpreadValue, form->EndingsTable, form->StatesTable,
                 form->DistributionChart, form->ConvergenceChart})
            QVERIFY(!AccessibleText(panel, QAccessible::Description).isEmpty());
    }

    // Both tables are read as tables: each cell under its column's heading, and reached by
    // Tab once they hold rows, the endings after the box and the states after the pages' tabs.
    void aScreenReaderReadsTheTablesAsTablesAndTabReachesThem() {
        WindowFixture window;
        TForm1* form = window.form.get();
        window.PressSimulate();
        QCOMPARE(AccessibleText(form->EndingsTable, QAccessible::Name),
                 QString("Где закончились опыты:"));
        const auto expectCells = [](TListView* table, int row,
                                    const std::vector<std::pair<QString, std::string>>& cells) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(table);
            QVERIFY(accessible != nullptr && accessible->role() == QAccessible::Table);
            QAccessibleTableInterface* grid = accessible->tableInterface();
            QVERIFY(grid != nullptr);
            QCOMPARE(grid->columnCount(), static_cast<int>(cells.size()));
            for (int column = 0; column < static_cast<int>(cells.size()); ++column) {
                QAccessibleInterface* cell = grid->cellAt(row, column);
                QVERIFY(cell != nullptr && cell->tableCellInterface() != nullptr);
                // Qt makes the heading cells' interfaces for the caller, who hands them back
                // through the registry to be deleted.
                QStringList headings;
                for (QAccessibleInterface* header :
                     cell->tableCellInterface()->columnHeaderCells()) {
                    headings << header->text(QAccessible::Name);
                    QAccessible::deleteAccessibleInterface(
                        QAccessible::registerAccessibleInterface(header));
                }
                QCOMPARE(headings, QStringList{cells[column].first});
                QCOMPARE(cell->text(QAccessible::Name).toStdString(), cells[column].second);
            }
        };
        expectCells(form->EndingsTable, 0,
                    {{"Строка", "4"},
                     {"Доля", WindowFixture::Local("1,00")},
                     {"Точно", WindowFixture::Local("1,0000")}});
        expectCells(form->StatesTable, 1,
                    {{"Строка", "2"},
                     {"Посещений", "5"},
                     {"Шагов до конца", WindowFixture::Local("32,5")}});

        form->ShowExactCheck->setFocus(Qt::TabFocusReason);
        form->ChartPages->setCurrentWidget(form->StatesTable);
        for (QWidget* expected : std::initializer_list<QWidget*>{
                 form->SaveReportButton, form->ResultsArea, form->EndingsTable,
                 form->ChartPages->tabBar(), form->StatesTable, form->StringGrid1}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), expected);
        }
    }

    // Every chart and the graph are reached by Tab after the tabs, the first design's stops
    // keeping their order before them, and show that they have the focus; Enter enlarges it
    // and Escape closes the enlarged copy; the Menu key and Shift+F10 open its menu, and
    // Shift+F10 the grid's too.
    void theKeyboardReachesEveryChart() {
        WindowFixture window;
        TForm1* form = window.form.get();
        window.PressSimulate();
        const std::pair<TPicture*, const char*> pictures[] = {
            {form->DistributionChart, "Распределение числа шагов"},
            {form->ConvergenceChart, "Среднее после k опытов"},
            {form->ChainGraph, "Граф цепи"}};
        for (const auto& [picture, title] : pictures) {
            ShowPageOf(form->ChartPages, picture);
            form->ShowExactCheck->setFocus(Qt::TabFocusReason);
            // Framed in the highlight colour while it has the focus, and only then.
            const auto framed = [picture] {
                return picture->grab().toImage().pixelColor(0, picture->height() / 2) ==
                       picture->palette().color(QPalette::Highlight);
            };
            // The report's button under the box first; the graph's page goes on to «Опыт по
            // шагам» and «После k шагов» before the focus wraps to the grid.
            std::vector<QWidget*> chain = {form->SaveReportButton, form->ResultsArea,
                                           form->EndingsTable, form->ChartPages->tabBar(), picture};
            if (picture == form->ChainGraph)
                chain.insert(chain.end(), {form->WalkButton, form->ChancesButton});
            chain.push_back(form->StringGrid1);
            for (QWidget* expected : chain) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QCOMPARE(QApplication::focusWidget(), expected);
                QCOMPARE(framed(), expected == picture);
            }
            picture->setFocus(Qt::TabFocusReason);
            QTest::keyClick(picture, Qt::Key_Return);
            QWidget* enlarged = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top != form && top->isVisible() && dynamic_cast<TPicture*>(top) != nullptr)
                    enlarged = top;
            QVERIFY(enlarged != nullptr);
            QCOMPARE(enlarged->windowTitle(), QString::fromUtf8(title));
            // Saving, and a chart's data; it is enlarged already.
            QCOMPARE(enlarged->actions().size(), picture == form->ChainGraph ? 2 : 3);
            QTest::keyClick(enlarged, Qt::Key_Escape);
            QVERIFY(!enlarged->isVisible());
            QVERIFY(QTest::qWaitForWindowActive(form));
        }
        const auto menuOpenedBy = [](QWidget* control, Qt::Key key, Qt::KeyboardModifiers keys) {
            control->window()->activateWindow(); // again, after the last menu
            if (!QTest::qWaitForWindowActive(control->window()))
                return QStringList{"the window did not become active"};
            control->setFocus(Qt::TabFocusReason);
            QStringList items;
            QTimer::singleShot(0, [&items] {
                if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                    for (QAction* action : menu->actions())
                        items << action->text();
                    menu->close();
                }
            });
            QTest::keyClick(control, key, keys);
            return items;
        };
        const QStringList chartMenu = {"Открыть в отдельном окне", "Сохранить как PNG…",
                                       "Сохранить как SVG…"};
        const QStringList convergenceMenu = chartMenu + QStringList{"Сохранить данные сходимости…"};
        form->ChartPages->setCurrentWidget(form->ConvergenceChart);
        QCOMPARE(menuOpenedBy(form->ConvergenceChart, Qt::Key_Menu, Qt::NoModifier),
                 convergenceMenu);
        QCOMPARE(menuOpenedBy(form->ConvergenceChart, Qt::Key_F10, Qt::ShiftModifier),
                 convergenceMenu);
        ShowPageOf(form->ChartPages, form->ChainGraph);
        QCOMPARE(menuOpenedBy(form->ChainGraph, Qt::Key_F10, Qt::ShiftModifier), chartMenu);
        // Open, save and the variants, undo and redo, copy, paste and delete, the user's guide, a
        // line between the groups.
        QCOMPARE(menuOpenedBy(form->StringGrid1, Qt::Key_F10, Qt::ShiftModifier),
                 QStringList({"Открыть матрицу…", "Сохранить матрицу…", "Варианты для группы…", "",
                              "Отменить", "Вернуть", "", "Копировать", "Вставить", "Удалить", "",
                              "Справка"}));
    }
};

int main(int argc, char** argv) {
    return RunWindowTests<DesktopTest>(argc, argv);
}

#include "DesktopTest.moc"
