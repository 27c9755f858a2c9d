// Matrices in and out of the grid: the clipboard as spreadsheets use it, and matrix files.
#include "WindowFixture.h"

#include "GridActions.h"
#include "SavedPictures.h"
#include "TFileDialog.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

#include <fstream>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// What must hold after an input the window refused: the size and every text as they were.
struct Unchanged {
    // Takes the snapshot at construction, so it has to be built after the test has set the window
    // up and before the input that should be refused.
    explicit Unchanged(WindowFixture& window)
        : window(window), size(MatrixSize), edit1(window.form->Edit1->Text()),
          texts(GridTexts(window.form->StringGrid1)) {}
    // A failed QCOMPARE returns from this method only: the failure is recorded, but the calling
    // test goes on with its next line.
    void Check() const {
        QCOMPARE(MatrixSize, size);
        QCOMPARE(window.form->Edit1->Text(), edit1);
        QVERIFY(GridTexts(window.form->StringGrid1) == texts);
    }
    // Held by reference, so the fixture must outlive the snapshot; the tests declare the window
    // first.
    WindowFixture& window;
    int32_t size;
    std::string edit1;
    MatrixTexts texts;
};

} // namespace

// The tests lean on the fixture's starting matrix of 4 by 4, whose first two rows are 0,5 0,2 0,3
// 0 and 0,5 0 0,3 0,2. Grid coordinates go column first, row second, both from 0, while messages
// to the user count from 1. The file chooser replaces the dialog, and refusals are read from the
// fixture's errors.
class MatrixInOutTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this after each test and each data row. The choosers capture a test's local
    // path by reference, so one left installed would refer to a string that is gone.
    void cleanup() { SetFileChooser(nullptr); }

    void aCopiedBlockPastesElsewhereAsTheSameTexts() {
        WindowFixture window;
        TStringGrid* grid = window.form->StringGrid1;
        SelectBlock(grid, 0, 0, 1, 1);
        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        const std::string copied = QGuiApplication::clipboard()->text().toStdString();
        // Tabs part the cells and every row ends in a newline, the last one included. Local puts
        // in the decimal separator in use, so the check holds under a comma or a period.
        QCOMPARE(copied, WindowFixture::Local("0,5\t0,2\n0,5\t0\n"));
        // A block of 2 by 2 at column 2, row 2 ends exactly at the edge of the 4 by 4 grid, so the
        // size must stay 4. The source and the target do not overlap, which lets the loop compare
        // them in place.
        PasteAt(grid, 2, 2, copied);
        QVERIFY(window.errors.empty());
        QCOMPARE(MatrixSize, 4);
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 2; ++column)
                QCOMPARE(grid->Cell(2 + column, 2 + row), grid->Cell(column, row));
    }

    void aBlockReachingPastTheGridGrowsTheSize_data() {
        QTest::addColumn<QString>("separator");
        QTest::newRow("tabs, as from a spreadsheet") << "\t";
        QTest::newRow("semicolons, as from a file") << ";";
        QTest::newRow("spaces, as from a text editor") << "   ";
    }

    void aBlockReachingPastTheGridGrowsTheSize() {
        QFETCH(QString, separator);
        WindowFixture window;
        TStringGrid* grid = window.form->StringGrid1;
        std::string block;
        // Each value spells its own place, ten times the row plus the column, so a shifted or
        // transposed paste is noticed: row 1, column 3 holds 13, where a transposed block would
        // hold 31.
        for (int row = 0; row < 5; ++row) {
            for (int column = 0; column < 5; ++column)
                block +=
                    (column > 0 ? separator.toStdString() : "") + std::to_string(10 * row + column);
            // Rows end in CRLF; a carriage return left in a row's last cell would spoil the
            // comparison with «44».
            block += "\r\n";
        }
        PasteAt(grid, 0, 0, block);
        QVERIFY(window.errors.empty());
        QCOMPARE(MatrixSize, 5);
        // The size field has to follow the grid, not only the MatrixSize variable.
        QCOMPARE(window.form->Edit1->Text(), std::string("5"));
        QCOMPARE(grid->ColCount(), 5);
        QCOMPARE(grid->Cell(4, 4), std::string("44"));
        QCOMPARE(grid->Cell(3, 1), std::string("13"));
    }

    void aPastePastTheLimitChangesNothing() {
        WindowFixture window;
        // The size is raised before the snapshot, so «unchanged» means 199 here and not the
        // starting 4.
        window.Enter(window.form->Edit1, "199");
        const Unchanged before(window);
        // Three rows from row index 198 need 198 + 3 = 201 rows, one more than allowed. The
        // refusal covers the whole block, including the first row, which would have fitted.
        PasteAt(window.form->StringGrid1, 0, 198, "1\t2\n3\t4\n5\t6\n");
        QCOMPARE(window.LastError(),
                 std::string("Размерность матрицы 201 слишком велика: можно не больше 200."));
        before.Check();
    }

    void aBlockPastedInsideACellsEditorGoesToTheGrid() {
        WindowFixture window;
        TStringGrid* grid = window.form->StringGrid1;
        window.TypeInCell(1, 1, "7");
        QVERIFY(grid->isAncestorOf(QApplication::focusWidget())); // the editor is open
        QGuiApplication::clipboard()->setText("1;2\n3;4\n");
        // The key goes to the editor and not to the grid, as it would when a person is typing. The
        // block must still land in the cells, its top left at the edited cell, replacing the
        // unfinished «7»: the 1 at column 1, row 1, and the 4 at column 2, row 2.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(grid->Cell(1, 1), std::string("1"));
        QCOMPARE(grid->Cell(2, 2), std::string("4"));
    }

    void deleteClearsTheSelectionAndCtrlASelectsAll() {
        WindowFixture window;
        TStringGrid* grid = window.form->StringGrid1;
        grid->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
        // The starting grid is 4 by 4, so all of it is 16 cells.
        QCOMPARE(grid->selectionModel()->selectedIndexes().size(), 16);
        // Columns 1 and 2 of the first two rows are cleared; the cells checked below in columns 0
        // and 3 border the block on either side and must keep their texts.
        SelectBlock(grid, 1, 0, 2, 1);
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(grid->Cell(1, 0), std::string());
        QCOMPARE(grid->Cell(2, 1), std::string());
        QCOMPARE(grid->Cell(0, 0), WindowFixture::Local("0,5"));
        QCOMPARE(grid->Cell(3, 1), WindowFixture::Local("0,2"));
    }

    // The menu in groups, "|" a line between them: the files, undo and redo, the cells, the
    // user's guide.
    void theGridOffersOpenAndSave() {
        WindowFixture window;
        QStringList captions;
        // An action without a shortcut still gets the joining space, which is why the expected
        // «Варианты для группы… » ends in one. The default form of toString is the portable one,
        // so the key names do not vary with the locale.
        for (QAction* action : window.form->StringGrid1->actions())
            captions << (action->isSeparator()
                             ? QString("|")
                             : action->text() + " " + action->shortcut().toString());
        QCOMPARE(captions, QStringList({"Открыть матрицу… Ctrl+O", "Сохранить матрицу… Ctrl+S",
                                        "Варианты для группы… ", "|", "Отменить Ctrl+Z",
                                        "Вернуть Ctrl+Y", "|", "Копировать Ctrl+C",
                                        "Вставить Ctrl+V", "Удалить Del", "|", "Справка F1"}));
    }

    // Each cell command of the menu does what its key does, on a block of the default matrix:
    // the same cells, the same clipboard, and one step that Ctrl+Z undoes.
    void theMenusCellCommandsAreTheirKeys_data() {
        QTest::addColumn<QString>("caption");
        // Key and modifiers travel as plain integers and are turned back into Qt's enums where the
        // key is clicked.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("copy") << "Копировать" << int(Qt::Key_C) << int(Qt::ControlModifier);
        QTest::newRow("paste") << "Вставить" << int(Qt::Key_V) << int(Qt::ControlModifier);
        QTest::newRow("delete") << "Удалить" << int(Qt::Key_Delete) << int(Qt::NoModifier);
    }

    void theMenusCellCommandsAreTheirKeys() {
        QFETCH(QString, caption);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        // What one run leaves behind: the cells before and after the command, the clipboard after
        // it, and the cells after one Ctrl+Z.
        struct Outcome {
            MatrixTexts before, cells;
            QString clipboard;
            MatrixTexts undone;
        };
        // Runs the whole scenario in a window of its own, so neither run inherits the other's
        // cells or undo steps. The clipboard belongs to the application and outlives the window,
        // so it is filled anew each time.
        const auto command = [&](bool byMenu) {
            WindowFixture window;
            TStringGrid* grid = window.form->StringGrid1;
            // For paste this is the source, a block of the same 2 by 2 shape as the selection; for
            // copy it is the old content that has to be replaced.
            QGuiApplication::clipboard()->setText("7;8\n9;1\n");
            SelectBlock(grid, 1, 0, 2, 1);
            const MatrixTexts before = GridTexts(grid);
            if (byMenu) {
                QAction* chosen = nullptr;
                for (QAction* action : grid->actions())
                    if (action->text() == caption)
                        chosen = action;
                // If no action bears the caption, nothing runs, and the comparison with the key's
                // outcome then fails in place of a null pointer being followed.
                if (chosen != nullptr)
                    chosen->trigger();
            } else {
                QTest::keyClick(grid, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            }
            // The cells and clipboard are taken before Ctrl+Z is sent; the undone cells are filled
            // in after it.
            Outcome outcome{before, GridTexts(grid), QGuiApplication::clipboard()->text(), {}};
            QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
            outcome.undone = GridTexts(grid);
            return outcome;
        };
        const Outcome byKey = command(false);
        const Outcome byMenu = command(true);
        QCOMPARE(byMenu.cells, byKey.cells);
        QCOMPARE(byMenu.clipboard, byKey.clipboard);
        QCOMPARE(byMenu.undone, byKey.undone);
        // And the key did something: the cells or the clipboard changed, and Ctrl+Z put the
        // cells back.
        QVERIFY(byKey.cells != byKey.before || byKey.clipboard != "7;8\n9;1\n");
        // Holds for copy as well: it changes no cell, so in a fresh window Ctrl+Z has nothing to
        // take back.
        QCOMPARE(byKey.undone, byKey.before);
    }

    // The grid's keys stay the grid's: Ctrl+C in a field, or in a cell's editor, copies the
    // text selected there.
    void ctrlCElsewhereCopiesWhatIsSelectedThere() {
        WindowFixture window;
        window.form->Edit2->setFocus(Qt::TabFocusReason);
        window.form->Edit2->selectAll();
        QTest::keyClick(window.form->Edit2, Qt::Key_C, Qt::ControlModifier);
        // «100» is the text the field starts with, and not a cell of the grid.
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("100"));
        window.TypeInCell(1, 1, "0,75");
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor != nullptr && window.form->StringGrid1->isAncestorOf(editor));
        // Start 2, length 2: of «0,75» that selects «75». Copying the whole cell or the whole
        // editor text would give a different clipboard.
        editor->setSelection(2, 2);
        QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("75"));
    }

    // A pasted block is read as a file's cells are; where a cell holds no number, nothing
    // goes in, and the message names where. The rows give the block, pasted at row 2,
    // column 1, and the texts of row 2 after it ("=" for the block refused).
    void aPasteIsReadAsAFileIs_data() {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QStringList>("row");
        QTest::addColumn<QString>("refusal");
        // Row 2 of the starting matrix, the one the block is pasted over; a refused block must
        // leave it like this.
        const QStringList unchanged = {"0,5", "0", "0,3", "0,2"};
        QTest::newRow("a period number") << "0.1" << QStringList{"0,1", "0", "0,3", "0,2"} << "";
        // With periods as decimals the commas can only part cells, so this is four cells and fills
        // the whole row.
        QTest::newRow("a line of an English CSV")
            << "0.25,0.25,0.5,0" << QStringList{"0,25", "0,25", "0,5", "0"} << "";
        // The tab at the end closes the second cell and does not open a third, so the third column
        // keeps its 0,3 and is not emptied.
        QTest::newRow("a trailing tab") << "1\t0\t\n" << QStringList{"1", "0", "0,3", "0,2"} << "";
        // A run of spaces counts as one separator: two cells, with no empty one between them.
        QTest::newRow("numbers lined up by spaces")
            << "0,4  0,6" << QStringList{"0,4", "0,6", "0,3", "0,2"} << "";
        // The numbers of the second line are not pasted either: one cell that is no number keeps
        // the whole block out. The line and column in the message are those of the pasted text,
        // not of the grid.
        QTest::newRow("a header row of words")
            << "Из\tв 1\tв 2\n1\t0,5\t0,5" << unchanged
            << "Вставленный текст, строка 1, столбец 1: «Из» — не число; ничего не вставлено.";
        // The first line is all numbers, yet it must not go in before the second is found bad, so
        // the block has to be checked in full before any cell is written.
        QTest::newRow("a word further in")
            << "0,5;0,5\n0,5;половина" << unchanged
            << "Вставленный текст, строка 2, столбец 2: «половина» — не число; ничего не "
               "вставлено.";
    }

    void aPasteIsReadAsAFileIs() {
        QFETCH(QString, block);
        QFETCH(QStringList, row);
        QFETCH(QString, refusal);
        WindowFixture window;
        TStringGrid* grid = window.form->StringGrid1;
        PasteAt(grid, 0, 1, block.toStdString()); // as written, under either separator
        // Rows with an empty refusal expect no message at all, for LastError is empty when nothing
        // was reported.
        QCOMPARE(window.LastError(), refusal.toStdString());
        QCOMPARE(MatrixSize, 4);
        for (int column = 0; column < 4; ++column)
            QCOMPARE(grid->Cell(column, 1), WindowFixture::Local(row[column].toStdString()));
    }

    // "1,5" under a comma separator is one number, not two cells.
    void aCommaNumberPastesAsOneCell() {
        if (DecimalSeparator() != U',')
            QSKIP("the comma is this locale's list separator");
        WindowFixture window;
        PasteAt(window.form->StringGrid1, 0, 0, "1,5");
        QCOMPARE(window.form->StringGrid1->Cell(0, 0), std::string("1,5"));
        // Split at the comma, the text would have put a 5 here; the old 0,2 shows that only one
        // cell was written.
        QCOMPARE(window.form->StringGrid1->Cell(1, 0), WindowFixture::Local("0,2"));
    }

    // Ctrl+Z puts back the grid and the size as they were before the last paste, Delete or
    // opened file; once each is undone, another Ctrl+Z has nothing more to undo.
    void ctrlZUndoesThePasteTheDeleteOrTheFile() {
        QTemporaryDir folder;
        const std::string path = folder.filePath("два.csv").toStdString();
        WriteFile(path, "0;1\n0;1\n");
        // The chooser ignores which dialog was asked for and answers with the same path, so one
        // setting serves both opening and saving.
        SetFileChooser([&](TFileDialogKind) { return path; });
        WindowFixture window;
        TForm1* form = window.form.get();
        TStringGrid* grid = form->StringGrid1;
        const MatrixTexts start = GridTexts(grid);
        auto undo = [&] { QTest::keyClick(form, Qt::Key_Z, Qt::ControlModifier); };

        // From column 3, row 3 a block of 2 by 2 needs 3 + 2 = 5, so this step changes the size as
        // well as the cells, and one undo must bring back both, with the size field.
        PasteAt(grid, 3, 3, "1\t2\n3\t4\n");
        QCOMPARE(MatrixSize, 5);
        undo();
        QCOMPARE(MatrixSize, 4);
        QCOMPARE(form->Edit1->Text(), std::string("4"));
        QVERIFY(GridTexts(grid) == start);

        SelectBlock(grid, 0, 0, 1, 1);
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(grid->Cell(0, 0), std::string());
        undo();
        QVERIFY(GridTexts(grid) == start);

        // Opening sets the size to that of the file, 2, so the undo after it has to grow the grid
        // again and refill the cells that were cut off.
        QTest::keyClick(form, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(MatrixSize, 2);
        undo();
        QCOMPARE(MatrixSize, 4);
        QVERIFY(GridTexts(grid) == start);
        // A fourth undo after three steps: it must neither report an error nor go past the
        // starting matrix.
        undo();
        QVERIFY(window.errors.empty());
        QVERIFY(GridTexts(grid) == start);
        // Runs the simulation to show that the restored texts are what the calculation reads, and
        // not merely what the grid displays. aSavedMatrixOpensAgainToTheSameTexts expects the same
        // figure for the same matrix.
        window.PressSimulate();
        QCOMPARE(window.Result(), WindowFixture::Local("33,71"));
    }

    void aSavedMatrixOpensAgainToTheSameTexts() {
        QTemporaryDir folder;
        const std::string path = folder.filePath("матрица.csv").toStdString();
        SetFileChooser([&](TFileDialogKind) { return path; });
        WindowFixture window;
        TStringGrid* grid = window.form->StringGrid1;
        const MatrixTexts saved = GridTexts(grid);
        QTest::keyClick(window.form.get(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(window.errors.empty());
        std::ifstream file(path);
        std::string firstLine;
        std::getline(file, firstLine);
        // Cells are parted by semicolons, which leaves the comma free to be the decimal separator;
        // the numbers keep the separator in use.
        QCOMPARE(firstLine, WindowFixture::Local("0,5;0,2;0,3;0"));

        // Shrinks the grid and alters a cell, so that the comparison after opening cannot pass on
        // texts that were there all along.
        window.Enter(window.form->Edit1, "2");
        grid->SetCell(0, 0, "1");
        QTest::keyClick(window.form.get(), Qt::Key_O, Qt::ControlModifier);
        QVERIFY(window.errors.empty());
        QCOMPARE(MatrixSize, 4);
        QCOMPARE(window.form->Edit1->Text(), std::string("4"));
        QVERIFY(GridTexts(grid) == saved);
        window.PressSimulate();
        QCOMPARE(window.Result(), WindowFixture::Local("33,71"));
    }

    // What a spreadsheet, a CSV file or a text editor wrote goes in alike by Ctrl+V and by
    // Ctrl+O: pasted at the top left of the starting grid, then opened as a file.
    void aTextPastesAsItOpensAsAFile_data() {
        QTest::addColumn<QString>("text");
        const auto local = [](const char* text) {
            return QString::fromStdString(WindowFixture::Local(text));
        };
        QTest::newRow("quoted cells, as a CSV file writes them")
            << local("\"0,5\";\"0,5\"\r\n\"1\";\"0\"\r\n");
        // The quotes shield the decimal comma while bare commas part the cells. The comma that
        // ends each line does not make a third, empty column.
        QTest::newRow("quoted because a comma separates")
            << local("\"0,5\"") + "," + local("\"0,5\"") + ",\n1,\"0\",\n";
        QTest::newRow("a spreadsheet's copy") << "0,5\t0,5\t\n1\t0\t\n";
        // The second line begins with spaces, which must not count as an empty first cell.
        QTest::newRow("lined up by spaces") << "0,5   0,5\n  1     0\n";
        // The blank line is skipped and not read as a row, so the text is still 2 by 2.
        QTest::newRow("a blank line between rows that end in a separator") << "0,5;0,5;\n\n1;0;\n";
    }

    void aTextPastesAsItOpensAsAFile() {
        QFETCH(QString, text);
        // Every row of the table spells this same matrix, so one expected value serves both the
        // paste and the file.
        const MatrixTexts expected = {{WindowFixture::Local("0,5"), WindowFixture::Local("0,5")},
                                      {"1", "0"}};
        WindowFixture window;
        TStringGrid* grid = window.form->StringGrid1;
        PasteAt(grid, 0, 0, text.toStdString());
        QCOMPARE(window.LastError(), std::string());
        // This is where the two ways differ: a paste covers the corner of the 4 by 4 grid and
        // leaves its size, while opening the same text as a file makes the matrix 2 by 2.
        QCOMPARE(MatrixSize, 4);
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 2; ++column)
                QCOMPARE(grid->Cell(column, row), expected[row][column]);
        QTemporaryDir folder;
        const std::string path = folder.filePath("matrix.csv").toStdString();
        WriteFile(path, text.toStdString());
        SetFileChooser([&](TFileDialogKind) { return path; });
        QTest::keyClick(window.form.get(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(window.LastError(), std::string());
        QCOMPARE(MatrixSize, 2);
        QVERIFY(GridTexts(grid) == expected);
    }

    void aFileWithTheOtherSeparatorOpensWithTheOneInUse() {
        QTemporaryDir folder;
        const std::string path = folder.filePath("english.csv").toStdString();
        // A period file with comma cells, and a tab file with comma decimals.
        WriteFile(path, "0.5,0.5\n1,0\n");
        SetFileChooser([&](TFileDialogKind) { return path; });
        WindowFixture window;
        QTest::keyClick(window.form.get(), Qt::Key_O, Qt::ControlModifier);
        QVERIFY(window.errors.empty());
        QCOMPARE(MatrixSize, 2);
        // The file's «0.5» is shown with the separator in use, and its comma has parted two cells.
        QCOMPARE(window.form->StringGrid1->Cell(1, 0), WindowFixture::Local("0,5"));
        // The same path is written again with other contents, so the second opening has to read
        // the file anew.
        WriteFile(path, "0,25\t0,75\n1\t0\n");
        QTest::keyClick(window.form.get(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(window.form->StringGrid1->Cell(1, 0), WindowFixture::Local("0,75"));
    }

    void aBadFileChangesNothingAndNamesTheLine_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("message"); // after the file's name
        QTest::newRow("ragged rows") << QByteArray("0,5;0,5\n1\n")
                                     << "», строка 2: в строке 1 ячейка, а у квадратной "
                                        "матрицы из 2 строк должно быть 2 ячейки.";
        // The line is counted as an editor counts it, the blank ones between rows included.
        QTest::newRow("a short row after blank lines")
            << QByteArray("0,5;0,5\n\n \n1\n")
            << "», строка 4: в строке 1 ячейка, а у квадратной матрицы из 2 строк должно быть "
               "2 ячейки.";
        QTest::newRow("a quote left open")
            << QByteArray("0,5;0,5\n1;\"0\n") << "», строка 2: в столбце 2 кавычка не закрыта.";
        // 201 rows of one cell are neither square nor within the limit; the expected message shows
        // that the row count is reported first.
        QByteArray tooMany;
        for (int row = 0; row < 201; ++row)
            tooMany += "1\n";
        QTest::newRow("201 rows")
            << tooMany << "»: в нём 201 строка, а в матрице может быть не больше 200 строк.";
        // The byte FF occurs nowhere in valid UTF-8. The column is a QByteArray so that it reaches
        // the file as it is, without conversion through QString.
        QTest::newRow("not UTF-8")
            << QByteArray("0,5;0,5\n1;\xff\n") << "», строка 2: текст не в кодировке UTF-8.";
        // Blank lines are not rows, so a file made only of them holds no matrix.
        QTest::newRow("empty") << QByteArray("\n\n") << "» пуст: в нём нет матрицы.";
    }

    void aBadFileChangesNothingAndNamesTheLine() {
        QFETCH(QByteArray, contents);
        QFETCH(QString, message);
        QTemporaryDir folder;
        const std::string path = folder.filePath("bad.csv").toStdString();
        WriteFile(path, contents.toStdString());
        SetFileChooser([&](TFileDialogKind) { return path; });
        WindowFixture window;
        const Unchanged before(window);
        QTest::keyClick(window.form.get(), Qt::Key_O, Qt::ControlModifier);
        // The table's messages begin with the closing quote, because the path, known only once the
        // folder exists, is put in before them.
        QCOMPARE(QString::fromStdString(window.LastError()),
                 "Файл «" + QString::fromStdString(path) + message);
        before.Check();
    }

    void aFileThatCannotBeReadIsRefusedAtOnceSayingWhy_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "missing.csv"
                                 << "нет такого файла";
        // Opening a FIFO nobody writes to would freeze the window until somebody did.
        QTest::newRow("a FIFO") << "pipe.csv"
                                << "это именованный канал (FIFO), а не файл";
        QTest::newRow("a folder") << "folder.csv"
                                  << "это папка, а не файл";
    }

    void aFileThatCannotBeReadIsRefusedAtOnceSayingWhy() {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        // The pipe and the folder are made for every data row, and the name picks which of them is
        // opened; «missing.csv» is never created. mkfifo takes a path in bytes, hence the local
        // encoding.
        QVERIFY(::mkfifo(folder.filePath("pipe.csv").toLocal8Bit().constData(), 0600) == 0);
        QVERIFY(QDir(folder.path()).mkdir("folder.csv"));
        const std::string path = folder.filePath(name).toStdString();
        SetFileChooser([&](TFileDialogKind) { return path; });
        WindowFixture window;
        const Unchanged before(window);
        QTest::keyClick(window.form.get(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(QString::fromStdString(window.LastError()), "Не удалось прочитать файл «" +
                                                                 QString::fromStdString(path) +
                                                                 "»: " + reason + ".");
        before.Check();
    }

    void aHalfFilledMatrixSavesAndOpensAsItWas() {
        // A teacher's exercise: the size grown to 5, the new cells left empty, a note in one.
        QTemporaryDir folder;
        const std::string path = folder.filePath("exercise.csv").toStdString();
        SetFileChooser([&](TFileDialogKind) { return path; });
        WindowFixture window;
        TStringGrid* grid = window.form->StringGrid1;
        window.Enter(window.form->Edit1, "5");
        // The text holds a semicolon, a space and quotes, so it comes back whole only if saving
        // quotes the cell and doubles or otherwise marks the quotes inside it.
        grid->SetCell(4, 0, "p; \"q\"");
        const MatrixTexts saved = GridTexts(grid);
        QTest::keyClick(window.form.get(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(window.errors.empty());

        // Cuts away the fifth row and column, so the empty cells and the note must come from the
        // file.
        window.Enter(window.form->Edit1, "2");
        QTest::keyClick(window.form.get(), Qt::Key_O, Qt::ControlModifier);
        QVERIFY(window.errors.empty());
        QCOMPARE(MatrixSize, 5);
        QVERIFY(GridTexts(grid) == saved);
        // The run checks the cells as it always does, row by row.
        window.PressSimulate();
        // Saving and opening accept a cell that is no number; only the run refuses it. It stops at
        // the first such cell going row by row, here column 5 of row 1.
        QCOMPARE(window.LastError(), std::string("'p; \"q\"' is not a valid floating point value.\n"
                                                 "Ячейка: строка 1, столбец 5."));
        // With the note replaced by a number the run gets past row 1 and stops at the next empty
        // cell, row 2, column 5.
        grid->SetCell(4, 0, "0");
        window.PressSimulate();
        QCOMPARE(window.LastError(), std::string("'' is not a valid floating point value.\n"
                                                 "Ячейка: строка 2, столбец 5."));
    }

    // A cell or a pasted block that looks like markup reaches the box as the text it is.
    void markupFromAFileOrAPasteReachesTheBoxAsText() {
        QTemporaryDir folder;
        const std::string path = folder.filePath("exercise.csv").toStdString();
        // Read as rich text, this would show a green heading, and the comment opened at the end
        // would hide the rest of the message. It has no semicolon, so in the file it stays one
        // cell.
        const std::string markup = "<h1 style=color:green>Всё в порядке</h1><!--";
        WriteFile(path, markup + ";0\n1;0\n");
        SetFileChooser([&](TFileDialogKind) { return path; });
        WindowFixture window;
        QTest::keyClick(window.form.get(), Qt::Key_O, Qt::ControlModifier);
        QVERIFY(window.errors.empty());
        // The text format is a property of the real message box, so this test reads that box and
        // not the fixture's list of errors.
        const RealErrorBox run = ReadRealErrorBox([&] { window.PressSimulate(); });
        QVERIFY(run.shown);
        QCOMPARE(run.format, Qt::PlainText);
        QCOMPARE(run.text, QString::fromStdString("'" + markup +
                                                  "' is not a valid floating point value.\n"
                                                  "Ячейка: строка 1, столбец 1."));
        // A refused paste quotes the text in a message of its own, so it is checked apart from the
        // run's message.
        const RealErrorBox paste = ReadRealErrorBox(
            [&] { PasteAt(window.form->StringGrid1, 0, 0, "<b>Вставлено</b>\t1"); });
        QVERIFY(paste.shown);
        QCOMPARE(paste.format, Qt::PlainText);
        QVERIFY2(paste.text.contains("<b>Вставлено</b>"), qPrintable(paste.text));
    }

    // Escapes, a right-to-left override and NUL opened from a file are named in the run's
    // message, never sent raw to the box, and the message says which cell holds them.
    void aCellOpenedFromAFileIsQuotedVisiblyAndNamed() {
        QTemporaryDir folder;
        const std::string path = folder.filePath("exercise.csv").toStdString();
        // The length is given because the text holds a NUL, at which a plain literal would end. It
        // is 8 bytes for the first line, then 3 for «1;1», 1 for the escape, 3 for «[2J», 3 for
        // the override in UTF-8, 1 for the NUL and 1 for the newline: 20.
        WriteFile(path, std::string("0.5;0.5\n1;1\x1b[2J\u202E\0\n", 20));
        SetFileChooser([&](TFileDialogKind) { return path; });
        WindowFixture window;
        QTest::keyClick(window.form.get(), Qt::Key_O, Qt::ControlModifier);
        QVERIFY(window.errors.empty());
        window.PressSimulate();
        // Each control character appears as a readable code, so the box shows it without obeying
        // it, and the NUL does not cut the message short.
        QCOMPARE(window.LastError(), std::string("'1\\x1B[2J\\u202E\\x00' is not a valid floating "
                                                 "point value.\nЯчейка: строка 2, столбец 2."));
    }

    // Past a file-size limit (ulimit -f) a save fails with its reason; the window, the grid
    // and the old file stay.
    void aSavePastTheFileSizeLimitFailsAndTheWindowStays() {
        QTemporaryDir folder;
        const std::string path = folder.filePath("exercise.csv").toStdString();
        WriteFile(path, "old");
        SetFileChooser([&](TFileDialogKind) { return path; });
        WindowFixture window;
        const MatrixTexts texts = GridTexts(window.form->StringGrid1);
        rlimit before{};
        QVERIFY(::getrlimit(RLIMIT_FSIZE, &before) == 0);
        // Only the soft limit is lowered. The hard one stays, which lets the process raise the
        // soft limit again afterwards.
        rlimit small = before;
        small.rlim_cur = 16; // the default matrix takes about 50 bytes
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
        // A write past the limit also raises SIGXFSZ, which by default ends the process, so the
        // test goes on only if the program does not leave that signal at its default. The limit
        // holds for the whole process and is lifted before any check, so a failing check cannot
        // leave it in force.
        QTest::keyClick(window.form.get(), Qt::Key_S, Qt::ControlModifier);
        ::setrlimit(RLIMIT_FSIZE, &before);
        QVERIFY2(window.LastError().find("файл больше, чем разрешено записывать") !=
                     std::string::npos,
                 window.LastError().c_str());
        QVERIFY(window.form->isVisible());
        QVERIFY(GridTexts(window.form->StringGrid1) == texts);
        // The old contents must survive the failed save whole, neither cut to nothing nor half
        // replaced.
        QCOMPARE(FileText(QString::fromStdString(path)), std::string("old"));
    }

    void aFileFromWindowsOpens() {
        // Notepad's and Excel's «CSV UTF-8» put a byte-order mark first, and CRLF line ends.
        QTemporaryDir folder;
        const std::string path = folder.filePath("windows.csv").toStdString();
        // The literal is split after the mark because a hex escape takes in every hex digit that
        // follows: joined, the «0» of «0,5» would become part of the last escape.
        WriteFile(path, "\xEF\xBB\xBF"
                        "0,5;0,5\r\n1;0\r\n");
        SetFileChooser([&](TFileDialogKind) { return path; });
        WindowFixture window;
        QTest::keyClick(window.form.get(), Qt::Key_O, Qt::ControlModifier);
        QVERIFY(window.errors.empty());
        QCOMPARE(MatrixSize, 2);
        // The first cell is the one a byte-order mark would stick to if it were not removed.
        QCOMPARE(window.form->StringGrid1->Cell(0, 0), WindowFixture::Local("0,5"));
    }

    // A file named at start (a desktop's «Открыть с помощью») opens as Ctrl+O opens it,
    // whether the desktop activated the window before the message loop got to the file or
    // after; then Ctrl+Z goes back to the matrix the window starts with, closing asks nothing,
    // and Ctrl+O starts in the file's folder. The rows give the file's name, its lines, and
    // whether it is named from the current folder.
    void aFileNamedAtStartOpensAsCtrlOWould_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("relative");
        QTest::newRow("a teacher's variant")
            << "вариант-01.csv" << QStringList{"0,5;0,5", "1;0"} << false;
        QTest::newRow("a name with spaces, from the current folder")
            << "мой вариант.csv" << QStringList{"0;1;0", "0;0;1", "0;0;1"} << true;
        QTest::newRow("a plain name") << "matrix.csv" << QStringList{"1"} << false;
    }

    void aFileNamedAtStartOpensAsCtrlOWould() {
        QFETCH(QString, name);
        QFETCH(QStringList, lines);
        QFETCH(bool, relative);
        QTemporaryDir folder;
        const QString absolute = folder.filePath(name);
        WriteFile(absolute.toStdString(), lines.join('\n').toStdString() + "\n");
        // The current folder belongs to the whole process, so it is kept here and put back at the
        // end, before the temporary folder is removed.
        const QString kept = QDir::currentPath();
        if (relative)
            QDir::setCurrent(folder.path());
        const std::string path = (relative ? name : absolute).toStdString();
        MatrixTexts expected;
        for (const QString& line : lines) {
            expected.emplace_back();
            for (const QString& cell : line.split(';'))
                expected.back().push_back(WindowFixture::Local(cell.toStdString()));
        }
        const auto size = static_cast<int32_t>(expected.size());
        // Both orders are tried: true lets the window come up before the file is queued, false
        // queues and opens it while the window is still being set up.
        for (const bool activatedFirst : {true, false}) {
            MatrixTexts start;
            // The fixture hands the form to this function before showing it, which is the moment
            // to record the starting matrix. The variable is declared before the window because
            // the function fills it by reference.
            WindowFixture window([&](TForm1& form) {
                start = GridTexts(form.StringGrid1);
                if (activatedFirst)
                    return;
                // The queued open, run before the window is even shown.
                form.OpenAtStart(path);
                // OpenAtStart only queues the opening; this call delivers the queued events at
                // once, without running a message loop.
                QCoreApplication::sendPostedEvents();
                QCOMPARE(MatrixSize, size);
            });
            TForm1* form = window.form.get();
            if (activatedFirst) {
                form->OpenAtStart(path);
                QCOMPARE(MatrixSize, 4); // not before the message loop gets to it
                QCoreApplication::sendPostedEvents();
                QCOMPARE(MatrixSize, size);
            }
            QCOMPARE(window.LastError(), std::string());
            QCOMPARE(form->Edit1->Text(), std::to_string(size));
            QVERIFY(GridTexts(form->StringGrid1) == expected);
            // Compared as QDir and not as text, so that a difference in spelling such as a closing
            // slash does not matter.
            QCOMPARE(QDir(QString::fromStdString(FileDialogFolder())), QDir(folder.path()));
            bool canClose = true;
            // The handler answers through its second argument. That it may close and that no
            // question was asked together show that an opened file does not count as an unsaved
            // change.
            form->FormCloseQuery(form, canClose);
            QVERIFY(canClose);
            QVERIFY(window.questions.empty());
            QTest::keyClick(form, Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(MatrixSize, 4);
            QCOMPARE(form->Edit1->Text(), std::string("4"));
            QVERIFY(GridTexts(form->StringGrid1) == start);
        }
        QDir::setCurrent(kept);
    }

    // A file refused at start is refused in the words Ctrl+O has for it, in the same box, and
    // the window keeps the matrix it starts with, as its own: closing asks nothing.
    void aFileRefusedAtStartIsRefusedAsCtrlORefusesIt_data() {
        // The contents also say what to create: «folder» makes a directory of that name, an empty
        // value creates nothing, and anything else is written to a file.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("contents"); // none: no such file
        QTest::newRow("ragged rows") << "вариант-02.csv" << QByteArray("0,5;0,5\n1\n");
        QTest::newRow("not UTF-8") << "cp1251.csv" << QByteArray("0,5;0,5\n1;\xff\n");
        QTest::newRow("a missing file") << "нет такого.csv" << QByteArray();
        QTest::newRow("a folder") << "папка.csv" << QByteArray("folder");
    }

    void aFileRefusedAtStartIsRefusedAsCtrlORefusesIt() {
        QFETCH(QString, name);
        QFETCH(QByteArray, contents);
        QTemporaryDir folder;
        const std::string path = folder.filePath(name).toStdString();
        if (contents == "folder")
            QVERIFY(QDir(folder.path()).mkdir(name));
        else if (!contents.isEmpty())
            WriteFile(path, contents.toStdString());
        WindowFixture window;
        TForm1* form = window.form.get();
        const Unchanged before(window);
        form->OpenAtStart(path);
        QCoreApplication::sendPostedEvents();
        // Exactly one message: the refusal must be neither silent nor repeated.
        QCOMPARE(window.errors.size(), size_t{1});
        before.Check();
        bool canClose = true;
        form->FormCloseQuery(form, canClose);
        QVERIFY(canClose);
        QVERIFY(window.questions.empty());
        // The same path now goes through Ctrl+O, and the two messages are compared with each
        // other, not with a fixed text, so any change of wording must reach both ways of opening.
        SetFileChooser([&](TFileDialogKind) { return path; });
        QTest::keyClick(form, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(window.errors.size(), size_t{2});
        QCOMPARE(window.errors[0].caption, window.errors[1].caption);
        QCOMPARE(window.errors[0].text, window.errors[1].text);
        // Two equal but empty or general messages would pass the comparison above, so the file's
        // name is looked for as well.
        QVERIFY(QString::fromStdString(window.errors[0].text).contains(name));
        before.Check();
    }
};

int main(int argc, char** argv) {
    return RunWindowTests<MatrixInOutTest>(argc, argv);
}

#include "MatrixInOutTest.moc"
