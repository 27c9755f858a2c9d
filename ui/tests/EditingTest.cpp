// Editing the matrix as in a spreadsheet: every edit a step to undo and redo, and the
// question on leaving with edits not saved.
#include "WindowFixture.h"

#include "GridActions.h"
#include "SavedPictures.h"
#include "TFileDialog.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <qpa/qwindowsysteminterface.h>

#include <optional>
#include <string>

namespace {

// Everything an undo puts back: the size as applied and as Edit1 shows it, and the texts of
// the top-left 8 × 8 cells, those a smaller size hides included.
struct WindowState {
    int32_t size;
    std::string edit1;
    MatrixTexts texts;
    bool operator==(const WindowState&) const = default;
};

WindowState StateOf(const TForm1* form) {
    WindowState state{MatrixSize, form->Edit1->Text(), MatrixTexts(8, std::vector<std::string>(8))};
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column)
            state.texts[row][column] = form->StringGrid1->Cell(column, row);
    return state;
}

// A 6 × 6 matrix whose cells are all "1"; "," between digits stands for the separator.
std::string SixBySix() {
    std::string text;
    for (int row = 0; row < 6; ++row)
        text += "1;1;1;1;1;1\n";
    return text;
}

// The keys go where the focus is, as a person's do: the grid, or a cell's open editor.
// A 6 × 6 matrix in a file of a folder of its own, which every file dialog chooses.
struct SixBySixFile {
    SixBySixFile() {
        WriteFile(path, SixBySix());
        SetFileChooser([this](TFileDialogKind) { return path; });
    }
    QTemporaryDir folder;
    const std::string path = folder.filePath("шесть.csv").toStdString();
};

void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}
void Undo() {
    Press(Qt::Key_Z);
}
void RedoByY() {
    Press(Qt::Key_Y);
}
void RedoByShiftZ() {
    Press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
}

// Types a cell's text and leaves the cell with Enter, which closes its editor once the
// window's loop comes round.
void TypeCell(WindowFixture& window, int column, int row, const std::string& text) {
    window.TypeInCell(column, row, QString::fromStdString(WindowFixture::Local(text)));
    Press(Qt::Key_Return, Qt::NoModifier);
    TStringGrid* grid = window.form->StringGrid1;
    QVERIFY(QTest::qWaitFor([grid] { return QApplication::focusWidget() == grid; }));
}

QPoint CurrentCell(const TStringGrid* grid) {
    return {grid->Col(), grid->Row()};
}

// What the real question box showed, and the button pressed in it.
struct RealQuestionBox {
    bool shown = false;
    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
};

} // namespace

class EditingTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { SetFileChooser(nullptr); }

    // Each kind of edit, made after a typed cell, is one step: Ctrl+Z undoes it alone and
    // makes the cells it changed current; Ctrl+Y and Ctrl+Shift+Z redo.
    void eachEditIsOneStep_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QPoint>("currentAfterUndo"); // (-1, -1): a step of no cells
        QTest::newRow("typing") << "typing" << QPoint(2, 1);
        QTest::newRow("a paste") << "paste" << QPoint(1, 2);
        QTest::newRow("a paste growing the size") << "paste past" << QPoint(3, 3);
        QTest::newRow("Delete") << "delete" << QPoint(1, 0);
        QTest::newRow("an opened file") << "open" << QPoint(0, 0);
        QTest::newRow("a smaller size") << "size 3" << QPoint(-1, -1);
        QTest::newRow("a larger size") << "size 6" << QPoint(-1, -1);
    }

    void eachEditIsOneStep() {
        QFETCH(QString, edit);
        QFETCH(QPoint, currentAfterUndo);
        const SixBySixFile file;
        WindowFixture window;
        TForm1* form = window.form.get();
        TStringGrid* grid = form->StringGrid1;
        const WindowState start = StateOf(form);
        TypeCell(window, 0, 0, "7");
        const WindowState typed = StateOf(form);
        QCOMPARE(grid->Cell(0, 0), std::string("7"));

        if (edit == "typing") {
            TypeCell(window, 2, 1, "0,9");
        } else if (edit == "paste") {
            PasteAt(grid, 1, 2, "5\t6\n7\t8\n");
        } else if (edit == "paste past") {
            PasteAt(grid, 3, 3, "5\t6\n7\t8\n");
        } else if (edit == "delete") {
            SelectBlock(grid, 1, 0, 2, 1);
            QTest::keyClick(grid, Qt::Key_Delete);
        } else if (edit == "open") {
            QTest::keyClick(grid, Qt::Key_O, Qt::ControlModifier);
        } else {
            window.Enter(form->Edit1, edit.mid(5));
            grid->setFocus(Qt::TabFocusReason);
        }
        const WindowState edited = StateOf(form);
        QVERIFY(!(edited == typed));

        Undo();
        QVERIFY(StateOf(form) == typed);
        if (currentAfterUndo.x() >= 0)
            QCOMPARE(CurrentCell(grid), currentAfterUndo);
        Undo();
        QVERIFY(StateOf(form) == start);
        QCOMPARE(CurrentCell(grid), QPoint(0, 0));
        Undo(); // nothing more
        QVERIFY(StateOf(form) == start);

        RedoByY();
        QVERIFY(StateOf(form) == typed);
        RedoByShiftZ();
        QVERIFY(StateOf(form) == edited);
        RedoByY(); // nothing more
        QVERIFY(StateOf(form) == edited);
        QVERIFY(window.errors.empty());
    }

    // As users met it: a 6 × 6 matrix opened, four values typed, the last still in its
    // editor; Ctrl+Z takes back the last value only, not the file and the typing with it.
    void ctrlZAfterOpeningAndTypingUndoesTheLastValueOnly() {
        const SixBySixFile file;
        WindowFixture window;
        TForm1* form = window.form.get();
        TStringGrid* grid = form->StringGrid1;
        QTest::keyClick(grid, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(MatrixSize, 6);
        for (int column = 0; column < 4; ++column)
            window.TypeInCell(column, 0, QString::number(column + 2));
        QVERIFY(grid->isAncestorOf(QApplication::focusWidget())); // the editor is open
        Undo();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(grid)); // and closed
        QCOMPARE(MatrixSize, 6);
        QCOMPARE(form->Edit1->Text(), std::string("6"));
        QCOMPARE(grid->Cell(3, 0), std::string("1"));
        for (int column = 0; column < 3; ++column)
            QCOMPARE(grid->Cell(column, 0), std::to_string(column + 2));
        QCOMPARE(CurrentCell(grid), QPoint(3, 0));

        // A paste, then typing: Ctrl+Z takes back the typing, then the paste.
        PasteAt(grid, 0, 4, "5\t6\n");
        TypeCell(window, 2, 4, "9");
        Undo();
        QCOMPARE(grid->Cell(2, 4), std::string("1"));
        QCOMPARE(grid->Cell(0, 4), std::string("5"));
        QCOMPARE(grid->Cell(1, 4), std::string("6"));
        Undo();
        QCOMPARE(grid->Cell(0, 4), std::string("1"));
        QCOMPARE(grid->Cell(1, 4), std::string("1"));
        QCOMPARE(CurrentCell(grid), QPoint(0, 4));
        QCOMPARE(grid->SelectedText(), std::string("1\t1\n")); // the block the paste filled

        // The three values, then the file: back to the window's start.
        for (int step = 0; step < 4; ++step)
            Undo();
        QCOMPARE(MatrixSize, 4);
        QCOMPARE(grid->Cell(0, 0), WindowFixture::Local("0,5"));
        RedoByY();
        QCOMPARE(MatrixSize, 6);
        QCOMPARE(grid->Cell(0, 0), std::string("1"));
        // A new edit drops what could be redone.
        TypeCell(window, 5, 5, "0");
        RedoByY();
        RedoByShiftZ();
        QCOMPARE(grid->Cell(0, 0), std::string("1"));
        QCOMPARE(grid->Cell(5, 5), std::string("0"));
        QVERIFY(window.errors.empty());
    }

    // A paste refused as too large changes nothing, so it is no step either: Ctrl+Z then
    // undoes the edit before it.
    void aRefusedPasteRecordsNothing() {
        WindowFixture window;
        TForm1* form = window.form.get();
        window.Enter(form->Edit1, "199");
        TypeCell(window, 0, 0, "7");
        PasteAt(form->StringGrid1, 0, 198, "1\t2\n3\t4\n5\t6\n"); // three rows from row 199
        QVERIFY(!window.LastError().empty());
        Undo();
        QCOMPARE(form->StringGrid1->Cell(0, 0), WindowFixture::Local("0,5"));
        QCOMPARE(MatrixSize, 199);
        Undo();
        QCOMPARE(MatrixSize, 4);
        QCOMPARE(form->Edit1->Text(), std::string("4"));
    }

    // Leaving by «Выход» asks only when the grid differs from the file last opened or saved,
    // or from the start.
    void leavingAsksOnlyWhenTheMatrixChanged_data() {
        QTest::addColumn<QString>("done");
        QTest::addColumn<bool>("asks");
        QTest::newRow("nothing") << "" << false;
        QTest::newRow("typing") << "type" << true;
        QTest::newRow("typing still in the editor") << "type in editor" << true;
        QTest::newRow("typing the old value back") << "type, type back" << false;
        QTest::newRow("a new size") << "size" << true;
        QTest::newRow("opening") << "open" << false;
        QTest::newRow("opening and typing") << "open, type" << true;
        QTest::newRow("opening, then undoing it") << "open, undo" << true;
        QTest::newRow("typing, then saving") << "type, save" << false;
        QTest::newRow("saving, typing, undoing") << "save, type, undo" << false;
    }

    void leavingAsksOnlyWhenTheMatrixChanged() {
        QFETCH(QString, done);
        QFETCH(bool, asks);
        QTemporaryDir folder;
        const std::string opened = folder.filePath("открыть.csv").toStdString();
        const std::string saved = folder.filePath("сохранить.csv").toStdString();
        WriteFile(opened, SixBySix());
        SetFileChooser(
            [&](TFileDialogKind kind) { return kind == TFileDialogKind::Open ? opened : saved; });
        WindowFixture window;
        TForm1* form = window.form.get();
        for (const QString& action : done.split(", ", Qt::SkipEmptyParts)) {
            if (action == "type")
                TypeCell(window, 1, 1, "7");
            else if (action == "type back")
                TypeCell(window, 1, 1, "0");
            else if (action == "type in editor")
                window.TypeInCell(1, 1, "7");
            else if (action == "size")
                window.Enter(form->Edit1, "5");
            else if (action == "open")
                QTest::keyClick(form->StringGrid1, Qt::Key_O, Qt::ControlModifier);
            else if (action == "save")
                QTest::keyClick(form->StringGrid1, Qt::Key_S, Qt::ControlModifier);
            else if (action == "undo")
                Undo();
        }
        QVERIFY(window.errors.empty());
        QVERIFY(window.questions.empty()); // nothing asked before leaving
        QTest::mouseClick(form->Button2, Qt::LeftButton);
        QVERIFY(!form->isVisible()); // answered Нет, when asked
        QCOMPARE(window.questions.size(), size_t(asks ? 1 : 0));
        if (asks) {
            const AskedQuestion& question = window.questions.front();
            QCOMPARE(question.caption, Application->Title());
            QCOMPARE(question.text, std::string("Сохранить изменения матрицы?"));
            QCOMPARE(question.buttons.yes, std::string("Да"));
            QCOMPARE(question.buttons.no, std::string("Нет"));
            QCOMPARE(question.buttons.cancel, std::string("Отмена"));
        }
    }

    // The close box asks as «Выход» does. Да saves through the save dialog and closes, unless
    // the dialog is cancelled or the save fails; Нет closes; Отмена stays with every edit.
    void theAnswerDecidesWhetherTheWindowCloses_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("saveTo"); // "": the dialog cancelled
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("saved");
        QTest::newRow("Да") << int(TAnswer::Yes) << "matrix.csv" << true << true;
        QTest::newRow("Да, the dialog cancelled") << int(TAnswer::Yes) << "" << false << false;
        QTest::newRow("Да, the save failing")
            << int(TAnswer::Yes) << "no such folder/matrix.csv" << false << false;
        QTest::newRow("Нет") << int(TAnswer::No) << "matrix.csv" << true << false;
        QTest::newRow("Отмена") << int(TAnswer::Cancel) << "matrix.csv" << false << false;
    }

    void theAnswerDecidesWhetherTheWindowCloses() {
        QFETCH(int, answer);
        QFETCH(QString, saveTo);
        QFETCH(bool, closes);
        QFETCH(bool, saved);
        QTemporaryDir folder;
        const std::string path = folder.filePath(saveTo).toStdString();
        SetFileChooser([&](TFileDialogKind) -> std::optional<std::string> {
            if (saveTo.isEmpty())
                return std::nullopt;
            return path;
        });
        WindowFixture window;
        window.answer = static_cast<TAnswer>(answer);
        TForm1* form = window.form.get();
        TypeCell(window, 1, 1, "7");
        window.TypeInCell(2, 1, "8"); // still in its editor
        const WindowState typed = StateOf(form);
        QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(
            form->windowHandle());
        QCOMPARE(window.questions.size(), size_t(1));
        QCOMPARE(form->isVisible(), !closes);
        QCOMPARE(QFileInfo(QString::fromStdString(path)).isFile(), saved);
        if (saved)
            QCOMPARE(FileText(QString::fromStdString(path)),
                     WindowFixture::Local("0,5;0,2;0,3;0\n0,5;7;8;0,2\n1;0;0;0\n1;0;0;0\n"));
        QCOMPARE(window.errors.empty(), saveTo != "no such folder/matrix.csv");
        if (closes)
            return;
        // Nothing lost: the texts, and the steps to undo.
        QVERIFY(StateOf(form) == typed);
        form->StringGrid1->setFocus(Qt::OtherFocusReason);
        Undo();
        QCOMPARE(form->StringGrid1->Cell(2, 1), WindowFixture::Local("0,3"));
        Undo();
        QCOMPARE(form->StringGrid1->Cell(1, 1), std::string("0"));
    }

    // Closing during a long run asks too; told to stay, the window keeps running.
    void aRunGoesOnWhenTheUserStays() {
        WindowFixture window;
        window.answer = TAnswer::Cancel;
        TForm1* form = window.form.get();
        TypeCell(window, 0, 0, "0,50"); // the same number, another text
        window.Enter(form->Edit2, "2147483647");
        // Told to stay, the window lets the run report again: the dialog's bar moves on, and
        // then the run is cancelled as a person would.
        bool ranOn = false;
        WhenProgressShows([&window] { window.PressSimulate(); },
                          [&](QProgressDialog* dialog) {
                              QWindowSystemInterface::handleCloseEvent<
                                  QWindowSystemInterface::SynchronousDelivery>(
                                  form->windowHandle());
                              auto* bar = dialog->findChild<QProgressBar*>();
                              QVERIFY(bar != nullptr);
                              QObject::connect(bar, &QProgressBar::valueChanged, dialog,
                                               [&ranOn, dialog](int value) {
                                                   if (ranOn)
                                                       return;
                                                   ranOn = value < dialog->maximum();
                                                   dialog->cancel();
                                               });
                          });
        QCOMPARE(window.questions.size(), size_t(1));
        QVERIFY(ranOn); // still running after the close was refused
        QVERIFY(form->isVisible());
        QVERIFY(window.errors.empty());
        QCOMPARE(window.Result(), std::string("Edit5")); // cancelled at last, as a person would
    }

    // The real box: titled as the error box is, the question as plain text, the buttons in
    // Russian; Escape answers Отмена.
    void theRealQuestionBoxAsksInRussianAndEscapeStays() {
        WindowFixture window;
        TForm1* form = window.form.get();
        TypeCell(window, 1, 1, "<b>7</b>");
        Application->SetQuestionBoxPresenter(nullptr);
        RealQuestionBox seen;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || seen.shown)
                return;
            seen.shown = true;
            seen.title = box->windowTitle();
            seen.text = box->text();
            seen.format = box->textFormat();
            seen.icon = box->icon();
            for (QAbstractButton* button : box->buttons())
                seen.buttons << button->text();
            QTest::keyClick(box, Qt::Key_Escape);
        });
        poll.start(5);
        QTest::mouseClick(form->Button2, Qt::LeftButton);
        poll.stop();
        QVERIFY(seen.shown);
        QCOMPARE(seen.title, QString::fromStdString(Application->Title()));
        QCOMPARE(seen.text, QString("Сохранить изменения матрицы?"));
        QCOMPARE(seen.format, Qt::PlainText);
        QCOMPARE(seen.icon, QMessageBox::Question);
        seen.buttons.sort();
        QCOMPARE(seen.buttons, QStringList({"Да", "Нет", "Отмена"}));
        QVERIFY(form->isVisible());
        QCOMPARE(form->StringGrid1->Cell(1, 1), std::string("<b>7</b>"));
    }
};

int main(int argc, char** argv) {
    return RunWindowTests<EditingTest>(argc, argv);
}

#include "EditingTest.moc"
