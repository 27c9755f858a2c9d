/*
 * Checks the tables and JSON that turn a run's lengths into a distribution of lengths and a
 * convergence of the running mean. Small cases, built from hand-picked lengths, are compared as
 * whole texts, so order, rounding, separator and line ends all count. Seeded runs go the other
 * way: the chain is simulated, the table written, split back into cells and numbers, and compared
 * with the run's statistics and with the length law computed from the same matrix. Each simulated
 * test sets the global GeneratorSeed before its run, because the draws depend on it.
 */
#include "ExperimentData.h"

#include "Chain.h"
#include "ConfidenceInterval.h"
#include "Experiments.h"
#include "Random.h"
#include "UserLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Stands in for a run where the lengths must be known: each entry counts as one experiment, so {2,
// 5, 2} is three experiments, two of them of length 2, with a share of 2/3. The tests that need
// checkpoints put them in afterwards.
RunStatistics LengthsOf(const std::vector<uint64_t>& lengths) {
    RunStatistics statistics;
    for (const uint64_t length : lengths)
        statistics.Add(length, 1);
    return statistics;
}

// Splits at each ';' and then adds what is left after the last one, so empty cells at a line's end
// are kept: «1;3;;» gives four cells, the last two empty. The line break that ends the table adds
// no row.
std::vector<std::vector<std::string>> Cells(const std::string& table) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(table);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> cells;
        size_t start = 0;
        for (size_t end; (end = line.find(';', start)) != std::string::npos; start = end + 1)
            cells.push_back(line.substr(start, end - start));
        cells.push_back(line.substr(start));
        rows.push_back(cells);
    }
    return rows;
}

// A number of the table read back with the separator it was written with.
long double Number(std::string text, char separator) {
    // Only the first separator becomes a period. A second comma, or a comma in a table written
    // with periods, stays in the text and fails the check below, as do «inf» and «nan». An empty
    // text passes and reads as 0, so a cell that may be empty has to be compared as text first.
    if (const size_t at = text.find(separator); at != std::string::npos)
        text[at] = '.';
    EXPECT_EQ(text.find_first_not_of("0123456789.E-"), std::string::npos) << text;
    return std::strtold(text.c_str(), nullptr);
}

// The first row has 0 for the fourth state, so the quickest way there is over the second, with
// chance 0.2 · 0.2 = 0.04. That makes 2 transitions the shortest experiment, the bound
// ConvergenceOfARun expects.
const TMatrix DefaultChain = {{0.5, 0.2, 0.3, 0}, {0.5, 0, 0.3, 0.2}, {1, 0, 0, 0}, {1, 0, 0, 0}};
// Each transition leaves the first state with chance 0.5, so the length is k with chance 2^−k,
// which can be written out exactly in the expected texts.
const TMatrix Coin = {{0.5, 0.5}, {0, 1}};

struct WrittenCase {
    const char* name;
    std::vector<uint64_t> lengths;
    bool exact; // with the coin's law
    char32_t separator;
    std::string expected;
};

class DistributionWritten : public ::testing::TestWithParam<WrittenCase> {};

} // namespace

// Tables worked out by hand: zeros between the lengths seen, coarse bins with their bounds
// (across the first decade's end too), the coin's chances 2^−k.
TEST_P(DistributionWritten, AsWorkedOutByHand) {
    const WrittenCase& c = GetParam();
    const RunStatistics lengths = LengthsOf(c.lengths);
    const LengthLaw law = ExactLengthLaw(Coin, 2, 0.999L, WindowLengthLawOperations);
    // Without the law the table has four columns and starts at the shortest length seen; with it
    // there is a fifth column and the rows start at the shortest possible length, here 1.
    EXPECT_EQ(DistributionTable(lengths, c.exact ? &law : nullptr, 1, c.separator), c.expected);
}

// Lengths up to 4100 have a row each, then come bins of 10 up to 100000 and bins of 100 after it.
// So 4101 and 4110 share the row 4101–4110 with 2/5 = 0,4, while 4111 opens the next; 100000
// closes 99991–100000 and 100001 opens 100001–100100. With the law, the rows end at the later of
// its reach and the longest length seen: at 10 for {1, 1, 3, 1}, at 12 for {2, 12}.
INSTANTIATE_TEST_SUITE_P(
    Cases, DistributionWritten,
    ::testing::Values(
        WrittenCase{"ZerosBetweenComma",
                    {2, 5, 2},
                    false,
                    U',',
                    "Шагов от;Шагов до;Опытов;Доля\n2;2;2;0,666666666666667\n3;3;0;0\n4;4;0;0\n"
                    "5;5;1;0,333333333333333\n"},
        WrittenCase{"ZerosBetweenPeriod",
                    {2, 5, 2},
                    false,
                    U'.',
                    "Шагов от;Шагов до;Опытов;Доля\n2;2;2;0.666666666666667\n3;3;0;0\n4;4;0;0\n"
                    "5;5;1;0.333333333333333\n"},
        WrittenCase{"CoarseBinsPastTheLengthsOneByOne",
                    {4100, 4101, 4110, 4111, 4125},
                    false,
                    U',',
                    "Шагов от;Шагов до;Опытов;Доля\n4100;4100;1;0,2\n4101;4110;2;0,4\n"
                    "4111;4120;1;0,2\n4121;4130;1;0,2\n"},
        WrittenCase{"BinsOfTheNextDecade",
                    {100000, 100001, 100101},
                    false,
                    U'.',
                    "Шагов от;Шагов до;Опытов;Доля\n99991;100000;1;0.333333333333333\n"
                    "100001;100100;1;0.333333333333333\n100101;100200;1;0.333333333333333\n"},
        // P(T = k) = 2^−k, and the law reaches k = 10, where P(T ≤ k) first passes 0.999.
        WrittenCase{"TheCoinWithItsExactChancesComma",
                    {1, 1, 3, 1},
                    true,
                    U',',
                    "Шагов от;Шагов до;Опытов;Доля;Точная вероятность\n1;1;3;0,75;0,5\n"
                    "2;2;0;0;0,25\n3;3;1;0,25;0,125\n4;4;0;0;0,0625\n5;5;0;0;0,03125\n"
                    "6;6;0;0;0,015625\n7;7;0;0;0,0078125\n8;8;0;0;0,00390625\n"
                    "9;9;0;0;0,001953125\n10;10;0;0;0,0009765625\n"},
        WrittenCase{"TheCoinWithItsExactChancesPeriod",
                    {2, 12},
                    true,
                    U'.',
                    "Шагов от;Шагов до;Опытов;Доля;Точная вероятность\n1;1;0;0;0.5\n"
                    "2;2;1;0.5;0.25\n3;3;0;0;0.125\n4;4;0;0;0.0625\n5;5;0;0;0.03125\n"
                    "6;6;0;0;0.015625\n7;7;0;0;0.0078125\n8;8;0;0;0.00390625\n"
                    "9;9;0;0;0.001953125\n10;10;0;0;0.0009765625\n11;11;0;0;0.00048828125\n"
                    "12;12;1;0.5;0.000244140625\n"}),
    [](const ::testing::TestParamInfo<WrittenCase>& info) { return std::string(info.param.name); });

namespace {

struct RunCase {
    const char* name;
    int32_t experiments;
    uint32_t seed;
    bool exact;
};

// UserLocale already brings the googletest base class, so the parameter comes through
// WithParamInterface; TestWithParam would bring that base a second time.
class DistributionOfARun : public UserLocale, public ::testing::WithParamInterface<RunCase> {};

} // namespace

// A real run of the default chain, read back as a spreadsheet reads it: every experiment in
// exactly one row, rows one after another without a gap, the shares and chances the run's
// and the law's, in the separator in use and no other.
TEST_P(DistributionOfARun, ReadsBackAsTheRunAndTheLaw) {
    const RunCase& c = GetParam();
    GeneratorSeed = c.seed;
    const PreparedChain chain(DefaultChain, 4);
    RunStatistics lengths;
    RunExperiments(chain, c.experiments, {}, &lengths);
    const LengthLaw law = ExactLengthLaw(DefaultChain, 4, 0.999L, WindowLengthLawOperations);
    const uint64_t shortest = ShortestExperiment(chain.Plan());
    const char separator = static_cast<char>(DecimalSeparator());
    const char other = separator == ',' ? '.' : ',';
    const std::string table =
        DistributionTable(lengths, c.exact ? &law : nullptr, shortest, DecimalSeparator());
    const std::vector<std::vector<std::string>> rows = Cells(table);
    // The code below reads rows[1], so a table with nothing but its heading must end the test
    // here.
    ASSERT_GE(rows.size(), 2u);
    const size_t columns = c.exact ? 5 : 4;
    EXPECT_EQ(rows[0].size(), columns);
    uint64_t counted = 0, previousLast = 0;
    long double chances = 0;
    for (size_t i = 1; i < rows.size(); ++i) {
        const std::vector<std::string>& row = rows[i];
        ASSERT_EQ(row.size(), columns) << i;
        for (const std::string& cell : row)
            EXPECT_EQ(cell.find(other), std::string::npos) << cell;
        const auto first = static_cast<uint64_t>(Number(row[0], separator));
        const auto last = static_cast<uint64_t>(Number(row[1], separator));
        const auto experiments = static_cast<uint64_t>(Number(row[2], separator));
        if (i > 1) {
            EXPECT_EQ(first, previousLast + 1) << i;
        }
        previousLast = last;
        uint64_t inRow = 0;
        // The row's count is added up again from the run's own counts. With the law, rows may go
        // past the longest length seen, where lengthCounts has no element; those lengths count as
        // 0.
        for (uint64_t length = first; length <= last; ++length)
            inRow += length < lengths.lengthCounts.size() ? lengths.lengthCounts[length] : 0;
        EXPECT_EQ(experiments, inRow) << first;
        counted += experiments;
        // The shares are written with 15 significant digits, 2/3 as 0,666666666666667, so reading
        // one back differs from the quotient by less than 1e-15; the tolerance leaves room above
        // that.
        EXPECT_NEAR(Number(row[3], separator),
                    static_cast<long double>(experiments) / c.experiments, 1e-14L);
        if (c.exact) {
            const long double chance = Number(row[4], separator);
            EXPECT_NEAR(chance, law.Chance(first, last), 1e-12L * std::max(1.0L, chance));
            chances += chance;
        }
    }
    // Together with the check that each row starts right after the one before, this shows that no
    // experiment is lost or counted twice.
    EXPECT_EQ(counted, lengths.experiments);
    const uint64_t firstRow = static_cast<uint64_t>(Number(rows[1][0], separator));
    if (c.exact) {
        // From the shortest experiment the chain allows to where the law covers 0.999.
        EXPECT_EQ(firstRow, shortest);
        // Not an equality: an experiment longer than the length where the law reaches 0.999
        // carries the rows on past it.
        EXPECT_GE(previousLast, law.coveredBy);
        EXPECT_GE(chances, 0.999L);
        EXPECT_LE(chances, 1.000001L);
    } else {
        // The search has no upper bound of its own; it ends because the run holds at least one
        // experiment.
        uint64_t shortestSeen = 1;
        while (lengths.lengthCounts[shortestSeen] == 0)
            ++shortestSeen;
        EXPECT_EQ(firstRow, shortestSeen);
        // at() throws if the last row ends past the counted lengths, which fails the test instead
        // of reading outside the vector.
        EXPECT_NE(lengths.lengthCounts.at(previousLast), 0u); // the longest seen
    }
}

// The cases come in pairs with the same count and seed, so both tables of a pair describe the same
// experiments and differ only by the law.
INSTANTIATE_TEST_SUITE_P(Runs, DistributionOfARun,
                         ::testing::Values(RunCase{"HundredWithExact", 100, 0, true},
                                           RunCase{"HundredWithoutExact", 100, 0, false},
                                           RunCase{"TenThousandWithExact", 10000, 77, true},
                                           RunCase{"TenThousandWithoutExact", 10000, 77, false}),
                         [](const ::testing::TestParamInfo<RunCase>& info) {
                             // The name becomes part of the test's name, so it must be unique in
                             // the suite and hold no spaces or punctuation.
                             return std::string(info.param.name);
                         });

// A run past the lengths kept one by one: a state kept with 0,9999 has experiments of about
// 10^4 transitions, counted in bins of 10, and the law's chances beside them.
TEST(ExperimentData, BinsOfALongRunHoldEveryExperimentAndTheLaw) {
    const TMatrix keeper = {{0.9999, 0.0001}, {0, 1}};
    GeneratorSeed = 0;
    const PreparedChain chain(keeper, 2);
    RunStatistics lengths;
    RunExperiments(chain, 2000, {}, &lengths);
    const LengthLaw law = ExactLengthLaw(keeper, 2, 0.999L, WindowLengthLawOperations);
    const std::vector<DistributionRow> rows = DistributionRows(lengths, &law, 1);
    ASSERT_FALSE(rows.empty());
    uint64_t counted = 0, binned = 0;
    long double chances = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const DistributionRow& row = rows[i];
        if (i > 0) {
            EXPECT_EQ(row.first, rows[i - 1].last + 1);
        }
        if (row.first > RunStatistics::LengthCap) {
            // The law alone needs rows to about ln(1000)/0.0001 ≈ 69 000, all in bins of 10. The
            // width of 100 matters only if some experiment passes 100000.
            EXPECT_EQ(row.last - row.first + 1, row.last <= 100000 ? 10u : 100u) << row.first;
            binned += row.experiments;
        } else {
            EXPECT_EQ(row.first, row.last);
        }
        counted += row.experiments;
        // Must end the test on failure, since the chance is dereferenced below.
        ASSERT_TRUE(row.exactChance);
        // P(first ≤ T ≤ last) = 0,9999^(first−1) − 0,9999^last
        const long double expected = std::pow(0.9999L, row.first - 1.0L) -
                                     std::pow(0.9999L, static_cast<long double>(row.last));
        // For first = last = 1 the expected chance is 1 − 0,9999 = 0,0001. The tolerance is
        // relative, with a small fixed part for the digits lost when two nearly equal powers are
        // subtracted.
        EXPECT_NEAR(*row.exactChance, expected, 1e-9L * expected + 1e-15L) << row.first;
        chances += *row.exactChance;
    }
    EXPECT_EQ(counted, 2000u);
    // About 2000 · 0,66 = 1320 experiments are expected here, so 500 leaves wide room for chance
    // while still proving that the bins were used.
    EXPECT_GT(binned, 500u); // P(T > 4100) = 0,66
    EXPECT_GE(chances, 0.999L);
}

namespace {

struct ConvergenceCase {
    const char* name;
    char32_t separator;
    std::string expected;
};

class ConvergenceWritten : public ::testing::TestWithParam<ConvergenceCase> {};

} // namespace

// Two experiments of 3 and 5 transitions: the mean 4, s = √2, and the band
// 4 ± t(0.975; 1)·√2/√2 = 4 ± 12,7062047361747, its low end raised to the shortest, 1;
// after one experiment, no band.
TEST_P(ConvergenceWritten, AsWorkedOutByHand) {
    RunStatistics lengths = LengthsOf({3, 5});
    // Each checkpoint holds the count, the sum of the lengths and the sum of their squares: 3 and
    // 9, then 3 + 5 = 8 and 9 + 25 = 34. The variance is (34 − 8²/2)/(2 − 1) = 2, which gives the
    // s = √2 above.
    lengths.checkpoints = {{1, 3, 9}, {2, 8, 34}};
    EXPECT_EQ(ConvergenceTable(lengths, 1, GetParam().separator), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConvergenceWritten,
    ::testing::Values(
        ConvergenceCase{"Comma", U',',
                        "Опытов (k);Среднее;Граница снизу;Граница сверху\n1;3;;\n2;4;1;"
                        "16,7062047361747\n"},
        ConvergenceCase{"Period", U'.',
                        "Опытов (k);Среднее;Граница снизу;Граница сверху\n1;3;;\n2;4;1;"
                        "16.7062047361747\n"}),
    [](const ::testing::TestParamInfo<ConvergenceCase>& info) {
        return std::string(info.param.name);
    });

class ConvergenceOfARun : public UserLocale {};

// The run's checkpoints row by row: k rising to the count, the running mean from the run's
// own lengths, inside its band from the second experiment on, the last mean the run's.
TEST_F(ConvergenceOfARun, ReadsBackAsTheRunningMean) {
    GeneratorSeed = 0;
    const PreparedChain chain(DefaultChain, 4);
    RunStatistics lengths;
    const long double mean = RunExperiments(chain, 1000, {}, &lengths);
    const char separator = static_cast<char>(DecimalSeparator());
    const std::vector<std::vector<std::string>> rows =
        Cells(ConvergenceTable(lengths, ShortestExperiment(chain.Plan()), DecimalSeparator()));
    // One row per checkpoint plus the heading; the loop relies on it when it takes checkpoints[i −
    // 1] for row i.
    ASSERT_EQ(rows.size(), lengths.checkpoints.size() + 1);
    EXPECT_EQ(rows[0].size(), 4u);
    uint64_t previous = 0;
    for (size_t i = 1; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), 4u);
        const auto k = static_cast<uint64_t>(Number(rows[i][0], separator));
        EXPECT_GT(k, previous);
        previous = k;
        const long double running = Number(rows[i][1], separator);
        EXPECT_NEAR(running, static_cast<long double>(lengths.checkpoints[i - 1].stepTotal) / k,
                    1e-12L);
        // One experiment has no spread to estimate, so both bounds are empty. They are compared as
        // text because Number would read them as 0.
        if (k == 1) {
            EXPECT_EQ(rows[i][2], "");
            EXPECT_EQ(rows[i][3], "");
            continue;
        }
        const long double low = Number(rows[i][2], separator);
        const long double high = Number(rows[i][3], separator);
        // The strict signs need lengths that differ among the first k experiments: with s = 0 the
        // band would shrink to the mean itself. A new seed or chain has to keep to this.
        EXPECT_LT(low, running);
        EXPECT_GT(high, running);
        EXPECT_GE(low, 2); // the default chain's shortest experiment
    }
    // The last checkpoint must be the end of the run, or the last running mean could not equal the
    // mean that RunExperiments returned.
    EXPECT_EQ(previous, 1000u);
    EXPECT_NEAR(Number(rows.back()[1], separator), mean, 1e-12L);
}

// JSON has periods whatever the separator, every row of the table and the same numbers.
TEST(ExperimentData, JsonHoldsTheTablesRowsWithPeriods) {
    RunStatistics lengths = LengthsOf({1, 1, 3, 4101});
    // The sums match the four lengths: 1 + 1 + 3 + 4101 = 4106, so the last mean is 4106/4 =
    // 1026.5.
    lengths.checkpoints = {{1, 1, 1}, {4, 4106, 1 + 1 + 9 + 4101ull * 4101}};
    const LengthLaw law = ExactLengthLaw(Coin, 2, 0.999L, WindowLengthLawOperations);
    const std::string distribution = DistributionJson(lengths, &law, 1);
    EXPECT_EQ(distribution.find(','), distribution.find(", ")); // no comma but between items
    EXPECT_NE(distribution.find("{\"experiments\": 4, \"rows\": [{\"first\": 1, \"last\": 1, "
                                "\"experiments\": 2, \"share\": 0.5, \"exact\": 0.5}"),
              std::string::npos)
        << distribution;
    // 4101 is the first length past those kept one by one, so it appears as the bin 4101–4110. The
    // coin's chance of such a length, about 2^−4100, is written as 0.
    EXPECT_NE(distribution.find("{\"first\": 4101, \"last\": 4110, \"experiments\": 1, "
                                "\"share\": 0.25, \"exact\": 0}]}"),
              std::string::npos)
        << distribution;
    // Each row object has one "first" key, so counting the keys counts the rows: 4100 single
    // lengths and one bin, 4101 in all. The table's heading is taken off before comparing.
    size_t rows = 0;
    for (size_t at = distribution.find("\"first\""); at != std::string::npos;
         at = distribution.find("\"first\"", at + 1))
        ++rows;
    EXPECT_EQ(rows, Cells(DistributionTable(lengths, &law, 1, U',')).size() - 1);
    EXPECT_EQ(DistributionJson(lengths, nullptr, 1).find("exact"), std::string::npos);
    const std::string convergence = ConvergenceJson(lengths, 1);
    // A missing bound is null here where the table leaves the cell empty. At k = 4 the band would
    // reach below zero, so its low end is raised to the shortest length, 1; the high end is left
    // out of the comparison.
    EXPECT_NE(convergence.find("{\"rows\": [{\"k\": 1, \"mean\": 1, \"low\": null, \"high\": "
                               "null}, {\"k\": 4, \"mean\": 1026.5, \"low\": 1, \"high\": "),
              std::string::npos)
        << convergence;
}
