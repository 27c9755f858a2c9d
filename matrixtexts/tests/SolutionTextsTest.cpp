/*
 * Checks the text and tables that write out the exact solution of a Markov chain. Typed turns a
 * chain given as strings into cell texts and doubles, Blocks solves it and renders the result, and
 * the tests then look for phrases in Said or for single cells through TableNamed. Expected
 * decimals are written with "," and passed through Local, because SetUp reads the separator in use
 * from the locale before each test. The rounding to decimals is also tested by itself, on pairs of
 * rational bounds.
 */
#include "SolutionTexts.h"

#include "StrToFloat.h"
#include "StrToFraction.h"
#include "UserLocale.h"

#include <algorithm>
#include <sstream>

namespace {

// A chain typed row by row, cells separated by ";", numbers with ",".
struct TypedChain {
    // The cells as typed, which the written system can quote: 2/4 stays 2/4.
    MatrixTexts texts;
    // The same cells as doubles, in the same rows and columns as the texts.
    TMatrix matrix;
};

class SolutionTexts : public UserLocale {
protected:
    // Local swaps the commas before the split, so where the separator is a period "0,5;0,2"
    // becomes the cells 0.5 and 0.2. Both members grow by one entry per cell, which keeps their
    // shapes equal.
    static TypedChain Typed(const std::vector<std::string>& lines) {
        TypedChain chain;
        for (const std::string& line : lines) {
            chain.texts.emplace_back();
            chain.matrix.emplace_back();
            std::stringstream cells(Local(line));
            for (std::string cell; std::getline(cells, cell, ';');) {
                chain.texts.back().push_back(cell);
                // A cell that ReadFraction accepts becomes the double nearest to its fraction;
                // anything else goes through StrToFloat.
                const std::optional<TypedFraction> fraction = ReadFraction(cell);
                chain.matrix.back().push_back(fraction ? NearestDouble(*fraction)
                                                       : StrToFloat(cell));
            }
        }
        return chain;
    }
    static std::vector<SolutionBlock> Blocks(const TypedChain& chain) {
        // The end state is passed as a number counted from 1 and equal to the number of rows, so
        // the last state ends the experiment whatever its own row says.
        return SolutionBlocks(
            SolveExactly(chain.texts, chain.matrix, static_cast<int32_t>(chain.texts.size())),
            chain.texts, DecimalSeparator());
    }
    // Every text the blocks say, one a line, tables cell by cell: what a reader meets.
    static std::string Said(const std::vector<SolutionBlock>& blocks) {
        // Only text and rows are joined. Names and column headings are left out, so a table is
        // looked up with TableNamed.
        std::string said;
        for (const SolutionBlock& block : blocks) {
            said += block.text + "\n";
            for (const std::vector<std::string>& row : block.rows)
                for (const std::string& cell : row)
                    said += cell + "\n";
        }
        return said;
    }
    // The result refers into the vector passed in, so the caller has to keep that vector in a
    // variable while using the table.
    static const SolutionBlock& TableNamed(const std::vector<SolutionBlock>& blocks,
                                           const std::string& name) {
        const auto found = std::find_if(blocks.begin(), blocks.end(),
                                        [&name](const SolutionBlock& b) { return b.name == name; });
        // ADD_FAILURE marks the test as failed but lets the function go on, since it still has to
        // return a reference. The empty block is static so that this reference outlives the call.
        if (found == blocks.end()) {
            ADD_FAILURE() << "no table " << name;
            static const SolutionBlock none;
            return none;
        }
        return *found;
    }
};

// State 4 has a row leading back to state 1 and still counts as the end, so B has one column,
// filled with 1. By hand, with t₂ = 65/2 and t₃ = 40: t₁ = 1 + 39/2 + 13/2 + 12 = 39.
TEST_F(SolutionTexts, WriteTheDefaultChainsSystemWithItsOwnNumbers) {
    const std::vector<SolutionBlock> blocks =
        Blocks(Typed({"0,5;0,2;0,3;0", "0,5;0;0,3;0,2", "1;0;0;0", "1;0;0;0"}));
    const std::string said = Said(blocks);
    // The typed 0,5, 0,2 and 0,3 as the fractions they are; zero terms left out; an entry of 1
    // without its coefficient.
    EXPECT_NE(said.find("t₁ = 1 + 1/2·t₁ + 1/5·t₂ + 3/10·t₃\n"
                        "t₂ = 1 + 1/2·t₁ + 3/10·t₃\n"
                        "t₃ = 1 + t₁\n"),
              std::string::npos)
        << said;
    // A whole value stands alone; 65/2 is joined to its decimal by "=", because 32,5 loses
    // nothing.
    EXPECT_NE(said.find("t₁ = 39\nt₂ = 65/2 = " + Local("32,5") + "\nt₃ = 40\n"), std::string::npos)
        << said;
    EXPECT_NE(said.find("Переходные состояния (опыт в них продолжается): 1, 2, 3."),
              std::string::npos);
    EXPECT_NE(said.find("Конечное состояние (опыт в нём заканчивается): 4."), std::string::npos);
    // The visits from state 1, 25, 5 and 9, as the page «Состояния» gives them.
    const SolutionBlock& n = TableNamed(blocks, "Матрица N = (I − Q)⁻¹");
    // Column 0 is the state's label and the visits start at column 1. Their sum, 25 + 5 + 9 = 39,
    // is t₁ again.
    EXPECT_EQ(n.columns, (std::vector<std::string>{"Состояние", "1", "2", "3"}));
    ASSERT_EQ(n.rows.size(), 3u);
    EXPECT_EQ(n.rows[0], (std::vector<std::string>{"1", "25", "5", "9"}));
    EXPECT_EQ(TableNamed(blocks, "Матрица B = N·R").rows[0], (std::vector<std::string>{"1", "1"}));
    EXPECT_EQ(said.find("только десятичн"), std::string::npos);
}

// Each value as its fraction and its decimal; the table of cases is what a student would
// write for the textbook chains.
struct CellCase {
    const char* name;
    std::vector<std::string> lines;
    const char* table;
    // Both count from 0, and column 0 is the state's label, so column 2 of matrix B is the second
    // ending state.
    size_t row, column;
    const char* cell; // with "," for the separator in use
};

// SolutionTexts already derives from testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class SolutionCells : public SolutionTexts, public ::testing::WithParamInterface<CellCase> {};

TEST_P(SolutionCells, ShowTheFractionBesideItsTwelveDigits) {
    const CellCase& c = GetParam();
    const std::vector<SolutionBlock> blocks = Blocks(Typed(c.lines));
    const SolutionBlock& table = TableNamed(blocks, c.table);
    // These checks are fatal because the indexing after them would run past the table.
    ASSERT_LT(c.row, table.rows.size());
    ASSERT_LT(c.column, table.rows[c.row].size());
    // Local is called here and not in the list of cases, which is built before SetUp has read the
    // separator.
    EXPECT_EQ(table.rows[c.row][c.column], Local(c.cell));
}

// States 4 and 5 return to themselves with 1, so both are ending states and B has two columns.
// Putting t₂ and t₃ into the first equation gives t₁ = 2 + 12/25·t₁, hence 50/13.
const std::vector<std::string> Tennis = {"0;0,6;0,4;0;0", "0,4;0;0;0,6;0", "0,6;0;0;0;0,4",
                                         "0;0;0;1;0", "0;0;0;0;1"};
// States 1 and 2 mirror each other, so t = 1 + t/2 = 2 for both. The chance b of ending in state 3
// from state 1 satisfies b = 1/2 + b/4, which gives 2/3.
const std::vector<std::string> Ruin = {"0;0,5;0,5;0", "0,5;0;0;0,5", "0;0;1;0", "0;0;0;1"};

// The sign tells whether digits were lost: "=" before a full decimal, "≈" before one rounded to
// twelve significant digits. A whole number has no second form.
INSTANTIATE_TEST_SUITE_P(
    Chains, SolutionCells,
    ::testing::Values(
        CellCase{"tennisSteps", Tennis, "Вектор t = N·1", 0, 1, "50/13 ≈ 3,84615384615"},
        CellCase{"tennisWins", Tennis, "Матрица B = N·R", 0, 1, "9/13 ≈ 0,692307692308"},
        CellCase{"tennisLoses", Tennis, "Матрица B = N·R", 0, 2, "4/13 ≈ 0,307692307692"},
        CellCase{"tennisQ", Tennis, "Матрица Q", 0, 2, "3/5 = 0,6"},
        CellCase{"ruinSteps", Ruin, "Вектор t = N·1", 0, 1, "2"},
        CellCase{"ruinRuined", Ruin, "Матрица B = N·R", 0, 1, "2/3 ≈ 0,666666666667"},
        CellCase{"ruinWon", Ruin, "Матрица B = N·R", 0, 2, "1/3 ≈ 0,333333333333"},
        CellCase{"ruinVisits", Ruin, "Матрица N = (I − Q)⁻¹", 1, 2, "4/3 ≈ 1,33333333333"},
        CellCase{"ruinR", Ruin, "Матрица R", 1, 2, "1/2 = 0,5"}),
    [](const auto& info) { return info.param.name; });

// A typed fraction keeps its own digits in the system, and 2/4 is not made 1/2 there.
TEST_F(SolutionTexts, KeepTheFractionAsTypedInTheSystem) {
    const std::string said = Said(Blocks(Typed({"2/4;2/4", "0;1"})));
    EXPECT_NE(said.find("t₁ = 1 + 2/4·t₁\n"), std::string::npos) << said;
    EXPECT_NE(said.find("t₁ = 2\n"), std::string::npos) << said;
}

// A decimal of a textbook's few places reads as its fraction; one of twelve places as typed,
// not as a fraction of twelve digits a student would never write.
TEST_F(SolutionTexts, WriteALongDecimalInTheSystemAsTyped) {
    // Row 1 sums to exactly 1. Its last entry leads to the end state, from which no steps remain,
    // so it has no term in the equation.
    const std::string said =
        Said(Blocks(Typed({"0,125;0,080128423115;0,794871576885", "0;0,25;0,75", "0;0;1"})));
    EXPECT_NE(said.find(Local("t₁ = 1 + 1/8·t₁ + 0,080128423115·t₂\n")), std::string::npos) << said;
    EXPECT_NE(said.find("t₂ = 1 + 1/4·t₂\n"), std::string::npos) << said;
}

// Six faces of 0,166666666667 sum to 1,000000000002: the fractions outgrow 12 digits, the
// decimals stand alone, and the page says why.
TEST_F(SolutionTexts, GiveDecimalsAloneAndSayWhyWhereFractionsGrowLong) {
    // The ";" belongs to the string, so six faces and a final "0" make seven cells. States 2 to 6
    // move straight to state 7 and have t = 1, which leaves t₁ = 1 + p·t₁ + 5p for a face p.
    const std::string face = "0,166666666667;";
    const std::string end = "0;0;0;0;0;0;1";
    const std::vector<SolutionBlock> blocks = Blocks(
        Typed({face + face + face + face + face + face + "0", end, end, end, end, end, end}));
    const std::string said = Said(blocks);
    // (1 + 5p)/(1 − p) = 1833333333335/833333333333 = 2,20000000000240…
    EXPECT_NE(said.find("t₁ = 2" + Local(",2") + "\n"), std::string::npos) << said;
    EXPECT_NE(said.find("t₁ = 1 + " + Local("0,166666666667") + "·t₁ + " + Local("0,166666666667") +
                        "·t₂ + "),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("больше 12 цифр, дана только десятичная запись"), std::string::npos);
    EXPECT_NE(said.find("сумма строки 1 — " + Local("1,000000000002") + ", а не 1"),
              std::string::npos)
        << said;
    EXPECT_EQ(TableNamed(blocks, "Вектор t = N·1").rows[0],
              (std::vector<std::string>{"1", Local("2,2")}));
}

// 1e-400 is positive as text but lies below the smallest positive double. As 0 it leaves no way
// into state 2, so the solution drops that state and the page has to name the cell responsible.
TEST_F(SolutionTexts, SayWhyTheRunsDoublesAreSolvedWhereACellReadsAsAnother) {
    const std::string said = Said(Blocks(Typed({"0,5;1e-400;0,5", "0;0;1", "0;0;1"})));
    EXPECT_NE(said.find("в строке 1, столбце 2 стоит «1e-400»"), std::string::npos) << said;
    EXPECT_NE(said.find("Из состояния 1 не достижимо и в решение не входит состояние 2."),
              std::string::npos)
        << said;
}

// A walk on 30 states: state 1 stays or moves right, states 2 to 29 move left or right, each with
// 1/2, and state 30 ends. Getting one state further right takes 2, 4, …, 58 steps on average, and
// 2·(1 + … + 29) = 870.
TEST_F(SolutionTexts, GiveStateOnesValuesAloneForMoreThanTwelveTransientStates) {
    std::vector<std::string> lines;
    for (int state = 0; state < 30; ++state) {
        std::string line;
        for (int column = 0; column < 30; ++column) {
            const bool half =
                (state == 0 && column <= 1) ||
                (state > 0 && state < 29 && (column == state - 1 || column == state + 1));
            // The ";" goes before each cell but the first, so no line starts with an empty cell.
            line += std::string(column ? ";" : "") +
                    (half ? "0,5" : (state == 29 && column == 29 ? "1" : "0"));
        }
        lines.push_back(line);
    }
    const std::vector<SolutionBlock> blocks = Blocks(Typed(lines));
    const std::string said = Said(blocks);
    EXPECT_NE(said.find("Переходные состояния (опыт в них продолжается): 1–29."), std::string::npos)
        << said;
    EXPECT_NE(said.find("Переходных состояний 29 — больше 12"), std::string::npos);
    EXPECT_NE(said.find("t₁ = 870."), std::string::npos) << said;
    // This table lists ending states downwards: its only row pairs state 30 with the chance 1 of
    // ending there.
    EXPECT_EQ(TableNamed(blocks, "Первая строка матрицы B = N·R").rows,
              (std::vector<std::vector<std::string>>{{"30", "1"}}));
    EXPECT_EQ(said.find("Матрица N"), std::string::npos);
}

// Twelve significant digits, and never a digit that bounds do not both give.
struct DecimalCase {
    // The value is known only to lie between low and high; equal bounds mean that it is known
    // exactly.
    const char* low;
    const char* high;
    const char* text; // with ","
    // True in the cases where the bounds coincide and twelve digits hold the whole value, so that
    // nothing was rounded away.
    bool exact;
};

class SolutionDecimals : public SolutionTexts, public ::testing::WithParamInterface<DecimalCase> {};

TEST_P(SolutionDecimals, RoundToTwelveDigitsThatAreAllRight) {
    const DecimalCase& c = GetParam();
    mpq_class low(c.low, 10), high(c.high, 10);
    // GMP does not reduce a fraction read from a string, and its arithmetic and comparisons expect
    // reduced ones: 12345/100000000 has to become 2469/20000000.
    low.canonicalize();
    high.canonicalize();
    bool exact = false;
    EXPECT_EQ(DecimalText({low, high}, DecimalSeparator(), &exact), Local(c.text));
    EXPECT_EQ(exact, c.exact);
}

// The cases also fix when an exponent appears: 0,00012345 and the twelve digits of 123456789012
// are written out, while 1E-9 and 1E12 are not.
INSTANTIATE_TEST_SUITE_P(
    Values, SolutionDecimals,
    ::testing::Values(
        DecimalCase{"50/13", "50/13", "3,84615384615", false},
        DecimalCase{"2/3", "2/3", "0,666666666667", false}, DecimalCase{"1/2", "1/2", "0,5", true},
        DecimalCase{"870", "870", "870", true}, DecimalCase{"0", "0", "0", true},
        DecimalCase{"1/1000000000", "1/1000000000", "1E-9", true},
        DecimalCase{"12345/100000000", "12345/100000000", "0,00012345", true},
        // 999999999999,5 rounds half away from 0 into the next power of ten.
        DecimalCase{"1999999999999/2", "1999999999999/2", "1E12", false},
        DecimalCase{"123456789012", "123456789012", "123456789012", true},
        // 0,33333333333349 and 0,33333333333351 round apart at 12 digits: 11 are certain.
        DecimalCase{"33333333333349/100000000000000", "33333333333351/100000000000000",
                    "0,33333333333", false}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(SolutionTexts, SayWhatThePageWillShowBeforeARun) {
    const std::vector<SolutionBlock> blocks = SolutionAwaitingRun();
    // Fatal, because the next check reads the first block.
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_NE(blocks[0].text.find("После моделирования здесь будет точное решение"),
              std::string::npos);
}

} // namespace
