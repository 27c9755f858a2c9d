#include "CellTexts.h"

#include "Exceptions.h"
#include "SeparatorScope.h"

#include <gtest/gtest.h>

namespace {

template <typename Error> std::string Refusal(const MatrixTexts& texts, CellRefusal refusal) {
    TMatrix matrix(texts.size(), std::vector<double>(texts.size()));
    try {
        ConvertCells(texts, matrix, refusal);
    } catch (const Error& error) {
        return error.Message;
    }
    return "(no refusal)";
}

TEST(ConvertCells, ConvertsRowByRowAndStopsAtTheFirstCellThatIsNoNumber) {
    SeparatorScope comma(",");
    TMatrix matrix(2, std::vector<double>(2, -1));
    EXPECT_THROW(ConvertCells({{"0,5", "0,5"}, {"x", "1"}}, matrix, CellRefusal::AsConverted),
                 EConvertError);
    // What the run had read before the refusal stays, as a failed press leaves it.
    EXPECT_EQ(matrix, TMatrix({{0.5, 0.5}, {-1, -1}}));
    ConvertCells({{"0,5", "0,5"}, {"1", "0"}}, matrix, CellRefusal::AsConverted);
    EXPECT_EQ(matrix, TMatrix({{0.5, 0.5}, {1, 0}}));
}

TEST(ConvertCells, TheWindowHearsTheConversionAFileTheCell) {
    SeparatorScope comma(",");
    const MatrixTexts texts = {{"0,5", "0,5"}, {"1", "\x1b[2J"}};
    // Escapes, line breaks, a right-to-left override and NUL from a file are named, never
    // sent raw to the box, and the cell is named too.
    EXPECT_EQ(Refusal<EConvertError>(texts, CellRefusal::AsConverted),
              "'\\x1B[2J' is not a valid floating point value.\nЯчейка: строка 2, столбец 2.");
    EXPECT_EQ(Refusal<EConvertError>({{std::string("1\n\u202E2\0", 7)}}, CellRefusal::AsConverted),
              "'1\\x0A\\u202E2\\x00' is not a valid floating point value.\nЯчейка: строка 1, "
              "столбец 1.");
    // A megabyte in one cell, from a file or a paste: the box quotes the first thousand
    // characters, not a million, which would take seconds to lay out.
    EXPECT_EQ(Refusal<EConvertError>({{std::string(1000000, 'x')}}, CellRefusal::AsConverted),
              "'" + std::string(1000, 'x') +
                  "…' is not a valid floating point value.\nЯчейка: строка 1, столбец 1.");
    EXPECT_EQ(Refusal<EOverflow>({{"0", "1e400"}, {"0", "0"}}, CellRefusal::AsConverted),
              "Floating point overflow.\nЯчейка: строка 1, столбец 2.");
    EXPECT_EQ(Refusal<EConvertError>(texts, CellRefusal::NamingTheCell),
              "В строке 2, столбце 2 матрицы стоит «\\x1B[2J», а не число");
    EXPECT_EQ(Refusal<EConvertError>({{""}}, CellRefusal::NamingTheCell),
              "В строке 1, столбце 1 матрицы стоит «», а не число");
    EXPECT_EQ(Refusal<EOverflow>({{"1e400"}}, CellRefusal::NamingTheCell),
              "В строке 1, столбце 1 матрицы стоит «1e400»: число слишком велико");
}

} // namespace
