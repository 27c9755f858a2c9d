// Matrix files as text: what is written, what is read back, and what is refused.
#include "MatrixFile.h"

#include "UserLocale.h"
#include "VisibleText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using MatrixFileTest = UserLocale;

MatrixTexts Parse(std::string_view text, int maxSize = MaxMatrixSize) {
    return ParseMatrixFile(text, "m.csv", maxSize);
}

std::string Refusal(std::string_view text, int maxSize = MaxMatrixSize) {
    try {
        Parse(text, maxSize);
    } catch (const EMatrixFileError& error) {
        return error.Message;
    }
    return "(no refusal)";
}

TEST_F(MatrixFileTest, EveryTextOfTheGridComesBackAsItWasWritten) {
    const MatrixTexts cases[] = {
        // A half-filled exercise: the cells a larger size added are empty.
        {{Local("0,5"), Local("0,5"), ""}, {"", "", ""}, {"", "", ""}},
        // Texts that hold the separator, quotes, line breaks, or blanks at their ends.
        {{"a;b", "say \"hi\""}, {"two\nlines", Local("  0,5 ")}},
        {{"\r\n", "\u00a01"}, {"\"", "x\ty"}},
        // One column: no ";" shows the separator, so commas, tabs and emptiness are quoted.
        {{Local("0,5")}},
        {{""}},
        {{"a\tb"}},
        {{"a b"}},
        {{"1"}},
        // A text that starts as a byte-order mark does.
        {{"\xEF\xBB\xBFx", "1"}, {"2", "3"}},
        // Texts that are no numbers, yet would read as ones written with the other
        // separator: "1,000" typed under English settings must not come back as 1.
        {{Local("1.000"), Local("1,000")}, {",", "."}},
    };
    for (const MatrixTexts& cells : cases) {
        const std::string text = MatrixFileText(cells);
        EXPECT_EQ(Parse(text), cells) << text;
    }
}

TEST_F(MatrixFileTest, NumbersAreWrittenAsTheyStandAndQuotedOnlyWhereNeeded) {
    EXPECT_EQ(MatrixFileText({{Local("0,5"), Local("0,5")}, {"1", ""}}), Local("0,5;0,5\n1;\n"));
    EXPECT_EQ(MatrixFileText({{"a;b", "\"q\""}, {" x", "y"}}), "\"a;b\";\"\"\"q\"\"\"\n\" x\";y\n");
    EXPECT_EQ(MatrixFileText({{""}}), "\"\"\n");
}

TEST_F(MatrixFileTest, NumbersOpenWithTheSeparatorInUseWhateverTheFileUses) {
    const MatrixTexts expected = {{Local("0,25"), Local("0,75")}, {"1", "0"}};
    for (const char* text :
         {"0,25;0,75\n1;0\n", "0.25;0.75\n1;0\n", "0.25,0.75\n1,0\n", "0,25\t0,75\r\n1\t0\r\n"})
        EXPECT_EQ(Parse(text), expected) << text;
    // A quoted cell is a text, kept as written.
    EXPECT_EQ(Parse("\"0,25\",\"0.75\"\n1,0\n"), MatrixTexts({{"0,25", "0.75"}, {"1", "0"}}));
    // A separator inside a quoted cell is no separator of the file.
    EXPECT_EQ(Parse("1\t\"a;b\"\n0\t1\n"), MatrixTexts({{"1", "a;b"}, {"0", "1"}}));
    // Texts that are no numbers stay as they are, for the run to refuse.
    EXPECT_EQ(Parse("один;1,5.2\n;x\n"), MatrixTexts({{"один", "1,5.2"}, {"", "x"}}));
}

std::string PasteRefusal(std::string_view text) {
    try {
        ParsePastedBlock(text);
    } catch (const EMatrixFileError& error) {
        return error.Message;
    }
    return "(no refusal)";
}

// A pasted block and a file split their cells by one rule: the same text gives the same
// cells, whichever desktop reads it.
TEST_F(MatrixFileTest, APastedBlockAndAFileSplitTheirCellsAlike) {
    const MatrixTexts quarters = {{Local("0,25"), Local("0,75")}, {"1", "0"}};
    const struct {
        std::string text;
        MatrixTexts cells;
    } cases[] = {
        {"0,25;0,75\n1;0\n", quarters},
        {"0.25;0.75\n1;0", quarters},
        {"0,25\t0,75\r\n1\t0\r\n", quarters},
        // An English CSV file: a period shows the commas separate.
        {"0.25,0.75\n1,0\n", quarters},
        // Lined up by a text editor, with either decimal mark.
        {"0.25   0.75\n1      0\n", quarters},
        {"  0,25 0,75  \r\n1 0\n\n", quarters},
        {"0,25\u00a0 0,75\n1 0\n", quarters},
        // A ";" shows the separator even where a cell holds spaces or commas.
        {"0,25 ;0,75\n1;0\n", quarters},
        {"1\n", {{"1"}}},
        // Quoted, as a CSV file and a spreadsheet's «save as CSV» write numbers.
        {Local("\"0,25\";\"0,75\"\r\n\"1\";\"0\"\r\n"), quarters},
        {Local("\"0,25\"\n"), {{Local("0,25")}}},
        // Quoted because the separator stands in them, and with blanks around the quotes.
        {Local("\"0,25\"") + ", " + Local("\"0,75\"") + "\n1,\"0\"\n", quarters},
        {Local("\"0,25\" \"0,75\"\n 1  \"0\" \n"), quarters},
        {Local("\"0,25\"\t\"0,75\"\n1\t0\n"), quarters},
        // A spreadsheet's copy: a tab at each line's end.
        {"0,25\t0,75\t\n1\t0\t\n", quarters},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Parse(c.text), c.cells) << c.text;
        EXPECT_EQ(ParsePastedBlock(c.text), c.cells) << c.text;
    }
}

// Fractions are kept as typed, for the run to read, whichever separator the cells have; a
// fraction's spaces stay within its cell, trimmed at its ends as any cell's are.
TEST_F(MatrixFileTest, AFileAndAPasteKeepFractionsAsTyped) {
    const MatrixTexts thirds = {{"1/3", "2/3"}, {"1/6", "5/6"}};
    const struct {
        std::string text;
        MatrixTexts cells;
    } cases[] = {
        {"1/3;2/3\n1/6;5/6\n", thirds},
        {"1/3\t2/3\r\n1/6\t5/6\r\n", thirds},
        {"1/3,2/3\n1/6,5/6\n", thirds},
        {"1/3 2/3\n1/6   5/6\n", thirds},
        {"1/3\t2/3\t\n1/6\t5/6\t\n", thirds},
        {"\"1/3\";\"2/3\"\n1/6;5/6\n", thirds},
        {Local("1 / 2;0,5\n1;0\n"), {{"1 / 2", Local("0,5")}, {"1", "0"}}},
        {"1 / 2\t 1/2\n1\t0\n", {{"1 / 2", "1/2"}, {"1", "0"}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Parse(c.text), c.cells) << c.text;
        EXPECT_EQ(ParsePastedBlock(c.text), c.cells) << c.text;
    }
    // Written back, a fraction comes back as it was.
    EXPECT_EQ(Parse(MatrixFileText(thirds)), thirds);
}

TEST_F(MatrixFileTest, APasteRefusesAZeroDenominatorAndTextsThatAreNoFractionsAsBefore) {
    EXPECT_EQ(PasteRefusal("1/2\t1/2\n1\t3/0\n"),
              "Вставленный текст, строка 2, столбец 2: «3/0» — знаменатель дроби равен нулю; "
              "ничего не вставлено");
    for (const char* text : {"1/", "/2", "1//2", "1/2/3", "1/2x", "a/b", "½"})
        EXPECT_EQ(PasteRefusal(std::string("1\t") + text + "\n"),
                  "Вставленный текст, строка 1, столбец 2: «" + std::string(text) +
                      "» — не число; ничего не вставлено")
            << text;
    EXPECT_EQ(PasteRefusal("1\t1" + std::string(400, '0') + "/3\n"),
              "Вставленный текст, строка 1, столбец 2: «1" + std::string(39, '0') +
                  "…» — число слишком велико; ничего не вставлено");
}

// A file, a paste and the batch mode read a number's size by one rule: too small is 0, too
// large is refused as too large, however it is written. The window's run keeps its own
// conversion: an exponent's digits stop at 500 and a value beyond extended precision is no
// number, so there a pasted or opened 1e-5000 is refused as the window refuses it typed.
TEST_F(MatrixFileTest, AFileAPasteAndTheBatchModeReadTheEdgesOfTheRangeAlike) {
    const double tooLarge = -1; // no probability: stands for the refusal
    enum class Window { Alike, NoNumber };
    const struct {
        std::string text; // with "," as the decimal mark
        double value;
        Window window;
    } cases[] = {
        {"1e-400", 0.0, Window::Alike},
        {"1e-5000", 0.0, Window::NoNumber},
        {"4,9e-324", 4.9406564584124654e-324, Window::Alike},
        {"1,7976931348623157e308", 1.7976931348623157e308, Window::Alike},
        {"1e400", tooLarge, Window::Alike},
        {"1,5e400", tooLarge, Window::Alike},
        {"1e99999999999999999999", tooLarge, Window::NoNumber},
        {"1" + std::string(999999, '0'), tooLarge, Window::NoNumber},
    };
    const auto value = [](const MatrixTexts& texts, CellRefusal refusal) {
        TMatrix matrix(1, std::vector<double>(1));
        ConvertCells(texts, matrix, refusal);
        return matrix[0][0];
    };
    const auto refusal = [](const MatrixTexts& texts, CellRefusal refusal) {
        TMatrix matrix(1, std::vector<double>(1));
        try {
            ConvertCells(texts, matrix, refusal);
        } catch (const Exception& error) {
            return error.Message;
        }
        return std::string("(no refusal)");
    };
    for (const auto& c : cases) {
        const std::string shown = c.text.substr(0, 40);
        const std::string typed = Local(c.text);
        std::string period = c.text;
        std::replace(period.begin(), period.end(), ',', '.');
        const std::string cell = "\nЯчейка: строка 1, столбец 1.";
        if (c.window == Window::NoNumber)
            EXPECT_EQ(refusal({{typed}}, CellRefusal::AsConverted),
                      "'" + VisibleText(typed, 1000) + "' is not a valid floating point value." +
                          cell)
                << shown;
        else if (c.value == tooLarge)
            EXPECT_EQ(refusal({{typed}}, CellRefusal::AsConverted),
                      "Floating point overflow." + cell)
                << shown;
        else
            EXPECT_EQ(value({{typed}}, CellRefusal::AsConverted), c.value) << shown;
        for (const std::string& written : {typed, period}) {
            const MatrixTexts file = Parse(written + "\n");
            const std::string quoted = VisibleText(typed);
            if (c.value == tooLarge) {
                EXPECT_EQ(refusal(file, CellRefusal::NamingTheCell),
                          "В строке 1, столбце 1 матрицы стоит «" + quoted +
                              "»: число слишком велико")
                    << shown;
                EXPECT_EQ(PasteRefusal(written + "\t\n"),
                          "Вставленный текст, строка 1, столбец 1: «" + quoted +
                              "» — число слишком велико; ничего не вставлено")
                    << shown;
            } else {
                EXPECT_EQ(value(file, CellRefusal::NamingTheCell), c.value) << shown;
                EXPECT_EQ(ParsePastedBlock(written + "\t\n"), MatrixTexts({{typed}})) << shown;
            }
        }
    }
}

// Where one separator's reading cannot be taken, both try the next: a pasted block where a
// cell would be no number, a file where the matrix would not be square.
TEST_F(MatrixFileTest, WhereAReadingCannotBeTakenTheNextSeparatorIsTried) {
    const bool commaDesktop = DecimalSeparator() == U',';
    // Written with commas and no period: on a Russian desktop a block is first read as one
    // column of numbers, while a file of two rows must have two cells in each.
    EXPECT_EQ(ParsePastedBlock("1,0\n0,1\n"), commaDesktop ? MatrixTexts({{"1,0"}, {"0,1"}})
                                                           : MatrixTexts({{"1", "0"}, {"0", "1"}}));
    EXPECT_EQ(Parse("1,0\n0,1\n"), MatrixTexts({{"1", "0"}, {"0", "1"}}));
    // A comma with spaces after it: the spaces leave "1," that is no number.
    EXPECT_EQ(ParsePastedBlock("0.5, 0.5\n1, 0\n"),
              MatrixTexts({{Local("0,5"), Local("0,5")}, {"1", "0"}}));
    // Neither can be taken: the refusal is the first reading's.
    EXPECT_EQ(PasteRefusal("0.5 x\n1 0\n"),
              "Вставленный текст, строка 1, столбец 2: «x» — не число; ничего не вставлено");
    // A quoted text is kept by a file, for the run to refuse, and refused by a paste; quotes
    // the file's syntax leaves unreadable are refused by both, naming the line.
    EXPECT_EQ(PasteRefusal("1;\"x\"\n"),
              "Вставленный текст, строка 1, столбец 2: «x» — не число; ничего не вставлено");
    EXPECT_EQ(PasteRefusal("1;0\n1;\"0\n"),
              "Вставленный текст, строка 2: в столбце 2 кавычка не закрыта; ничего не вставлено");
    EXPECT_EQ(PasteRefusal("\"1\"2;0\n"), "Вставленный текст, строка 1: в столбце 1 после "
                                          "закрывающей кавычки стоит «2;0»; ничего не вставлено");
    EXPECT_EQ(Refusal("1 2 3\n4 5 6\n"),
              "Файл «m.csv», строка 1: в строке 3 ячейки, а у квадратной матрицы из 2 строк "
              "должно быть 2 ячейки");
    // Where the reading by spaces splits nothing, its refusal is not the one given: the line
    // at fault is found by the commas the file was written with, on either desktop.
    EXPECT_EQ(Refusal("0,1,0\n0,0,1\n0,0,1,0\n"),
              "Файл «m.csv», строка 3: в строке 4 ячейки, а у квадратной матрицы из 3 строк "
              "должно быть 3 ячейки");
    EXPECT_EQ(Refusal("\"0,5\",\"0,5\"\n\"0\"\n"),
              "Файл «m.csv», строка 2: в строке 1 ячейка, а у квадратной матрицы из 2 строк "
              "должно быть 2 ячейки");
    // Words are kept in a file, split as numbers are, for the run to refuse.
    EXPECT_EQ(Parse("a  b\n\"c d\" 1\n"), MatrixTexts({{"a", "b"}, {"c d", "1"}}));
    EXPECT_EQ(Refusal("\"a\"b c\n1 2\n"),
              "Файл «m.csv», строка 1: в столбце 1 после закрывающей кавычки стоит «b c»");
}

TEST_F(MatrixFileTest, AByteOrderMarkAndNoBreakSpacesAreNoPartOfTheNumbers) {
    // As Windows Notepad and Excel's «CSV UTF-8» save, and a word processor spaces numbers.
    const MatrixTexts expected = {{Local("0,5"), Local("0,5")}, {"1", "0"}};
    EXPECT_EQ(Parse("\xEF\xBB\xBF"
                    "0,5;0,5\r\n1;0\r\n"),
              expected);
    EXPECT_EQ(Parse("\u00a00,5\u00a0;\u202f0,5 \n1;0\u00a0\n"), expected);
}

// A text editor's empty line between rows, or one of spaces and tabs, is no row of a file;
// lines are still counted as the editor counts them, blank ones included.
TEST_F(MatrixFileTest, BlankLinesAreNoRowsYetCountAsLines) {
    const MatrixTexts identity = {{"1", "0"}, {"0", "1"}};
    for (const char* text : {"1;0\n\n0;1\n", "\n\n1;0\n \t \r\n0;1\n\n  \n", "1\t0\n\n0\t1\n",
                             "1 0\n\n\n0 1\n", "1,0\n\u00a0\n0,1\n"})
        EXPECT_EQ(Parse(text), identity) << text;
    // A spreadsheet's row of empty cells holds separators: a row of a half-filled exercise.
    EXPECT_EQ(Parse("1\t0\t\n\t\t\n\t\t\n"),
              MatrixTexts({{"1", "0", ""}, {"", "", ""}, {"", "", ""}}));
    // A quoted empty cell is a row, as the program writes a matrix of one empty cell.
    EXPECT_EQ(Refusal("\"\"\n\n1\n"),
              "Файл «m.csv», строка 1: в строке 1 ячейка, а у квадратной матрицы из 2 строк "
              "должно быть 2 ячейки");

    const struct {
        std::string text;
        std::string message;
    } refusals[] = {
        {"1;0\n\n\n0\n", "Файл «m.csv», строка 4: в строке 1 ячейка, а у квадратной матрицы "
                         "из 2 строк должно быть 2 ячейки"},
        {"1;0;0\n\n1;0;0\n", "Файл «m.csv», строка 1: в строке 3 ячейки, а у квадратной "
                             "матрицы из 2 строк должно быть 2 ячейки"},
        {"1;0\n \n0;\"1\n", "Файл «m.csv», строка 3: в столбце 2 кавычка не закрыта"},
        // A quoted line break and a blank line, both counted.
        {"\"a\nb\";1\n\n1;2;3\n", "Файл «m.csv», строка 4: в строке 3 ячейки, а у квадратной "
                                  "матрицы из 2 строк должно быть 2 ячейки"},
    };
    for (const auto& c : refusals)
        EXPECT_EQ(Refusal(c.text), c.message) << c.text;
}

// The grid's copy of a column with an empty cell writes an empty line: in a block of one
// column a blank line is that cell, in a wider block a text editor's line, skipped as a
// file skips it. Either way it counts as a line.
TEST_F(MatrixFileTest, ABlankLineInAPastedColumnIsAnEmptyCell) {
    EXPECT_EQ(ParsePastedBlock("1\n\n2\n\n \n"), MatrixTexts({{"1"}, {""}, {"2"}}));
    EXPECT_EQ(ParsePastedBlock("1\t2\n\n\t\n3\t4\n"), MatrixTexts({{"1", "2"}, {""}, {"3", "4"}}));
    EXPECT_EQ(ParsePastedBlock("1 0\n\n0 1\n"), MatrixTexts({{"1", "0"}, {"0", "1"}}));
    EXPECT_EQ(PasteRefusal("1;0\n\nx;1\n"),
              "Вставленный текст, строка 3, столбец 1: «x» — не число; ничего не вставлено");
}

// "1;0;" on every row, as some spreadsheets export: the separator at the end ends no cell.
// Where the matrix is square with it, as a half-filled exercise's empty last column, or not
// every row has it, the cells are counted as they stand.
// A paste leaves the cells after a line's last text as they are, whether a spreadsheet ended
// the line with a separator or a CSV file quoted the empty cells: "" is an empty cell too.
// Empty cells before a text are cells, and a line's only cell is one, as a one-column file
// writes an empty cell.
TEST_F(MatrixFileTest, APasteIgnoresEmptyCellsAtALinesEndQuotedOrNot) {
    const std::string half = Local("0,5");
    const struct {
        std::string text;
        MatrixTexts cells;
    } cases[] = {
        {Local("0,5;\n"), {{half}}},
        {Local("0,5;\"\"\n"), {{half}}},
        {Local("0,5;\"\";\n"), {{half}}},
        {Local("0,5;;\"\"\n"), {{half}}},
        {Local("0,5\t\"\"\n1\t0\t\"\"\n"), {{half}, {"1", "0"}}},
        {Local("\"0,5\"") + ",\"\"\n", {{half}}},
        {Local("0,5;\"\";1\n"), {{half, "", "1"}}},
        {Local("\"\";0,5\n"), {{"", half}}},
        {"\"\"\n", {{""}}},
        {"1\n\"\"\n", {{"1"}, {""}}},
        {"\"\";\"\"\n1;0\n", {{""}, {"1", "0"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParsePastedBlock(c.text), c.cells) << c.text;
}

TEST_F(MatrixFileTest, ASeparatorEndingEveryRowEndsNoCell) {
    const MatrixTexts halves = {{Local("0,5"), Local("0,5")}, {"1", "0"}};
    for (const char* text : {"0,5;0,5;\n1;0;\n", "0.5,0.5,\n1,0,\r\n", "0,5\t0,5\t\n1\t0\t\n",
                             "0,5 ; 0,5 ;\n\n1;0;  \n"})
        EXPECT_EQ(Parse(text), halves) << text;
    EXPECT_EQ(Parse("1;\n"), MatrixTexts({{"1"}}));
    EXPECT_EQ(Parse("1;\n0;\n"), MatrixTexts({{"1", ""}, {"0", ""}}));

    const struct {
        std::string text;
        std::string message;
    } refusals[] = {
        {"1;0;\n0;1\n", "Файл «m.csv», строка 1: в строке 3 ячейки, а у квадратной матрицы из "
                        "2 строк должно быть 2 ячейки"},
        // A quoted empty cell is written, not left over.
        {"1;0;\"\"\n0;1;\"\"\n", "Файл «m.csv», строка 1: в строке 3 ячейки, а у квадратной "
                                 "матрицы из 2 строк должно быть 2 ячейки"},
        {"1;0;;\n0;1;;\n", "Файл «m.csv», строка 1: в строке 4 ячейки, а у квадратной матрицы "
                           "из 2 строк должно быть 2 ячейки"},
    };
    for (const auto& c : refusals)
        EXPECT_EQ(Refusal(c.text), c.message) << c.text;
}

// Read by commas, "0 1,0" would put "0 1" in one cell: such a line was written with spaces
// between its cells and a comma in its numbers, and is read by spaces, on either desktop.
TEST_F(MatrixFileTest, NumbersSeparatedBySpacesAreNeverOneCell) {
    const MatrixTexts spaced = {{"0", Local("1,0")}, {Local("0,1"), "0"}};
    EXPECT_EQ(Parse("0 1,0\n0,1 0\n"), spaced);
    EXPECT_EQ(ParsePastedBlock("0 1,0\n0,1 0\n"), spaced);
    EXPECT_EQ(ParsePastedBlock("0 1,0\n0,1\n"), MatrixTexts({{"0", Local("1,0")}, {Local("0,1")}}));
    // Where the reading by spaces is refused too, its refusal is given: by commas the file
    // would have been square.
    EXPECT_EQ(Refusal("0 1,0\n0,1\n"),
              "Файл «m.csv», строка 2: в строке 1 ячейка, а у квадратной матрицы из 2 строк "
              "должно быть 2 ячейки");
    EXPECT_EQ(PasteRefusal("0 1,0\n0,1 x\n"),
              "Вставленный текст, строка 2, столбец 2: «x» — не число; ничего не вставлено");
    // Words, and quoted texts, are cells as they stand.
    EXPECT_EQ(Parse("a b,1\n1,0\n"), MatrixTexts({{"a b", "1"}, {"1", "0"}}));
    EXPECT_EQ(Parse("\"0 1\",0\n1,0\n"), MatrixTexts({{"0 1", "0"}, {"1", "0"}}));
}

TEST_F(MatrixFileTest, ABadFileIsRefusedNamingTheLine) {
    struct Case {
        std::string text;
        std::string message;
    };
    std::string tooMany;
    for (int row = 0; row < 201; ++row)
        tooMany += "1\n";
    const Case cases[] = {
        {"0,5;0,5\n1\n",
         "Файл «m.csv», строка 2: в строке 1 ячейка, а у квадратной матрицы из 2 строк должно "
         "быть 2 ячейки"},
        {tooMany, "Файл «m.csv»: в нём 201 строка, а в матрице может быть не больше 200 строк"},
        {"0,5;0,5\n1;\xff\n", "Файл «m.csv», строка 2: текст не в кодировке UTF-8"},
        {"\"a\nb\";\xff\n1;0\n", "Файл «m.csv», строка 2: текст не в кодировке UTF-8"},
        {"\n\n", "Файл «m.csv» пуст: в нём нет матрицы"},
        {"", "Файл «m.csv» пуст: в нём нет матрицы"},
        {"1;\"0\n", "Файл «m.csv», строка 1: в столбце 2 кавычка не закрыта"},
        {"1;0\n\"1\"x;0\n",
         "Файл «m.csv», строка 2: в столбце 1 после закрывающей кавычки стоит «x;0»"},
        // A quoted line break keeps the count of lines true to the file.
        {"\"a\nb\";1\n1;2\n1;\"\x1b\" z\n",
         "Файл «m.csv», строка 4: в столбце 2 после закрывающей кавычки стоит «z»"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Refusal(c.text), c.message) << c.text;
}

TEST_F(MatrixFileTest, ALineOfNothingButSeparatorsIsRefusedWithoutAStringPerCell) {
    // Four million empty cells would take 128 MB as strings; the reader keeps 201 of them.
    const std::string separators(MaxMatrixFileBytes - 1, ';');
    EXPECT_EQ(
        Refusal(separators + "\n"),
        "Файл «m.csv», строка 1: в строке 4\u00A0194\u00A0304 ячейки, а у квадратной матрицы из 1 "
        "строки должна быть 1 ячейка");
}

// Every count of a refusal with its noun in the form the count asks for.
TEST_F(MatrixFileTest, TheCountsOfARefusalAreDeclined) {
    // A square matrix of `rows` rows but for its first row, which has `length` cells.
    const auto row = [](int length) {
        std::string text = "0";
        for (int cell = 1; cell < length; ++cell)
            text += ";0";
        return text + "\n";
    };
    const auto ragged = [&](int rows, int length) {
        std::string text = row(length);
        for (int other = 1; other < rows; ++other)
            text += row(rows);
        return text;
    };
    const struct {
        int rows, length;
        std::string counts;
    } raggedCases[] = {
        {2, 1, "в строке 1 ячейка, а у квадратной матрицы из 2 строк должно быть 2 ячейки"},
        {1, 3, "в строке 3 ячейки, а у квадратной матрицы из 1 строки должна быть 1 ячейка"},
        {4, 5, "в строке 5 ячеек, а у квадратной матрицы из 4 строк должно быть 4 ячейки"},
        {5, 11, "в строке 11 ячеек, а у квадратной матрицы из 5 строк должно быть 5 ячеек"},
        {12, 14, "в строке 14 ячеек, а у квадратной матрицы из 12 строк должно быть 12 ячеек"},
        {21, 22, "в строке 22 ячейки, а у квадратной матрицы из 21 строки должна быть 21 ячейка"},
        {22, 21, "в строке 21 ячейка, а у квадратной матрицы из 22 строк должно быть 22 ячейки"},
    };
    for (const auto& c : raggedCases)
        EXPECT_EQ(Refusal(ragged(c.rows, c.length)), "Файл «m.csv», строка 1: " + c.counts);

    const struct {
        int rows, maxSize;
        std::string counts;
    } tallCases[] = {
        {2, 1, "в нём 2 строки, а в матрице может быть не больше 1 строки"},
        {5, 4, "в нём 5 строк, а в матрице может быть не больше 4 строк"},
        {12, 11, "в нём 12 строк, а в матрице может быть не больше 11 строк"},
        {22, 21, "в нём 22 строки, а в матрице может быть не больше 21 строки"},
        {21, 20, "в нём 21 строка, а в матрице может быть не больше 20 строк"},
    };
    for (const auto& c : tallCases)
        EXPECT_EQ(Refusal(ragged(c.rows, c.rows), c.maxSize), "Файл «m.csv»: " + c.counts);
}

TEST_F(MatrixFileTest, HostileTextOfTheFileOrItsNameReachesNoMessageRaw) {
    std::string message;
    try {
        ParseMatrixFile("", "a\x1b[2J\n.csv", MaxMatrixSize);
    } catch (const EMatrixFileError& error) {
        message = error.Message;
    }
    EXPECT_EQ(message, "Файл «a\\x1B[2J\\x0A.csv» пуст: в нём нет матрицы");
    EXPECT_EQ(Refusal("\"1\"" + std::string(100, 'z') + "\n"),
              "Файл «m.csv», строка 1: в столбце 1 после закрывающей кавычки стоит «" +
                  std::string(40, 'z') + "…»");
}

} // namespace
