/*
 * Exercises the program's main form through simulated keys, clicks and timers, and checks its
 * frame, control placement, focus travel, shutdown and error reporting. A table of designed
 * positions is walked by one test, which finds the widget for each row through a lookup by name.
 * Apart from the activation test, which builds the form by hand, a test starts from its own
 * WindowFixture, which holds the form and collects reported errors in a list. The global
 * Application is shared by the tests, and some of them remove its error presenter so that a real
 * modal box opens. Where a call blocks in an event loop, the action that ends the loop is queued
 * on a timer beforehand.
 */
#include "WindowFixture.h"

#include "DecimalSeparator.h"
#include "ErrorBox.h"
#include "Exceptions.h"
#include "Utf8.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QTimer>

namespace {

// Decides which class the layout test casts a widget to, how it reads the text, and whether the
// width must match exactly or is just an upper bound.
enum class Kind { Label, Edit, Button, Grid };

// One row of the designed layout, in pixels relative to the control's parent. For a label the
// width is the most room it may take; for the other kinds it is the exact width.
struct Placement {
    const char* name;
    Kind kind;
    int left, top, width, height;
    const char* text;
    int tabOrder; // -1: takes no focus
};

// The tab orders run from 0 to 7 without gaps or repeats, starting at the grid. Edit3, Edit4 and
// Edit5 hold their own names as text, so the layout test also shows that nothing has written a
// result into them before the first run.
const Placement Layout[] = {
    {"Label1", Kind::Label, 80, 8, 323, 14, "Введите размерность матрицы до десяти (целое чило) ",
     -1},
    {"Edit1", Kind::Edit, 409, 7, 56, 22, "4", 1},
    {"Label6", Kind::Label, 195, 54, 208, 14, "Введите количество экспериментов", -1},
    {"Edit2", Kind::Edit, 409, 51, 56, 22, "100", 4},
    {"StringGrid1", Kind::Grid, 8, 87, 489, 226, "", 0},
    {"Button1", Kind::Button, 8, 319, 121, 34, "Смоделировать", 2},
    {"Label3", Kind::Label, 8, 376, 190, 14, "Количество потерянных игрушек", -1},
    {"Edit3", Kind::Edit, 234, 373, 55, 22, "Edit3", 5},
    {"Label5", Kind::Label, 8, 404, 176, 14, "Количество выданных игрушек", -1},
    {"Edit4", Kind::Edit, 234, 401, 55, 22, "Edit4", 6},
    {"Label2", Kind::Label, 8, 437, 220, 14, "Средняя сумма потраченных денег = ", -1},
    {"Edit5", Kind::Edit, 234, 434, 59, 22, "Edit5", 7},
    {"Label4", Kind::Label, 299, 437, 41, 14, "рублей", -1},
    {"Button2", Kind::Button, 8, 468, 79, 29, "Выход", 3},
};

// Maps a name in the layout table to the form's member. A row added to the table needs a pair here
// too, or the lookup gives null and the layout test fails with that row's name.
QWidget* Control(TForm1* form, const char* name) {
    const std::pair<const char*, QWidget*> controls[] = {
        {"StringGrid1", form->StringGrid1},
        {"Label1", form->Label1},
        {"Edit1", form->Edit1},
        {"Button1", form->Button1},
        {"Button2", form->Button2},
        {"Label2", form->Label2},
        {"Label6", form->Label6},
        {"Edit2", form->Edit2},
        {"Label4", form->Label4},
        {"Edit3", form->Edit3},
        {"Label3", form->Label3},
        {"Edit4", form->Edit4},
        {"Label5", form->Label5},
        {"Edit5", form->Edit5},
    };
    // The conversion to std::string makes this compare characters; == on two const char pointers
    // would compare addresses.
    for (const auto& [controlName, widget] : controls)
        if (std::string(controlName) == name)
            return widget;
    return nullptr;
}

} // namespace

// Qt Test runs the private slots as tests in the order of their declaration, so a helper placed
// among them would be run as a test as well.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void windowHasItsDesignedFrame() {
        WindowFixture window;
        TForm1* form = window.form.get();
        QCOMPARE(form->windowTitle(), QString("Form1"));
        // QWidget::size leaves out the window manager's frame, so this is the client area.
        QCOMPARE(form->size(), QSize(677, 531));
        // The face colour is the desktop theme's, whatever the theme.
        QVERIFY(form->autoFillBackground());
        QCOMPARE(form->palette().color(form->backgroundRole()),
                 QApplication::palette().color(QPalette::Window));
        // pixelSize gives -1 for a font set in points, so this also requires the size to have been
        // set in pixels.
        QCOMPARE(form->font().pixelSize(), 14);
        const Qt::WindowFlags flags = form->windowFlags();
        // Without CustomizeWindowHint the window manager supplies its usual buttons, so a missing
        // minimize hint matters just when the hints are customized.
        QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint) ||
                !flags.testFlag(Qt::CustomizeWindowHint));
        // A window fixed at its designed size would report 677 as its maximum width.
        QVERIFY(form->maximumSize().width() > 677); // sizeable
    }

    // Checks position and height for every row alike, then leaves text, width and focus to the
    // branch for the row's kind. The messages carry the control's name because the table is walked
    // in a loop and a bare failure would not tell which row it came from.
    void everyControlSitsWhereTheLayoutPutsIt() {
        WindowFixture window;
        TForm1* form = window.form.get();
        for (const Placement& p : Layout) {
            QWidget* widget = Control(form, p.name);
            QVERIFY2(widget != nullptr, p.name);
            const QRect geometry = widget->geometry();
            QCOMPARE(geometry.left(), p.left);
            QCOMPARE(geometry.top(), p.top);
            QCOMPARE(geometry.height(), p.height);
            switch (p.kind) {
            case Kind::Label: {
                auto* label = dynamic_cast<TLabel*>(widget);
                QVERIFY2(label != nullptr, p.name);
                QCOMPARE(QString::fromStdString(label->Caption()), QString(p.text));
                // Stands in for the tab order check of the other kinds: a label's -1 in the table
                // is not compared with anything.
                QVERIFY2(label->focusPolicy() == Qt::NoFocus, p.name);
                // Sized to its text, never past its designed room.
                QVERIFY2(geometry.width() > 0 && geometry.width() <= p.width, p.name);
                // Together with the check above this brackets the width: at least the text as
                // measured in the label's own font, so nothing is cut off, and at most the
                // designed room.
                QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= geometry.width(),
                         p.name);
                break;
            }
            case Kind::Edit: {
                auto* edit = dynamic_cast<TEdit*>(widget);
                QVERIFY2(edit != nullptr, p.name);
                QCOMPARE(QString::fromStdString(edit->Text()), QString(p.text));
                QCOMPARE(edit->TabOrder, p.tabOrder);
                QVERIFY(!edit->isReadOnly());
                QCOMPARE(geometry.width(), p.width);
                break;
            }
            case Kind::Button: {
                auto* button = dynamic_cast<TButton*>(widget);
                QVERIFY2(button != nullptr, p.name);
                QCOMPARE(QString::fromStdString(button->Caption()), QString(p.text));
                QCOMPARE(button->TabOrder, p.tabOrder);
                QCOMPARE(geometry.width(), p.width);
                break;
            }
            // The table's empty text is not compared here; the cells have their own test,
            // gridStartsFocusedWithTheDefaultMatrix.
            case Kind::Grid: {
                auto* grid = dynamic_cast<TStringGrid*>(widget);
                QVERIFY(grid != nullptr);
                QCOMPARE(grid->TabOrder, p.tabOrder);
                QCOMPARE(geometry.width(), p.width);
                break;
            }
            }
        }
    }

    // Guards against a wider font pushing a caption under its field. QRect::right is left + width
    // - 1, so Label2 at its full designed width ends at 8 + 220 - 1 = 227, short of Edit5 at 234.
    void labelsNeverRunIntoTheirFields() {
        WindowFixture window;
        TForm1* form = window.form.get();
        const std::pair<TLabel*, QWidget*> besides[] = {
            {form->Label1, form->Edit1}, {form->Label6, form->Edit2}, {form->Label3, form->Edit3},
            {form->Label5, form->Edit4}, {form->Label2, form->Edit5},
        };
        for (const auto& [label, field] : besides)
            QVERIFY2(label->geometry().right() < field->geometry().left(), label->text().toUtf8());
        // Label4 stands to the right of its field, so the comparison is turned round: 234 + 59 - 1
        // = 292 against 299.
        QVERIFY(form->Edit5->geometry().right() < form->Label4->geometry().left());
    }

    void usesTahomaOrAStandIn() {
        WindowFixture window;
        // QFontInfo tells which font was really matched; the family of the QFont itself would be
        // just the one asked for.
        const QString family = QFontInfo(window.form->font()).family();
        if (QFontDatabase::families().contains("Tahoma"))
            QCOMPARE(family, QString("Tahoma"));
        else
            QVERIFY(!family.isEmpty());
    }

    void gridStartsFocusedWithTheDefaultMatrix() {
        WindowFixture window;
        TStringGrid* grid = window.form->StringGrid1;
        // The tab tests rely on this start: their first Tab is pressed with the focus in the grid.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(grid));
        QCOMPARE(grid->ColCount(), 4);
        QCOMPARE(grid->RowCount(), 4);
        QCOMPARE(grid->columnWidth(0), 64);
        QCOMPARE(grid->rowHeight(0), 24);
        QVERIFY(grid->showGrid());
        QVERIFY(grid->horizontalHeader()->isHidden() && grid->verticalHeader()->isHidden());
        QCOMPARE(grid->selectionMode(), QAbstractItemView::ContiguousSelection);
        // The starting texts follow the locale's decimal separator, so the expected ones are built
        // with it and read 0,5 or 0.5 accordingly.
        const std::string separator = EncodeUtf8(DecimalSeparator());
        const std::string expected[4][4] = {
            {"0" + separator + "5", "0" + separator + "2", "0" + separator + "3", "0"},
            {"0" + separator + "5", "0", "0" + separator + "3", "0" + separator + "2"},
            {"1", "0", "0", "0"},
            {"1", "0", "0", "0"},
        };
        // Cell takes the column first, while the expected array is indexed by row first.
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                QCOMPARE(QString::fromStdString(grid->Cell(column, row)),
                         QString::fromStdString(expected[row][column]));
    }

    void tabWalksTheControlsInTheirOrderAndWrapsAround() {
        WindowFixture window;
        TForm1* form = window.form.get();
        // The first design's stops in their order; the box that hides the exact values, the
        // report's button under it and the charts' tabs come after them.
        const QWidget* order[] = {form->Edit1,
                                  form->Button1,
                                  form->Button2,
                                  form->Edit2,
                                  form->Edit3,
                                  form->Edit4,
                                  form->Edit5,
                                  form->ShowExactCheck,
                                  form->SaveReportButton,
                                  form->ChartPages->tabBar(),
                                  form->StringGrid1};
        // The key goes to whatever has the focus now, so every step builds on the one before. The
        // grid is listed last because the walk starts there and has to come back to it.
        for (const QWidget* expected : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), expected);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form->ChartPages->tabBar()));
        // The arrow keys turn the pages.
        QCOMPARE(form->ChartPages->currentWidget(), static_cast<QWidget*>(form->DistributionChart));
        // The tab bar must keep the focus while it turns the page, or the next Backtab would not
        // start from it and would miss the report button.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QCOMPARE(form->ChartPages->currentWidget(), static_cast<QWidget*>(form->ConvergenceChart));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form->SaveReportButton));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form->ShowExactCheck));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form->Edit5));
    }

    // Typing into the grid changes the cell at once: its text is read back before Tab is pressed.
    // Tab then moves on to the next control, not to the next cell.
    void tabLeavesTheGridEvenWhileACellIsEdited() {
        WindowFixture window;
        TForm1* form = window.form.get();
        QTest::keyClicks(form->StringGrid1, "7");
        QCOMPARE(form->StringGrid1->Cell(0, 0), std::string("7"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form->Edit1));
    }

    // The expected rectangles repeat the layout table's rows for these two controls, so neither
    // moves nor stretches when the window grows from 677 by 531.
    void controlsKeepTheirPlaceWhenTheWindowIsResized() {
        WindowFixture window;
        window.form->resize(900, 700);
        QCOMPARE(window.form->Button2->geometry(), QRect(8, 468, 79, 29));
        QCOMPARE(window.form->StringGrid1->geometry(), QRect(8, 87, 489, 226));
    }

    void exitButtonEndsTheProgram() {
        WindowFixture window;
        // exec does not return until the loop ends, so the click is queued first and is delivered
        // once the loop runs.
        QTimer::singleShot(0, [&] { QTest::mouseClick(window.form->Button2, Qt::LeftButton); });
        // Ends a loop that the click left running with code 1, so the comparison below fails
        // instead of the test hanging.
        QTimer::singleShot(5000, [] { QApplication::exit(1); }); // the loop did not end
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!window.form->isVisible());
    }

    void closeBoxEndsTheProgram() {
        WindowFixture window;
        // Closing the widget in code sends it a close event, as the title bar's button does.
        QTimer::singleShot(0, [&] { window.form->close(); });
        QTimer::singleShot(5000, [] { QApplication::exit(1); });
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!window.form->isVisible());
    }

    // Replaces the button's handler with one that throws, so what is tested is the way from a
    // handler's exception to the presenter. The second click shows that the first exception left
    // the program working.
    void errorsReachTheBoxWordedAndTheProgramGoesOn() {
        WindowFixture window;
        TForm1* form = window.form.get();
        int clicks = 0;
        form->Button1->OnClick = [&](TObject*) {
            ++clicks;
            throw clicks == 1 ? Exception("Ends in a letter") : Exception("Ends in a period.");
        };
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        QCOMPARE(window.errors.size(), size_t{2});
        // A period is added to a message that ends in a letter and is not doubled on one that
        // already has it.
        QCOMPARE(window.errors[0].text, std::string("Ends in a letter."));
        QCOMPARE(window.errors[1].text, std::string("Ends in a period."));
        // Worked out from the running test program's own path, so the check does not depend on
        // what the executable is called.
        const std::string title =
            ApplicationTitle(QCoreApplication::applicationFilePath().toStdString());
        QCOMPARE(window.errors[0].caption, title);
        QVERIFY(form->isVisible());
    }

    void theRealErrorBoxIsAStopBoxWithOneButton() {
        WindowFixture window;
        // Looks at the message box itself, where the test before reads the errors the fixture
        // collected. The text gains its closing period here too.
        const RealErrorBox box =
            ReadRealErrorBox([] { Application->ShowException(ERangeError("Range check error")); });
        QVERIFY(box.shown);
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.text, QString("Range check error."));
        QVERIFY(box.onlyOk);
    }

    // A message quotes what the user brought; the box shows it as written, never as markup.
    void theErrorBoxAndTheLabelsShowMarkupAsText() {
        WindowFixture window;
        // QLabel's default format guesses from the text and would render these tags, and the
        // unclosed comment at the end would hide whatever followed it. The text ends in a hyphen,
        // not a letter, so no period is expected after it.
        const std::string markup = "<h1 style=color:green>Всё в порядке</h1><!--";
        const RealErrorBox box =
            ReadRealErrorBox([&] { Application->ShowException(Exception(markup)); });
        QVERIFY(box.shown);
        QCOMPARE(box.format, Qt::PlainText);
        QCOMPARE(box.text, QString::fromStdString(markup));
        // findChildren searches the whole tree below the form, so labels nested in other widgets
        // are covered as well.
        for (QLabel* label : window.form->findChildren<QLabel*>())
            QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->text()));
    }

    void activationRunsOnlyAtTheFirstShowing() {
        // With no presenter set, ShowException opens a real box, which this test needs to take the
        // activation away from the form.
        Application->SetErrorBoxPresenter(nullptr);
        auto form = std::make_unique<TForm1>();
        int activations = 0;
        // The handler has to be in place before Show, since the first showing is the one that
        // counts.
        form->OnActivate = [&](TObject*) { ++activations; };
        form->DoCreate();
        form->Show();
        // Activation comes from the window system through events, so the count means nothing until
        // the form has really become active.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QCOMPARE(activations, 1);
        // A real box takes the activation away and gives it back when it closes.
        QTimer::singleShot(50, [] {
            // Runs inside the box's own event loop. It is queued before ShowException because that
            // call does not return until the box is closed.
            if (QWidget* box = QApplication::activeModalWidget())
                box->close();
        });
        Application->ShowException(Exception("Closing this box does not activate the form again"));
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QCOMPARE(activations, 1);
    }

    // Counts how often Edit1 is left, by Tab, by Backtab and by a click; coming back into it adds
    // nothing.
    void focusLeavingAFieldRunsItsExitOnlyForControlsOfTheWindow() {
        WindowFixture window;
        TForm1* form = window.form.get();
        int exits = 0;
        form->Edit1->OnExit = [&](TObject* sender) {
            // A failed comparison returns from this lambda alone, before the count goes up, so the
            // checks on the count fail as well.
            QCOMPARE(sender, static_cast<TObject*>(form->Edit1));
            ++exits;
        };
        form->Edit1->setFocus(Qt::TabFocusReason);
        QTest::keyClick(form->Edit1, Qt::Key_Tab); // to Button1
        QCOMPARE(exits, 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab); // back to Edit1
        QTest::keyClick(form->Edit1, Qt::Key_Backtab);                 // to the grid
        QCOMPARE(exits, 2);
        form->Edit1->setFocus(Qt::TabFocusReason);
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        QCOMPARE(exits, 3);
        // A box taking the focus is no exit.
        form->Edit1->setFocus(Qt::TabFocusReason);
        // Queued before the box opens, because ShowException blocks until something closes it.
        QTimer::singleShot(50, [] {
            if (QWidget* box = QApplication::activeModalWidget())
                box->close();
        });
        Application->SetErrorBoxPresenter(nullptr);
        Application->ShowException(Exception("A box"));
        // The focus went to the box and not to another control of the form, so the count stays at
        // the three real exits.
        QCOMPARE(exits, 3);
    }
};

// The moc output is included below because the class with Q_OBJECT is defined in this .cpp;
// without it the class's meta-object would be undefined at link time.
int main(int argc, char** argv) {
    return RunWindowTests<MainWindowTest>(argc, argv);
}

#include "MainWindowTest.moc"
