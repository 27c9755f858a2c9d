#include "CellTexts.h"

#include "Exceptions.h"
#include "SeparatorScope.h"
#include "UserLocale.h"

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

// Under the user's locale, as the tests run under ru_RU and en_US.
using Fractions = UserLocale;

TEST_F(Fractions, AFractionReadsAsTheNearestDoubleWhereverItIsTyped) {
    const std::string half = Local("0,5");
    for (const CellRefusal refusal : {CellRefusal::AsConverted, CellRefusal::NamingTheCell}) {
        TMatrix matrix(2, std::vector<double>(3));
        ConvertCells({{"1/6", " 1 / 3 ", half}, {"-2/3", "+1/10", "0/7"}}, matrix, refusal);
        EXPECT_EQ(matrix, TMatrix({{1.0 / 6, 1.0 / 3, 0.5}, {-2.0 / 3, 1.0 / 10, 0}}));
    }
}

TEST_F(Fractions, AZeroDenominatorIsRefusedNamingTheCell) {
    const MatrixTexts texts = {{"1/2", "1/2"}, {"1", " 3 / 00 "}};
    EXPECT_EQ(Refusal<EConvertError>(texts, CellRefusal::AsConverted),
              "' 3 / 00 ': знаменатель дроби равен нулю.\nЯчейка: строка 2, столбец 2.");
    EXPECT_EQ(Refusal<EConvertError>(texts, CellRefusal::NamingTheCell),
              "В строке 2, столбце 2 матрицы стоит « 3 / 00 »: знаменатель дроби равен нулю");
    CellIndex refused;
    TMatrix matrix(2, std::vector<double>(2));
    EXPECT_THROW(ConvertCells(texts, matrix, CellRefusal::AsConverted, &refused), EConvertError);
    EXPECT_EQ(refused.row, 1);
    EXPECT_EQ(refused.column, 1);
    // Too large a fraction is too large a number.
    const MatrixTexts huge = {{"1" + std::string(400, '0') + "/3"}};
    EXPECT_EQ(Refusal<EOverflow>(huge, CellRefusal::AsConverted),
              "Floating point overflow.\nЯчейка: строка 1, столбец 1.");
    EXPECT_EQ(Refusal<EOverflow>(huge, CellRefusal::NamingTheCell),
              "В строке 1, столбце 1 матрицы стоит «1" + std::string(39, '0') +
                  "…»: число слишком велико");
}

// Texts with a slash that are no fractions, and texts near the fractions' form, are refused
// in the words every text that is no number is.
TEST_F(Fractions, TextsThatAreNoFractionsAreRefusedAsBefore) {
    for (const char* text : {"1/", "/2", "1//2", "1/2/3", "1,5/2", "0.5/2", "1/2x", "1/2e3", "a/b",
                             "--1/2", "1 2/3", "½", "1÷2", "/", "x", ""}) {
        EXPECT_EQ(Refusal<EConvertError>({{text}}, CellRefusal::AsConverted),
                  "'" + std::string(text) +
                      "' is not a valid floating point value.\nЯчейка: строка 1, столбец 1.")
            << text;
        EXPECT_EQ(Refusal<EConvertError>({{text}}, CellRefusal::NamingTheCell),
                  "В строке 1, столбце 1 матрицы стоит «" + std::string(text) + "», а не число")
            << text;
    }
}

TEST_F(Fractions, ShowsACellTypedAsAFractionAsThatFraction) {
    struct Case {
        double entry;
        std::string typed;
        std::string label;
    };
    const Case cases[] = {
        {1.0 / 6, "1/6", "1/6"},
        {1.0 / 3, " 1 / 3 ", "1/3"},
        {0.3, "+3/10", "3/10"},
        {0.166666666667, Local("0,166666666667"), Local("0,166666666667")},
        {0.5, Local("0,5"), Local("0,5")},
        {0.5, "", Local("0,5")}, // no text: the number
        {1, "1", "1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EntryLabel(c.entry, c.typed, DecimalSeparator()), c.label) << c.typed;
}

} // namespace
