#include "WindowFixture.h"

#include "DecimalSeparator.h"
#include "Experiments.h"
#include "FloatToStr.h"
#include "Random.h"
#include "RussianWords.h"
#include "TFileDialog.h"
#include "TextbookChains.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGraphicsTextItem>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabBar>
#include <QTextDocument>
#include <QTimer>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <qpa/qwindowsysteminterface.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

// Counts the progress dialogs shown while it lives.
class ProgressDialogCounter : public QObject {
public:
    ProgressDialogCounter() { qApp->installEventFilter(this); }
    ~ProgressDialogCounter() override { qApp->removeEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && qobject_cast<QProgressDialog*>(watched) != nullptr)
            ++shown;
        return false;
    }
};

// After a run that failed or was cancelled right after start: the result field as it was,
// no draw made, and the next run of 100 gives the first mean.
void ExpectNothingChanged(WindowFixture& window) {
    QCOMPARE(window.Result(), std::string("Edit5"));
    QCOMPARE(GeneratorSeed, 0u);
    window.Enter(window.form->Edit2, "100");
    window.PressSimulate();
    QCOMPARE(window.Result(), WindowFixture::Local("33,71"));
}

// Presses the simulate button and, the first time the progress dialog is seen, does what a
// person would do then; returns once the run has ended.
void PressSimulateAndThen(WindowFixture& window,
                          const std::function<void(QProgressDialog*)>& onDialog) {
    WhenProgressShows([&window] { window.PressSimulate(); }, onDialog);
}

struct CancelledRun {
    bool dialogSeen = false;
    int shareShown = -1;    // of the dialog's 1000 steps
    bool inputHeld = false; // no control of the window took input under the dialog
};

// Presses the simulate button and, as soon as the progress dialog shows, presses its Cancel
// button as a person would.
CancelledRun PressSimulateAndCancel(WindowFixture& window) {
    CancelledRun run;
    PressSimulateAndThen(window, [&](QProgressDialog* dialog) {
        run.dialogSeen = true;
        run.shareShown = dialog->value();
        const TForm1* form = window.form.get();
        run.inputHeld = true;
        for (const QWidget* control : std::initializer_list<const QWidget*>{
                 form->StringGrid1, form->Edit1, form->Button1, form->Button2, form->Edit2,
                 form->Edit3, form->Edit4, form->Edit5})
            run.inputHeld = run.inputHeld && !control->isEnabled();
        PressCancel(dialog);
    });
    return run;
}

// Claims Ctrl+E for the widget it watches, as a line editor on an X11 desktop does (to the end
// of the line): the offscreen platform's editors have no such binding.
class ClaimsCtrlE : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride ||
            static_cast<QKeyEvent*>(event)->keyCombination() !=
                QKeyCombination(Qt::ControlModifier, Qt::Key_E))
            return false;
        event->accept();
        return true;
    }
};

// A table's texts, row by row.
std::vector<std::vector<std::string>> Rows(const TListView* table) {
    std::vector<std::vector<std::string>> rows(static_cast<size_t>(table->RowCount()));
    for (int row = 0; row < table->RowCount(); ++row)
        for (int column = 0; column < table->columnCount(); ++column)
            rows[static_cast<size_t>(row)].push_back(table->Cell(column, row));
    return rows;
}

} // namespace

class CommandsTest : public QObject {
    Q_OBJECT

private slots:
    void separatorComesFromTheUsersLocale() {
        // CTest runs this program once under a comma locale and once under a period one.
        const char* expected = std::getenv("MARKOV_EXPECTED_SEPARATOR");
        QVERIFY(expected != nullptr);
        QCOMPARE(EncodeUtf8(DecimalSeparator()), std::string(expected));
    }

    void separatorIsReadAgainWhenTheSystemAnnouncesAChange() {
        const char* before = std::getenv("LC_ALL");
        QVERIFY(before != nullptr);
        const std::string saved = before;
        const bool comma = DecimalSeparator() == U',';
        setenv("LC_ALL", comma ? "en_US.UTF-8" : "ru_RU.UTF-8", 1);
        QEvent change(QEvent::LocaleChange);
        QCoreApplication::sendEvent(qApp, &change);
        QCOMPARE(DecimalSeparator(), comma ? U'.' : U',');
        setenv("LC_ALL", saved.c_str(), 1);
        QCoreApplication::sendEvent(qApp, &change);
        QCOMPARE(DecimalSeparator(), comma ? U',' : U'.');
    }

    void startingAppliesTheSizeInTheField() {
        WindowFixture window;
        QCOMPARE(MatrixSize, 4);
        QVERIFY(window.errors.empty());
    }

    void threePressesShowTheKnownMeans() {
        WindowFixture window;
        for (const char* mean : {"33,71", "36,49", "43,5"}) {
            window.PressSimulate();
            QCOMPARE(window.Result(), WindowFixture::Local(mean));
        }
        QVERIFY(window.errors.empty());
        QVERIFY(TransitionMatrix.empty()); // released after every successful run
    }

    void singleExperimentsShowTheirTransitions() {
        WindowFixture window;
        window.Enter(window.form->Edit2, "1");
        for (const char* steps : {"22", "35", "10", "13", "10"}) {
            window.PressSimulate();
            QCOMPARE(window.Result(), std::string(steps));
        }
    }

    void aLargerSizeAddsEmptyCellsThatCannotBeRead() {
        WindowFixture window;
        window.Enter(window.form->Edit1, "5");
        TStringGrid* grid = window.form->StringGrid1;
        QCOMPARE(MatrixSize, 5);
        QCOMPARE(grid->ColCount(), 5);
        QCOMPARE(grid->RowCount(), 5);
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(grid->Cell(4, i), std::string());
            QCOMPARE(grid->Cell(i, 4), std::string());
        }
        window.PressSimulate();
        // The first cell read row by row: row 1, column 5, where the message starts with two
        // quotes.
        QCOMPARE(window.LastError(), std::string("'' is not a valid floating point value.\n"
                                                 "Ячейка: строка 1, столбец 5."));
        QCOMPARE(window.Result(), std::string("Edit5"));
        QCOMPARE(TransitionMatrix.size(), size_t{5}); // stays allocated after a failed read
    }

    void aSmallerSizeHidesCellsAndTheEngineRefusesTheCutRows() {
        WindowFixture window;
        TStringGrid* grid = window.form->StringGrid1;
        window.Enter(window.form->Edit1, "3");
        QCOMPARE(grid->ColCount(), 3);
        QCOMPARE(grid->RowCount(), 3);
        window.PressSimulate();
        QCOMPARE(window.LastError(),
                 WindowFixture::Local(
                     "Сумма вероятностей в строке 2 равна 0,8, а должна быть равна 1."));
        QCOMPARE(window.Result(), std::string("Edit5"));
        window.Enter(window.form->Edit1, "4");
        QCOMPARE(grid->Cell(3, 1), WindowFixture::Local("0,2"));
        QCOMPARE(grid->Cell(0, 3), std::string("1"));
        // The refusal drew nothing: the first run still gives the first mean.
        window.PressSimulate();
        QCOMPARE(window.Result(), WindowFixture::Local("33,71"));
    }

    void sizesBelowOneLeaveOneCell() {
        WindowFixture window;
        TStringGrid* grid = window.form->StringGrid1;
        window.Enter(window.form->Edit1, "0");
        QCOMPARE(MatrixSize, 0);
        QCOMPARE(grid->ColCount(), 1);
        QCOMPARE(grid->RowCount(), 1);
        window.PressSimulate();
        QCOMPARE(window.LastError(),
                 std::string("Матрица пуста: нет состояния, с которого начинается эксперимент."));

        window.Enter(window.form->Edit1, "-3");
        QCOMPARE(MatrixSize, -3);
        QCOMPARE(grid->ColCount(), 1);
        QCOMPARE(grid->RowCount(), 1);
        TransitionMatrix = {{1.0}};
        window.PressSimulate();
        QCOMPARE(window.LastError(), std::string("Range check error."));
        QCOMPARE(TransitionMatrix.size(), size_t{1}); // not touched
        QCOMPARE(window.Result(), std::string("Edit5"));
        // The experiment count is read first.
        window.Enter(window.form->Edit2, "x");
        window.PressSimulate();
        QCOMPARE(window.LastError(), std::string("''x'' is not a valid integer value."));
    }

    void aNonIntegerSizeIsReportedEachTimeEitherFieldIsLeft() {
        WindowFixture window;
        window.Enter(window.form->Edit1, "abc");
        QCOMPARE(window.errors.size(), size_t{1});
        QCOMPARE(window.LastError(), std::string("''abc'' is not a valid integer value."));
        QCOMPARE(MatrixSize, 4);
        QCOMPARE(window.form->StringGrid1->ColCount(), 4);
        window.form->Edit2->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(window.form->Edit2, Qt::Key_Tab);
        QCOMPARE(window.errors.size(), size_t{2});
        QCOMPARE(window.LastError(), std::string("''abc'' is not a valid integer value."));
        // Leaving a field that runs no command reports nothing.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(window.errors.size(), size_t{2});
    }

    void aSizeTooLargeForTheWindowIsRefused() {
        WindowFixture window;
        for (const char* size : {"201", "2147483647", "$7FFFFFFF"}) {
            window.Enter(window.form->Edit1, size);
            QVERIFY2(window.LastError().rfind("Размерность матрицы ", 0) == 0,
                     window.LastError().c_str());
            QVERIFY(window.LastError().find("можно не больше 200.") != std::string::npos);
            QCOMPARE(MatrixSize, 4);
            QCOMPARE(window.form->StringGrid1->RowCount(), 4);
        }
        window.Enter(window.form->Edit1, "200");
        QCOMPARE(MatrixSize, 200);
        QCOMPARE(window.form->StringGrid1->ColCount(), 200);
    }

    void sizeTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("size"); // -1: refused
        QTest::newRow("spaces before") << "   4" << 4;
        QTest::newRow("space after") << "4 " << -1;
        QTest::newRow("dollar hexadecimal") << "$A" << 10;
        QTest::newRow("0x hexadecimal") << "0x6" << 6;
        QTest::newRow("plus sign") << "+3" << 3;
        QTest::newRow("decimal point") << "4.0" << -1;
        QTest::newRow("empty") << "" << -1;
    }

    void sizeTexts() {
        QFETCH(QString, text);
        QFETCH(int, size);
        WindowFixture window;
        window.Enter(window.form->Edit1, text);
        if (size < 0) {
            QCOMPARE(window.LastError(),
                     "''" + text.toStdString() + "'' is not a valid integer value.");
            QCOMPARE(MatrixSize, 4);
        } else {
            QVERIFY(window.errors.empty());
            QCOMPARE(MatrixSize, size);
            QCOMPARE(window.form->StringGrid1->RowCount(), size);
        }
    }

    void zeroExperimentsChangeNothing() {
        WindowFixture window;
        window.Enter(window.form->Edit2, "0");
        window.PressSimulate();
        QCOMPARE(window.LastError(), std::string("Invalid floating point operation."));
        ExpectNothingChanged(window);
    }

    // A negative count, however written, is refused by the text typed: no mean of 0 for a
    // run that made no experiment.
    void negativeExperimentsAreRefused_data() {
        QTest::addColumn<QString>("count");
        QTest::newRow("decimal") << "-5";
        QTest::newRow("hexadecimal") << "-$A";
        QTest::newRow("the lowest") << "-2147483648";
        QTest::newRow("a pattern past 2^31") << "$FFFFFFFF";
    }
    void negativeExperimentsAreRefused() {
        QFETCH(QString, count);
        WindowFixture window;
        window.Enter(window.form->Edit2, count);
        window.PressSimulate();
        QCOMPARE(window.LastError(), "Количество экспериментов «" + count.toStdString() +
                                         "» — не целое число от 1 до 2147483647.");
        ExpectNothingChanged(window);
    }

    // Every experiment from an absorbing first state is one transition into itself: the
    // exact mean is 1 and no state is transient, and the empty table says so.
    void anAbsorbingFirstStateSaysWhyNoStateIsTransient_data() {
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("one state") << QStringList{"1"};
        QTest::newRow("kept by its own entry") << QStringList{"1;0;0", "0;0;1", "0;0;1"};
    }
    void anAbsorbingFirstStateSaysWhyNoStateIsTransient() {
        QFETCH(QStringList, rows);
        WindowFixture window;
        TForm1* form = window.form.get();
        QCOMPARE(form->StatesTable->EmptyText(),
                 std::string("Таблица заполнится после моделирования"));
        window.Enter(form->Edit1, QString::number(rows.size()));
        for (int row = 0; row < rows.size(); ++row)
            for (int column = 0; column < rows.size(); ++column)
                form->StringGrid1->SetCell(column, row, rows[row].split(';')[column].toStdString());
        window.PressSimulate();
        QVERIFY(window.errors.empty());
        QCOMPARE(window.Result(), std::string("1"));
        QCOMPARE(form->ExactValue->Caption(), std::string("1"));
        QCOMPARE(form->StatesTable->RowCount(), 0);
        const std::string why = "Первое состояние поглощающее: каждый опыт — один переход, из "
                                "него в него же, и невозвратных состояний нет";
        QCOMPARE(form->StatesTable->EmptyText(), why);
        QVERIFY(form->StatesTable->accessibleDescription().endsWith(QString::fromStdString(why)));
        // A chain with transient states fills the table and says nothing across it.
        window.Enter(form->Edit1, "4");
        window.form->FormCreate(form);
        window.PressSimulate();
        QCOMPARE(form->StatesTable->RowCount(), 3);
        QCOMPARE(form->StatesTable->EmptyText(), std::string());
    }

    // The panel, the tables and the charts belong to the matrix last run: once the grid or
    // the size says otherwise, they are marked as the previous matrix's, until the grid
    // says the same again or the next run.
    void resultsOfAnEarlierMatrixAreMarked() {
        WindowFixture window;
        TForm1* form = window.form.get();
        const auto marked = [form] {
            QTest::qWait(0);
            const bool shown = form->StaleNote->isVisibleTo(form);
            // The mark shows where the values are dimmed, and nowhere else.
            for (TLabel* value : {form->ExactValue, form->IntervalValue, form->ExactCaption})
                if (value->isEnabled() == shown)
                    return std::string("dimmed apart from the note");
            if (shown != form->ChartPages->accessibleName().contains("прежней"))
                return std::string("the pages named apart from the note");
            if (shown != form->EndingsTable->Faded() || shown != form->ChainGraph->Faded() ||
                shown != form->DistributionChart->Faded())
                return std::string("faded apart from the note");
            return std::string(shown ? "marked" : "current");
        };
        QCOMPARE(marked(), std::string("current")); // nothing shown yet
        window.TypeInCell(3, 0, "0,1");
        QCOMPARE(marked(), std::string("current"));
        form->StringGrid1->SetCell(3, 0, "0");
        window.PressSimulate();
        QCOMPARE(marked(), std::string("current"));
        QCOMPARE(form->StaleNote->Caption(), std::string("Результаты — для прежней матрицы"));

        window.TypeInCell(1, 0, "0,25");
        QCOMPARE(marked(), std::string("marked"));
        QCOMPARE(form->ExactValue->Caption(), std::string("39")); // kept, but marked
        form->StringGrid1->SetCell(1, 0, WindowFixture::Local("0,2"));
        QCOMPARE(marked(), std::string("current"));
        window.Enter(form->Edit1, "5");
        QCOMPARE(marked(), std::string("marked"));
        window.Enter(form->Edit1, "4"); // the hidden texts come back unchanged
        QCOMPARE(marked(), std::string("current"));
        window.Enter(form->Edit1, "0");
        QCOMPARE(marked(), std::string("marked"));
        window.Enter(form->Edit1, "4");

        form->StringGrid1->SetCell(2, 2, "x");
        QCOMPARE(marked(), std::string("marked"));
        window.PressSimulate(); // refused: nothing is shown, so nothing is marked
        QVERIFY(!window.LastError().empty());
        QCOMPARE(marked(), std::string("current"));
        QCOMPARE(form->ExactValue->Caption(), std::string());
    }

    // Past 10^8 experiments a share has five decimals; a rare ending's stays in fixed
    // notation with them, beside its chance too small for four decimals.
    void aRareEndingsShareKeepsItsDecimals() {
        WindowFixture window;
        TForm1* form = window.form.get();
        window.Enter(form->Edit1, "3");
        const char* const rows[3][3] = {
            {"0", "0,99997", "0,00003"}, {"0", "1", "0"}, {"0", "0", "1"}};
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                form->StringGrid1->SetCell(column, row, WindowFixture::Local(rows[row][column]));
        window.Enter(form->Edit2, "100000000");
        window.PressSimulate();
        QVERIFY(window.errors.empty());
        const std::vector<std::vector<std::string>> shown = Rows(form->EndingsTable);
        QCOMPARE(shown.size(), size_t{2});
        const QString separator = QString::fromStdString(WindowFixture::Local("0,0")).mid(1, 1);
        const QRegularExpression common("^0" + QRegularExpression::escape(separator) + "9999\\d$");
        const QRegularExpression rare("^0" + QRegularExpression::escape(separator) + "0000[1-9]$");
        QVERIFY2(common.match(QString::fromStdString(shown[0][1])).hasMatch(), shown[0][1].c_str());
        QVERIFY2(rare.match(QString::fromStdString(shown[1][1])).hasMatch(), shown[1][1].c_str());
        QCOMPARE(shown[0][2], WindowFixture::Local("1,0000"));
        QCOMPARE(shown[1][2], WindowFixture::Local("3E-5"));
    }

    // The run refuses a cell, or a row, and the grid shows where: that cell current and
    // the grid focused, so that the next keys typed mend it.
    void aRefusedCellIsFocused_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("focusedColumn");
        QTest::addColumn<int>("focusedRow");
        QTest::newRow("a word") << 4 << 2 << 1 << "x" << 2 << 1;
        QTest::newRow("an empty cell past the old size") << 5 << 0 << 0 << "0,5" << 4 << 0;
        QTest::newRow("a negative entry") << 4 << 1 << 2 << "-0,5" << 1 << 2;
        QTest::newRow("a row that sums to 0,9") << 4 << 3 << 1 << "0,1" << 0 << 1;
    }
    void aRefusedCellIsFocused() {
        QFETCH(int, size);
        QFETCH(int, column);
        QFETCH(int, row);
        QFETCH(QString, text);
        QFETCH(int, focusedColumn);
        QFETCH(int, focusedRow);
        WindowFixture window;
        TStringGrid* grid = window.form->StringGrid1;
        window.Enter(window.form->Edit1, QString::number(size));
        grid->SetCell(column, row, WindowFixture::Local(text.toStdString()));
        window.form->Edit2->setFocus();
        grid->setCurrentIndex(grid->model()->index(3, 3));
        window.PressSimulate();
        QVERIFY(!window.LastError().empty());
        QCOMPARE(QApplication::focusWidget(), grid);
        QCOMPARE(grid->Col(), focusedColumn);
        QCOMPARE(grid->Row(), focusedRow);
        QCOMPARE(grid->selectionModel()->selectedIndexes().size(), qsizetype{1});
    }

    // Each text goes into a one-state matrix, whose row must sum to 1: the refusal names
    // the value it read, or the conversion refuses the text itself.
    void cellTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        const QString sum = "Сумма вероятностей в строке 1 равна %1, а должна быть равна 1.";
        const QString separator = QString::fromStdString(EncodeUtf8(DecimalSeparator()));
        const QString other = separator == "," ? "." : ",";
        const QString cell = "\nЯчейка: строка 1, столбец 1.";
        QTest::newRow("spaces around") << " 0" + separator + "5 " << sum.arg("0" + separator + "5");
        QTest::newRow("exponent") << "1e-1" << sum.arg("0" + separator + "1");
        QTest::newRow("sign and separator")
            << "+" + separator + "5" << sum.arg("0" + separator + "5");
        QTest::newRow("the other separator")
            << "0" + other + "5"
            << "'0" + other + "5' is not a valid floating point value." + cell;
        QTest::newRow("beyond double") << "1e309"
                                       << "Floating point overflow." + cell;
        // The edges of the double range, as the window has always read them: too small for a
        // double is 0, an exponent's digits stop at 500, and a value too large even for
        // extended precision is no number (a file, a paste and the batch mode call that too
        // large: matrixtexts' and the batch mode's tests).
        QTest::newRow("below double") << "1e-400" << sum.arg("0");
        QTest::newRow("far below double")
            << "1e-5000"
            << "'1e-5000' is not a valid floating point value." + cell;
        QTest::newRow("smallest double")
            << "4" + separator + "9e-324" << sum.arg("4" + separator + "94065645841247E-324");
        QTest::newRow("largest double") << "1" + separator + "7976931348623157e308"
                                        << sum.arg("1" + separator + "79769313486232E308");
        QTest::newRow("an exponent of 20 digits")
            << "1e99999999999999999999"
            << "'1e99999999999999999999' is not a valid floating point value." + cell;
        QTest::newRow("a million digits")
            << "1" + QString(999999, '0')
            << "'1" + QString(999, '0') + "…' is not a valid floating point value." + cell;
        QTest::newRow("one") << "1"
                             << "";
    }

    void cellTexts() {
        QFETCH(QString, text);
        QFETCH(QString, error);
        WindowFixture window;
        window.Enter(window.form->Edit1, "1");
        // A million digits come by a paste or an opened file, not from the keyboard.
        if (text.size() > 1000)
            window.form->StringGrid1->SetCell(0, 0, text.toStdString());
        else
            window.TypeInCell(0, 0, text);
        window.PressSimulate();
        QCOMPARE(QString::fromStdString(window.LastError()), error);
        QCOMPARE(window.Result(), std::string(error.isEmpty() ? "1" : "Edit5"));
    }

    void shortRunsShowNoProgress() {
        WindowFixture window;
        ProgressDialogCounter dialogs;
        window.Enter(window.form->Edit2, "10000");
        window.PressSimulate();
        QVERIFY(window.errors.empty());
        QCOMPARE(dialogs.shown, 0);
    }

    void aCancelledLongRunChangesNothing() {
        WindowFixture window;
        ProgressDialogCounter dialogs;
        window.Enter(window.form->Edit2, "2147483647");
        const CancelledRun run = PressSimulateAndCancel(window);
        QVERIFY(run.dialogSeen);
        QCOMPARE(dialogs.shown, 1);
        QVERIFY(run.shareShown >= 0 && run.shareShown < 1000);
        QVERIFY(run.inputHeld);
        QVERIFY(window.form->Button1->isEnabled());
        QVERIFY(QTest::qWaitForWindowActive(window.form.get()));
        QCOMPARE(QApplication::focusWidget(), window.form->Button1); // back where it was
        QVERIFY(window.errors.empty());                              // cancelling is no error
        ExpectNothingChanged(window);
    }

    // As the window manager asks when the close box or Alt+F4 is pressed: the run stops and
    // the message loop, and with it the program, ends.
    void closingTheWindowDuringARunEndsTheProgramAtOnce() {
        WindowFixture window;
        window.Enter(window.form->Edit2, "2147483647");
        QElapsedTimer sinceRequest;
        QTimer::singleShot(0, [&] {
            PressSimulateAndThen(window, [&](QProgressDialog*) {
                sinceRequest.start();
                QWindowSystemInterface::handleCloseEvent<
                    QWindowSystemInterface::SynchronousDelivery>(window.form->windowHandle());
            });
        });
        bool stillRunning = false;
        QTimer::singleShot(30000, [&] {
            stillRunning = true;
            QCoreApplication::exit(1);
        });
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!stillRunning);
        QVERIFY(sinceRequest.isValid());
        QVERIFY2(sinceRequest.elapsed() < 500, std::to_string(sinceRequest.elapsed()).c_str());
        QVERIFY(!window.form->isVisible());
        QVERIFY(window.errors.empty());
        QCOMPARE(window.Result(), std::string("Edit5"));
        QCOMPARE(GeneratorSeed, 0u);
    }

    void exactValuesShowTheChainTypedNotTheBinaryNoiseOfItsEntries_data() {
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("mean");
        // A state kept with 0,999 or 0,9999: the binary doubles of these entries put the
        // solve's 15th digit at 999,999999999999 and 10000,0000000011.
        QTest::newRow("0,999") << "0,999"
                               << "1000";
        QTest::newRow("0,9999") << "0,9999"
                                << "10000";
    }

    void exactValuesShowTheChainTypedNotTheBinaryNoiseOfItsEntries() {
        QFETCH(QString, kept);
        QFETCH(QString, mean);
        WindowFixture window;
        window.Enter(window.form->Edit1, "2");
        const std::string stay = WindowFixture::Local(kept.toStdString());
        const std::string leave = WindowFixture::Local(kept == "0,999" ? "0,001" : "0,0001");
        window.form->StringGrid1->SetCell(0, 0, stay);
        window.form->StringGrid1->SetCell(1, 0, leave);
        window.Enter(window.form->Edit2, "10");
        window.PressSimulate();
        QVERIFY(window.errors.empty());
        QCOMPARE(window.form->ExactValue->Caption(), mean.toStdString());
    }

    void aRunShowsTheExactMeanTheIntervalAndTheDistribution() {
        WindowFixture window;
        TForm1* form = window.form.get();
        QCOMPARE(form->ExactValue->Caption(), std::string());
        window.PressSimulate();
        QCOMPARE(window.Result(), WindowFixture::Local("33,71"));
        QCOMPARE(form->ExactValue->Caption(), std::string("39"));
        // 33.71 ± t(0.975; 99) · s/√100 = 33.71 ± 5.77 over the first hundred experiments
        // (s = 29.056): the half-width's two significant digits fix the decimals.
        QCOMPARE(form->IntervalValue->Caption(), WindowFixture::Local("от 27,9 до 39,5"));
        QCOMPARE(form->SampleSpreadValue->Caption(), WindowFixture::Local("в 100 опытах: 29,06"));
        QCOMPARE(form->ExactSpreadValue->Caption(), WindowFixture::Local("точно: 37,88"));
        // Each transient state: its visits from row 1 and the transitions from it to the
        // end (t₃ = 1 + t₁, t₂ = 1 + 0,5·t₁ + 0,3·t₃).
        const std::vector<std::vector<std::string>> states = {
            {"1", "25", "39"}, {"2", "5", WindowFixture::Local("32,5")}, {"3", "9", "40"}};
        QCOMPARE(Rows(form->StatesTable), states);
        QCOMPARE(Rows(form->EndingsTable),
                 (std::vector<std::vector<std::string>>{
                     {"4", WindowFixture::Local("1,00"), WindowFixture::Local("1,0000")}}));
        QCOMPARE(form->CoarseNote->Caption(), std::string());
        QCOMPARE(form->DistributionChart->SeriesCount(), 2);
        // The values take no focus; the chart does, now that it shows something.
        for (QWidget* panel : std::initializer_list<QWidget*>{
                 form->ExactCaption, form->ExactValue, form->IntervalCaption, form->IntervalValue})
            QCOMPARE(panel->focusPolicy(), Qt::NoFocus);
        QCOMPARE(form->DistributionChart->focusPolicy(), Qt::StrongFocus);

        // The shares on the vertical axis are written with the separator in use too.
        const QList<QAbstractAxis*> vertical = form->DistributionChart->chart()->axes(Qt::Vertical);
        QCOMPARE(vertical.size(), 1);
        auto* axis = qobject_cast<QCategoryAxis*>(vertical.front());
        QVERIFY(axis != nullptr);
        const QString separator = QString::fromStdString(EncodeUtf8(DecimalSeparator()));
        const QString other = separator == "," ? "." : ",";
        const QStringList labels = axis->categoriesLabels();
        QVERIFY(labels.size() >= 3);
        QCOMPARE(labels.front(), QString("0"));
        QVERIFY2(labels[1].startsWith("0" + separator), qPrintable(labels.join(" ")));
        for (const QString& label : labels)
            QVERIFY2(!label.contains(other), qPrintable(label));

        // The run's histogram: bars standing on the axis, one per bin, holding every
        // experiment; the lengths axis ticks at round steps.
        QAreaSeries* bars = nullptr;
        for (QAbstractSeries* series : form->DistributionChart->chart()->series())
            if (series->name() == "в опытах")
                bars = qobject_cast<QAreaSeries*>(series);
        QVERIFY(bars != nullptr);
        const QList<QPointF> outline = bars->upperSeries()->points();
        QCOMPARE(outline.size() % 4, 0);
        double shares = 0;
        for (qsizetype at = 0; at < outline.size(); at += 4)
            shares += outline[at + 1].y();
        QVERIFY(std::fabs(shares - 1) < 1e-12);
        auto* lengthsAxis = qobject_cast<QCategoryAxis*>(
            form->DistributionChart->chart()->axes(Qt::Horizontal).front());
        QVERIFY(lengthsAxis != nullptr);
        const QStringList ticks = lengthsAxis->categoriesLabels();
        QVERIFY(ticks.size() >= 3);
        const int step = ticks[1].toInt();
        QVERIFY2(QList<int>({1, 2, 5, 10, 20, 50, 100}).contains(step),
                 qPrintable(ticks.join(" ")));
        for (qsizetype i = 0; i < ticks.size(); ++i)
            QCOMPARE(ticks[i].toInt(), step * i);
    }

    // The running mean over k on a logarithmic axis: from the first experiment's 22 to the
    // run's 33.71, inside the band that ends at the panel's interval, with the exact 39.
    // The noun after the count takes its Russian form: one for 1, 21, 101 (not 11, 111), the
    // plural for the rest. Two experiments from the start (22 and 35 transitions) give an
    // interval that would reach below zero: it stops at 2, the fewest transitions an
    // experiment of the chain can take. One gives none, and both lines say why.
    void theAnalysisSpeaksOfItsExperimentsInRussian_data() {
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("spread");
        QTest::addColumn<QString>("interval");
        const QString anyInterval; // not checked
        QTest::newRow("1") << "1"
                           << "в 1 опыте: нужно два эксперимента"
                           << "нужно два эксперимента";
        QTest::newRow("2") << "2"
                           << "в 2 опытах: 9,19"
                           << "от 2 до 111";
        QTest::newRow("5") << "5"
                           << "в 5 опытах:" << anyInterval;
        QTest::newRow("11") << "11"
                            << "в 11 опытах:" << anyInterval;
        QTest::newRow("21") << "21"
                            << "в 21 опыте:" << anyInterval;
        QTest::newRow("22") << "22"
                            << "в 22 опытах:" << anyInterval;
        QTest::newRow("101") << "101"
                             << "в 101 опыте:" << anyInterval;
        QTest::newRow("111") << "111"
                             << "в 111 опытах:" << anyInterval;
    }

    void theAnalysisSpeaksOfItsExperimentsInRussian() {
        QFETCH(QString, count);
        QFETCH(QString, spread);
        QFETCH(QString, interval);
        WindowFixture window;
        window.Enter(window.form->Edit2, count);
        window.PressSimulate();
        QVERIFY(window.errors.empty());
        const QString shown = QString::fromStdString(window.form->SampleSpreadValue->Caption());
        QVERIFY2(
            shown.startsWith(QString::fromStdString(WindowFixture::Local(spread.toStdString()))),
            qPrintable(shown));
        if (!interval.isNull())
            QCOMPARE(window.form->IntervalValue->Caption(),
                     WindowFixture::Local(interval.toStdString()));
    }

    void aRunShowsHowTheMeanSettled() {
        WindowFixture window;
        TForm1* form = window.form.get();
        window.PressSimulate();
        QCOMPARE(form->ConvergenceChart->SeriesCount(), 3);
        QLineSeries* means = nullptr;
        QAreaSeries* band = nullptr;
        QLineSeries* exact = nullptr;
        for (QAbstractSeries* series : form->ConvergenceChart->chart()->series()) {
            if (series->name() == "среднее")
                means = qobject_cast<QLineSeries*>(series);
            else if (series->name() == "95% интервал")
                band = qobject_cast<QAreaSeries*>(series);
            else if (series->name() == "точно")
                exact = qobject_cast<QLineSeries*>(series);
        }
        QVERIFY(means != nullptr && band != nullptr && exact != nullptr);
        const QList<QPointF> points = means->points();
        QVERIFY2(points.size() >= 50 && points.size() <= 100,
                 qPrintable(QString::number(points.size())));
        QCOMPARE(points.front(), QPointF(0, 22)); // log10(1): the first experiment took 22
        QCOMPARE(points[1].y(), (22 + 35) / 2.0);
        QCOMPARE(points.back(), QPointF(2, 33.71)); // log10(100)
        for (qsizetype i = 1; i < points.size(); ++i)
            QVERIFY(points[i].x() > points[i - 1].x());
        // The band starts at two experiments and ends where the panel's interval does; it
        // holds the mean at every checkpoint (cut to the axis's range, with a point added
        // where it leaves or enters it).
        const QList<QPointF> upper = band->upperSeries()->points();
        const QList<QPointF> lower = band->lowerSeries()->points();
        QCOMPARE(lower.front().x(), points[1].x());
        QCOMPARE(std::round(lower.back().y() * 10) / 10, 27.9);
        QCOMPARE(std::round(upper.back().y() * 10) / 10, 39.5);
        const auto at = [](const QList<QPointF>& line, double x) {
            const auto found = std::find_if(line.begin(), line.end(),
                                            [x](const QPointF& point) { return point.x() == x; });
            return found != line.end() ? found->y() : std::nan("");
        };
        for (qsizetype i = 1; i < points.size(); ++i)
            QVERIFY(at(lower, points[i].x()) <= points[i].y() &&
                    points[i].y() <= at(upper, points[i].x()));
        QCOMPARE(exact->points(), (QList<QPointF>{{0, 39}, {2, 39}}));
        // The axis of k at 1, 2, 5 × 10^k, once the page is shown and the chart has its size.
        form->ChartPages->setCurrentIndex(1);
        form->grab();
        auto* kAxis = qobject_cast<QCategoryAxis*>(
            form->ConvergenceChart->chart()->axes(Qt::Horizontal).front());
        QVERIFY(kAxis != nullptr);
        QCOMPARE(kAxis->categoriesLabels(), QStringList({"1", "2", "5", "10", "20", "50", "100"}));

        // Its own page, reached by the tabs.
        QCOMPARE(form->ChartPages->count(), 5);
        QCOMPARE(form->ChartPages->tabText(1), QString("Сходимость"));
        QCOMPARE(form->ChartPages->widget(1), static_cast<QWidget*>(form->ConvergenceChart));
        QCOMPARE(form->ConvergenceChart->focusPolicy(), Qt::StrongFocus);
    }

    // A teacher sets the simulation as an exercise: the exact values are hidden, the run's
    // own are not, and a new run keeps them hidden.
    // A widget's accessible interface as a screen reader that starts now gets it. Offscreen
    // no reader runs, so Qt tells the interfaces it made earlier of no change (it does where
    // one runs): they are made afresh.
    static QAccessibleInterface* FreshInterface(QWidget* widget) {
        if (QAccessibleInterface* stale = QAccessible::queryAccessibleInterface(widget);
            stale != nullptr && !QAccessible::isActive())
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(stale));
        return QAccessible::queryAccessibleInterface(widget);
    }

    // What a screen reader can reach of a table: its column headings and every cell's text.
    static QStringList AccessibleTable(QWidget* table) {
        QAccessibleInterface* accessible = FreshInterface(table);
        QAccessibleTableInterface* cells = accessible ? accessible->tableInterface() : nullptr;
        QStringList texts;
        if (cells == nullptr)
            return texts;
        for (int column = 0; column < cells->columnCount(); ++column)
            texts << cells->columnDescription(column);
        for (int row = 0; row < cells->rowCount(); ++row)
            for (int column = 0; column < cells->columnCount(); ++column)
                if (QAccessibleInterface* cell = cells->cellAt(row, column))
                    texts << cell->text(QAccessible::Name);
        return texts;
    }

    // The tabs a screen reader finds, and those the arrow keys reach from the first.
    static QStringList AccessibleTabs(TPageControl* pages) {
        QStringList names;
        QAccessibleInterface* bar = FreshInterface(pages->tabBar());
        for (int child = 0; bar != nullptr && child < bar->childCount(); ++child)
            if (bar->child(child)->role() == QAccessible::PageTab &&
                !bar->child(child)->state().invisible)
                names << bar->child(child)->text(QAccessible::Name);
        return names;
    }
    static QStringList TabsByArrowKeys(TPageControl* pages) {
        pages->setCurrentIndex(0);
        pages->tabBar()->setFocus(Qt::TabFocusReason);
        QStringList reached = {pages->tabText(pages->currentIndex())};
        for (int press = 0; press < 6; ++press) {
            QTest::keyClick(pages->tabBar(), Qt::Key_Right);
            reached << pages->tabText(pages->currentIndex());
        }
        reached.removeDuplicates();
        return reached;
    }

    void theBoxHidesEveryExactValue() {
        WindowFixture window;
        TForm1* form = window.form.get();
        QVERIFY(form->ShowExactCheck->Checked());
        QCOMPARE(form->ShowExactCheck->text(), QString("Показывать точное решение"));
        window.PressSimulate();
        const std::vector<QWidget*> exact = {form->ExactValue, form->ExactSpreadValue};
        const QStringList allTabs = {"Распределение", "Сходимость", "Граф", "Решение", "Состояния"};
        for (QWidget* value : exact)
            QVERIFY(value->isVisible());
        QVERIFY(AccessibleTable(form->EndingsTable).contains("Точно"));
        QCOMPARE(AccessibleTabs(form->ChartPages), allTabs);
        QCOMPARE(TabsByArrowKeys(form->ChartPages), allTabs);
        QTest::mouseClick(form->ShowExactCheck, Qt::LeftButton, {}, QPoint(8, 10));
        QVERIFY(!form->ShowExactCheck->Checked());
        for (QWidget* value : exact)
            QVERIFY(!value->isVisible());
        // The run's own shares stay; the exact chances and the exact table go, for the eye,
        // the arrow keys and a screen reader alike.
        QCOMPARE(AccessibleTable(form->EndingsTable),
                 QStringList({"Строка", "Доля", "4",
                              QString::fromStdString(WindowFixture::Local("1,00"))}));
        const QStringList withoutStates = {"Распределение", "Сходимость", "Граф"};
        QCOMPARE(AccessibleTabs(form->ChartPages), withoutStates);
        QCOMPARE(TabsByArrowKeys(form->ChartPages), withoutStates);
        QVERIFY(!form->DistributionChart->SeriesVisible("точно"));
        QVERIFY(form->DistributionChart->SeriesVisible("в опытах"));
        QVERIFY(!form->ConvergenceChart->SeriesVisible("точно"));
        QVERIFY(form->ConvergenceChart->SeriesVisible("среднее"));
        QVERIFY(form->IntervalValue->isVisible());
        window.PressSimulate();
        QVERIFY(!form->ExactValue->isVisible());
        QVERIFY(!AccessibleTable(form->EndingsTable).contains("Точно"));
        QVERIFY(!form->DistributionChart->SeriesVisible("точно"));
        QVERIFY(!form->ConvergenceChart->SeriesVisible("точно"));
        QTest::keyClick(form->ShowExactCheck, Qt::Key_Space);
        QVERIFY(form->ExactValue->isVisible());
        QVERIFY(form->DistributionChart->SeriesVisible("точно"));
        QVERIFY(form->ConvergenceChart->SeriesVisible("точно"));
        QCOMPARE(Rows(form->EndingsTable),
                 (std::vector<std::vector<std::string>>{
                     {"4", WindowFixture::Local("1,00"), WindowFixture::Local("1,0000")}}));
        // Back in their places, after the graph.
        QCOMPARE(AccessibleTabs(form->ChartPages), allTabs);
    }

    // The top of a chart's vertical axis.
    static double VerticalTop(TChart* chart) {
        const QList<QAbstractAxis*> vertical = chart->chart()->axes(Qt::Vertical);
        return vertical.isEmpty() ? 0 : qobject_cast<QCategoryAxis*>(vertical.front())->max();
    }

    static QLineSeries* Line(TChart* chart, const QString& name) {
        for (QAbstractSeries* series : chart->chart()->series())
            if (series->name() == name)
                return qobject_cast<QLineSeries*>(series);
        return nullptr;
    }

    void aHiddenExactValueSetsNoAxisRange() {
        // One experiment of the default chain takes 22 transitions; the exact mean is 39.
        WindowFixture window;
        TForm1* form = window.form.get();
        window.Enter(form->Edit2, "1");
        window.PressSimulate();
        QVERIFY(VerticalTop(form->ConvergenceChart) > 39);
        QTest::mouseClick(form->ShowExactCheck, Qt::LeftButton, {}, QPoint(8, 10));
        QVERIFY2(VerticalTop(form->ConvergenceChart) < 39,
                 qPrintable(QString::number(VerticalTop(form->ConvergenceChart))));
        QTest::mouseClick(form->ShowExactCheck, Qt::LeftButton, {}, QPoint(8, 10));
        QVERIFY(VerticalTop(form->ConvergenceChart) > 39);
    }

    void chartsOfOneExperimentOrOneStepShowTheirPoints() {
        // A chain that always ends in one step: every length is 1, the exact law one point.
        WindowFixture window;
        TForm1* form = window.form.get();
        window.Enter(form->Edit1, "1");
        form->StringGrid1->SetCell(0, 0, "1");
        window.Enter(form->Edit2, "1");
        window.PressSimulate();
        QVERIFY(window.errors.empty());
        QLineSeries* mean = Line(form->ConvergenceChart, "среднее");
        QVERIFY(mean != nullptr);
        QCOMPARE(mean->count(), 1);
        QVERIFY(mean->pointsVisible());
        QLineSeries* exact = Line(form->DistributionChart, "точно");
        QVERIFY(exact != nullptr);
        QVERIFY(exact->pointsVisible());
        // Lengths are whole: the axis is ticked at whole numbers only.
        auto* lengths = qobject_cast<QCategoryAxis*>(
            form->DistributionChart->chart()->axes(Qt::Horizontal).front());
        for (const QString& label : lengths->categoriesLabels())
            QVERIFY2(!label.contains(',') && !label.contains('.'), qPrintable(label));
    }

    // Qt cuts a label that has no room to «10…»: the axes leave out ticks instead.
    void noAxisLabelIsCutForWantOfRoom() {
        WindowFixture window;
        TForm1* form = window.form.get();
        window.Enter(form->Edit2, "1000000");
        window.PressSimulate();
        form->ChartPages->setCurrentIndex(1);
        form->grab(); // lays the chart out as the screen shows it
        auto* axis = qobject_cast<QCategoryAxis*>(
            form->ConvergenceChart->chart()->axes(Qt::Horizontal).front());
        const QStringList labels = axis->categoriesLabels();
        QVERIFY(labels.size() >= 3);
        QCOMPARE(labels.back(), QString("10⁶"));
        // What the chart draws: no text of it ends in the "..." Qt puts in for cut text.
        QStringList drawn;
        for (QGraphicsItem* item : form->ConvergenceChart->scene()->items())
            if (auto* text = dynamic_cast<QGraphicsTextItem*>(item))
                drawn << text->toPlainText();
        QVERIFY(drawn.contains("10⁶"));
        for (const QString& text : drawn)
            QVERIFY2(!text.endsWith("...") && !text.endsWith("…"), qPrintable(drawn.join(" ")));
    }

    // Whether a field shows its whole text: with the cursor after the last character, a
    // field too narrow scrolls, and the cursor stands short of the text's own width.
    static bool ShowsWholeText(TEdit* field) {
        const int cursor = field->cursorPosition();
        field->setCursorPosition(static_cast<int>(field->text().size()));
        const int end = field->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
        field->setCursorPosition(0);
        const int start = field->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
        field->setCursorPosition(cursor);
        return end - start >= field->fontMetrics().horizontalAdvance(field->text()) &&
               end < field->width();
    }

    // A tooltip's text as Qt shows it: as markup where it may be markup.
    static QString ToolTipText(const QWidget* widget) {
        const QString tip = widget->toolTip();
        QTextDocument shown;
        if (Qt::mightBeRichText(tip))
            shown.setHtml(tip);
        else
            shown.setPlainText(tip);
        return shown.toPlainText();
    }

    // A result of 16 characters and a count of ten digits are shown whole, at the first size
    // and at a larger one; «рублей» follows the result, and neither pushes into the chart
    // pages or the note above the panel. The whole value is also a tooltip and what a screen
    // reader hears.
    void aLongResultAndCountAreShownWhole() {
        WindowFixture window;
        TForm1* form = window.form.get();
        window.Enter(form->Edit2, "3");
        window.PressSimulate();
        QCOMPARE(window.Result(), WindowFixture::Local("22,3333333333333"));
        window.Enter(form->Edit2, "2147483647");
        for (const QSize size : {form->size(), QSize(1100, 800)}) {
            form->resize(size);
            QTest::qWait(0);
            for (TEdit* field : {form->Edit5, form->Edit2})
                QVERIFY2(ShowsWholeText(field), field->text().toUtf8().constData());
            QCOMPARE(form->Label4->x(), form->Edit5->geometry().right() + 1 + 6);
            QVERIFY(form->Label4->geometry().right() < form->ChartPages->x());
            QVERIFY(form->Edit2->geometry().right() < form->CoarseNote->x());
            QCOMPARE(form->Edit5->cursorPosition(), 0);
        }
        QCOMPARE(ToolTipText(form->Edit5).toStdString(),
                 WindowFixture::Local("22,3333333333333 рублей"));
        QCOMPARE(form->Edit5->accessibleDescription(), ToolTipText(form->Edit5));
        QCOMPARE(ToolTipText(form->Edit2), QString("2147483647"));
        // Typed or pasted markup is shown as typed, under the mouse as in the field.
        window.Enter(form->Edit2, "<b>5</b>");
        QCOMPARE(ToolTipText(form->Edit2), QString("<b>5</b>"));
        window.Enter(form->Edit2, "2147483647");
        // A short value gives the room back: the designed places return.
        window.Enter(form->Edit2, "100");
        window.PressSimulate();
        form->resize(form->DesignedClientWidth(), form->DesignedClientHeight());
        QTest::qWait(0);
        QCOMPARE(form->Edit5->geometry(), QRect(234, 434, 59, 22));
        QCOMPARE(form->Label4->geometry(), QRect(299, 437, 41, 14));
        QCOMPARE(form->Edit2->geometry(), QRect(409, 51, 56, 22));
        QCOMPARE(form->ChartPages->x(), 346);
    }

    void aFailedRunClearsTheAnalysisAndACancelledOneKeepsIt() {
        WindowFixture window;
        TForm1* form = window.form.get();
        window.PressSimulate();
        QCOMPARE(form->ExactValue->Caption(), std::string("39"));
        const std::string interval = form->IntervalValue->Caption();

        window.Enter(form->Edit2, "2147483647");
        QVERIFY(PressSimulateAndCancel(window).dialogSeen);
        QCOMPARE(form->ExactValue->Caption(), std::string("39"));
        QCOMPARE(form->IntervalValue->Caption(), interval);
        QCOMPARE(form->DistributionChart->SeriesCount(), 2);
        QCOMPARE(form->ConvergenceChart->SeriesCount(), 3);

        window.Enter(form->Edit2, "0");
        window.PressSimulate();
        QCOMPARE(window.LastError(), std::string("Invalid floating point operation."));
        for (TLabel* value : {form->ExactValue, form->IntervalValue, form->SampleSpreadValue,
                              form->ExactSpreadValue})
            QCOMPARE(value->Caption(), std::string());
        QCOMPARE(form->EndingsTable->RowCount(), 0);
        QCOMPARE(form->StatesTable->RowCount(), 0);
        QCOMPARE(form->DistributionChart->SeriesCount(), 0);
        QCOMPARE(form->ConvergenceChart->SeriesCount(), 0);
    }

    // States 1 and 2 (rows 2 and 3) can be reached and keep each other for ever; only the
    // draw of 0, once a generator period, would lead back to state 0. Refused before any draw.
    void aTrapIsRefusedByItsRow() {
        WindowFixture window;
        window.Enter(window.form->Edit1, "4");
        const char* const rows[4][4] = {{"0,5", "0,25", "0", "0,25"},
                                        {"0", "0", "1", "0"},
                                        {"0", "1", "0", "0"},
                                        {"0", "0", "0", "1"}};
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                window.TypeInCell(column, row,
                                  QString::fromStdString(WindowFixture::Local(rows[row][column])));
        // Typing into a cell replaces what it held.
        QCOMPARE(window.form->StringGrid1->Cell(2, 1), std::string("1"));
        window.PressSimulate();
        QCOMPARE(window.LastError(),
                 std::string("Из состояния строки 2 нельзя попасть ни в последнее состояние, ни в "
                             "поглощающее: эксперимент не закончится."));
        QCOMPARE(window.Result(), std::string("Edit5"));
        QCOMPARE(GeneratorSeed, 0u);
    }

    // The gambler's ruin, as a textbook has it: start with 1 of 3, win or lose 1 at even
    // odds; the game ends in row 3 (ruin) or row 4 (3 won), each of whose own entry is 1.
    void aChainWithTwoEndingStatesRunsToItsExactMean() {
        WindowFixture window;
        window.Enter(window.form->Edit1, "4");
        const std::vector<std::vector<std::string>> rows = TypedCells(GamblersRuin());
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                window.form->StringGrid1->SetCell(column, row,
                                                  WindowFixture::Local(rows[row][column]));
        window.Enter(window.form->Edit2, "100000");
        window.PressSimulate();
        QVERIFY(window.errors.empty());
        QCOMPARE(window.form->ExactValue->Caption(), std::string("2"));
        // The window's fast run gives the plain loop's mean to the last digit, and its
        // shares of experiments ending in rows 3 and 4, to the three decimals 10^5
        // experiments warrant, beside the exact 2/3 and 1/3.
        GeneratorSeed = 0;
        RunStatistics plain;
        QCOMPARE(window.Result(),
                 FloatToStr(RunExperimentsPlain(GamblersRuin(), 4, 100000, &plain)));
        QCOMPARE(plain.endingCounts.size(), size_t{2});
        // Three decimals, a last zero included.
        const auto share = [&](size_t place) {
            return WindowFixture::Local(
                QString::number(plain.endingCounts[place] / 100000.0, 'f', 3)
                    .replace('.', ',')
                    .toStdString());
        };
        const std::vector<std::vector<std::string>> endings = {
            {"3", share(0), WindowFixture::Local("0,6667")},
            {"4", share(1), WindowFixture::Local("0,3333")}};
        QCOMPARE(Rows(window.form->EndingsTable), endings);
        QVERIFY(share(0) != share(1));
        // Visits from row 1: N = (I − Q)^−1 = [[4/3, 2/3], [2/3, 4/3]]; 2 transitions from either.
        const std::vector<std::vector<std::string>> states = {
            {"1", WindowFixture::Local("1,33333333333"), "2"},
            {"2", WindowFixture::Local("0,666666666667"), "2"}};
        QCOMPARE(Rows(window.form->StatesTable), states);
    }

    // 199 transient states in a row, each leaving for the end with 0,1: the table holds
    // them all, scrolls, and every cell shows its whole text.
    void everyTransientStateOfA200StateChainHasAReadableRow() {
        WindowFixture window;
        TForm1* form = window.form.get();
        window.Enter(form->Edit1, "200");
        for (int row = 0; row < 200; ++row)
            for (int column = 0; column < 200; ++column) {
                const char* entry = "0";
                if (row == 199)
                    entry = column == 199 ? "1" : "0";
                else if (column == row + 1 && row < 198)
                    entry = "0,9";
                else if (column == 199)
                    entry = row < 198 ? "0,1" : "1";
                form->StringGrid1->SetCell(column, row, WindowFixture::Local(entry));
            }
        window.Enter(form->Edit2, "1000");
        window.PressSimulate();
        QVERIFY(window.errors.empty());
        TListView* table = form->StatesTable;
        QCOMPARE(table->RowCount(), 199);
        QCOMPARE(table->Cell(0, 198), std::string("199"));
        form->ChartPages->setCurrentWidget(table);
        QApplication::processEvents();
        QVERIFY(table->verticalScrollBar()->maximum() > 0);
        const QFontMetrics metrics(table->font());
        for (int row = 0; row < table->RowCount(); ++row)
            for (int column = 0; column < 3; ++column) {
                const QString text = QString::fromStdString(table->Cell(column, row));
                QVERIFY2(!text.isEmpty() &&
                             metrics.horizontalAdvance(text) < table->columnWidth(column),
                         text.toUtf8().constData());
            }
        QCOMPARE(Rows(form->EndingsTable),
                 (std::vector<std::vector<std::string>>{
                     {"200", WindowFixture::Local("1,00"), WindowFixture::Local("1,0000")}}));
    }

    // An entry of 1E-9 is drawn by 4 seeds of 2^32: the note above the panel names it, and
    // gives a screen reader and the mouse the whole sentence.
    void anEntryTheGeneratorDrawsCoarselyIsNamed() {
        WindowFixture window;
        TForm1* form = window.form.get();
        window.Enter(form->Edit1, "3");
        const char* const rows[3][3] = {
            {"0,5", "0,000000001", "0,499999999"}, {"0", "1", "0"}, {"0", "0", "1"}};
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                form->StringGrid1->SetCell(column, row, WindowFixture::Local(rows[row][column]));
        window.PressSimulate();
        QVERIFY(window.errors.empty());
        const std::string note = WindowFixture::Local(
            "Строка 1, столбец 2: генератор выбирает 1E-9 с частотой 9,313E-10, оценка — для "
            "этой частоты");
        QCOMPARE(form->CoarseNote->Caption(), note);
        QCOMPARE(form->CoarseNote->accessibleName().toStdString(), note);
        QCOMPARE(form->CoarseNote->accessibleDescription().toStdString(),
                 WindowFixture::Local("Генератор случайных чисел выбирает вероятность в строке 1, "
                                      "столбце 2 (1E-9) с частотой 9,313E-10: оценка описывает "
                                      "цепь с этой частотой, а не с введённой вероятностью."));
        QVERIFY(form->CoarseNote->isVisible());
        // No experiment of a hundred ended in row 2, but its chance, 1E-9 / (1 − 0,5), is
        // not 0.
        QCOMPARE(Rows(form->EndingsTable),
                 (std::vector<std::vector<std::string>>{
                     {"2", WindowFixture::Local("0,00"), WindowFixture::Local("2E-9")},
                     {"3", WindowFixture::Local("1,00"), WindowFixture::Local("1,0000")}}));
        form->StringGrid1->SetCell(1, 0, "0");
        form->StringGrid1->SetCell(2, 0, WindowFixture::Local("0,5"));
        window.PressSimulate();
        QCOMPARE(form->CoarseNote->Caption(), std::string());
    }

    // The band of the running mean stops where the interval does: at the shortest
    // experiment, 2 transitions (1, 2, 4), however few experiments widen it.
    void theBandStopsAtTheShortestExperiment() {
        WindowFixture window;
        TForm1* form = window.form.get();
        window.Enter(form->Edit2, "3");
        window.PressSimulate();
        QVERIFY(window.errors.empty());
        QAreaSeries* band = nullptr;
        for (QAbstractSeries* series : form->ConvergenceChart->chart()->series())
            if (series->name() == "95% интервал")
                band = qobject_cast<QAreaSeries*>(series);
        QVERIFY(band != nullptr);
        const QList<QPointF> lower = band->lowerSeries()->points();
        QCOMPARE(lower.size(), 2); // at two and three experiments
        for (const QPointF& point : lower)
            QCOMPARE(point.y(), 2.0);
        QVERIFY(QString::fromStdString(form->IntervalValue->Caption()).startsWith("от 2 до "));
    }

    // Past 2^32 draws, one a transition, the generator repeats: the interval is as wide as
    // the experiments of one period make it, and the note above the panel says so, after
    // the note on the entry the generator draws coarsely. A screen reader hears it with the
    // interval too. A state kept with 0,999999999 takes about 10^9 transitions: five
    // experiments go past the period, one does not.
    void anIntervalPastTheGeneratorsPeriodSaysWhatItIsWorth() {
        WindowFixture window;
        TForm1* form = window.form.get();
        window.Enter(form->Edit1, "2");
        const char* const rows[2][2] = {{"0,999999999", "0,000000001"}, {"0", "1"}};
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 2; ++column)
                form->StringGrid1->SetCell(column, row, WindowFixture::Local(rows[row][column]));
        window.Enter(form->Edit2, "5");
        window.PressSimulate();
        QVERIFY(window.errors.empty());
        // The run's transitions, from its mean: 15 significant digits of about 10^9.
        std::string result = window.Result();
        std::replace(result.begin(), result.end(), ',', '.');
        const auto steps = static_cast<uint64_t>(std::llround(std::stold(result) * 5));
        QVERIFY2(steps > GeneratorPeriod, result.c_str());
        const uint64_t perPeriod = 5 * GeneratorPeriod / steps;
        const std::string periodNote =
            "генератор повторяется каждые 2^32 чисел: точность не лучше, чем у " +
            Counted(perPeriod, "опыта", "опытов", "опытов");
        const std::string coarseNote =
            WindowFixture::Local("Строка 1, столбец 2: генератор выбирает 1E-9 с частотой "
                                 "9,313E-10, оценка — для этой частоты");
        QCOMPARE(form->CoarseNote->Caption(), coarseNote + "\n" + periodNote);
        QVERIFY(form->CoarseNote->isVisible());
        // Both notes are read in full in the room above the panel, condensed as need be.
        const QLabel* note = form->CoarseNote;
        QVERIFY(
            QFontMetrics(note->font())
                .boundingRect(QRect(0, 0, note->width(), 1 << 20), Qt::TextWordWrap, note->text())
                .height() <= note->height());
        QCOMPARE(form->CoarseNote->accessibleName().toStdString(), coarseNote + "\n" + periodNote);
        QVERIFY(form->CoarseNote->accessibleDescription().endsWith(
            QString::fromStdString("\n" + periodNote)));
        QVERIFY(form->IntervalValue->accessibleName().endsWith(
            QString::fromStdString("; " + periodNote)));
        // Four or so experiments' worth: the interval is as wide as theirs.
        QVERIFY2(perPeriod >= 2, result.c_str());
        QVERIFY(QString::fromStdString(form->IntervalValue->Caption()).startsWith("от "));

        window.Enter(form->Edit2, "1");
        window.PressSimulate();
        QVERIFY(window.errors.empty());
        QCOMPARE(form->CoarseNote->Caption(), coarseNote);
        QVERIFY(!form->IntervalValue->accessibleName().contains("генератор"));
    }

    void theReportShortcutWinsOverALineEditor_data() {
        QTest::addColumn<QString>("editor");
        QTest::newRow("size") << "Edit1";
        QTest::newRow("count") << "Edit2";
        QTest::newRow("result") << "Edit5";
        QTest::newRow("cell") << "cell";
    }

    // Ctrl+E asks where to save the report from any line editor of the window, though the
    // editor claims the key for itself, and leaves the editor as it was.
    void theReportShortcutWinsOverALineEditor() {
        QFETCH(QString, editor);
        WindowFixture window;
        TForm1* form = window.form.get();
        window.PressSimulate();
        QVERIFY(window.errors.empty());
        if (editor == "cell")
            window.TypeInCell(1, 0, QString::fromStdString(form->StringGrid1->Cell(1, 0)));
        else
            (editor == "Edit1"   ? form->Edit1
             : editor == "Edit2" ? form->Edit2
                                 : form->Edit5)
                ->setFocus(Qt::MouseFocusReason);
        auto* focused = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(focused != nullptr);
        QCOMPARE(focused->window(), static_cast<QWidget*>(form));
        ClaimsCtrlE claims;
        focused->installEventFilter(&claims);
        const QString text = focused->text();
        int asked = 0;
        SetFileChooser([&asked](TFileDialogKind kind) -> std::optional<std::string> {
            asked += kind == TFileDialogKind::Save ? 1 : 0;
            return std::nullopt;
        });
        QTest::keyClick(focused, Qt::Key_E, Qt::ControlModifier);
        SetFileChooser(nullptr);
        QCOMPARE(asked, 1);
        QVERIFY(window.errors.empty());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(focused));
        QCOMPARE(focused->text(), text);
    }

    void aCellIsReadWhileItsEditorIsStillOpen() {
        WindowFixture window;
        TStringGrid* grid = window.form->StringGrid1;
        window.TypeInCell(0, 0, QString::fromStdString(WindowFixture::Local("0,7")));
        QVERIFY(grid->isAncestorOf(QApplication::focusWidget())); // the editor is open
        QCOMPARE(grid->Cell(0, 0), WindowFixture::Local("0,7"));
        window.PressSimulate();
        QCOMPARE(window.LastError(),
                 WindowFixture::Local(
                     "Сумма вероятностей в строке 1 равна 1,2, а должна быть равна 1."));
    }
};

int main(int argc, char** argv) {
    return RunWindowTests<CommandsTest>(argc, argv);
}

#include "CommandsTest.moc"
