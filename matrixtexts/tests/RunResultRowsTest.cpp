#include "RunResultRows.h"

#include "Experiments.h"
#include "Random.h"
#include "UserLocale.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

const TMatrix DefaultChain = {{0.5, 0.2, 0.3, 0}, {0.5, 0, 0.3, 0.2}, {1, 0, 0, 0}, {1, 0, 0, 0}};

// The smallest k with P(T ≤ k) ≥ q for the default chain, from P(T = k) = (Q^(k−1)·r)[0]
// summed one k at a time: Q the transitions among states 1 to 3, r the chances of moving
// from each into state 4.
uint64_t SummedQuantile(long double q) {
    const std::vector<std::vector<long double>> Q = {
        {0.5L, 0.2L, 0.3L}, {0.5L, 0, 0.3L}, {1, 0, 0}};
    const std::vector<long double> r = {0, 0.2L, 0};
    std::vector<long double> row = {1, 0, 0}; // the start times Q^(k−1)
    long double done = 0;
    for (uint64_t k = 1; k < 100000; ++k) {
        long double ending = 0;
        for (size_t i = 0; i < 3; ++i)
            ending += row[i] * r[i];
        done += ending;
        if (done >= q)
            return k;
        std::vector<long double> next(3, 0);
        for (size_t i = 0; i < 3; ++i)
            for (size_t j = 0; j < 3; ++j)
                next[j] += row[i] * Q[i][j];
        row = next;
    }
    return 0;
}

// The ⌈q·n⌉-th shortest of the run's lengths, from the lengths themselves, sorted.
uint64_t SortedQuantile(const RunStatistics& lengths, long double q) {
    std::vector<uint64_t> all;
    for (uint64_t length = 0; length < lengths.lengthCounts.size(); ++length)
        all.insert(all.end(), lengths.lengthCounts[length], length);
    std::sort(all.begin(), all.end());
    const auto at = static_cast<size_t>(std::ceil(q * static_cast<long double>(all.size()))) - 1;
    return all.at(at);
}

class RunResultRowsTest : public UserLocale {
protected:
    // The window's first run: the default chain, 100 experiments from the generator's start.
    void SetUp() override {
        UserLocale::SetUp();
        GeneratorSeed = 0;
        chain_.emplace(DefaultChain, 4);
        RunExperiments(*chain_, 100, {}, &lengths_);
        exact_ = ExactStepLaw(DefaultChain, 4);
        law_ = ExactLengthLaw(DefaultChain, 4, 0.999L, WindowLengthLawOperations);
    }
    std::vector<ResultRow> Rows(char32_t separator) const {
        return RunResultRows(RunResults{lengths_, chain_->Plan(), exact_, law_}, separator);
    }

    std::optional<PreparedChain> chain_;
    RunStatistics lengths_;
    std::optional<ExactSteps> exact_;
    LengthLaw law_;
};

std::string Number(uint64_t value) {
    return std::to_string(value);
}

} // namespace

// Row by row, as the panel shows them in order. The figures before the median are the
// window's known ones for this run; the median and quartiles are counted apart.
TEST_F(RunResultRowsTest, TheDefaultChainAfterItsFirstRunRowByRow) {
    const auto sorted = [&](long double q) { return Number(SortedQuantile(lengths_, q)); };
    const auto summed = [](long double q) { return Number(SummedQuantile(q)); };
    struct Expected {
        const char* key;
        const char* heading;
        std::string value;
        bool exact;
    };
    const std::vector<Expected> expected = {
        {"exact_mean", "Точное среднее число шагов:", "39", true},
        {"interval", "95% доверительный интервал:", Local("от 27,9 до 39,5"), false},
        {"deviation", "Стандартное отклонение:", Local("в 100 опытах: 29,06"), false},
        {"exact_deviation", "Стандартное отклонение:", Local("точно: 37,88"), true},
        {"median", "Медиана числа шагов:", "в 100 опытах: " + sorted(0.5L), false},
        {"exact_median", "Медиана числа шагов:", "точно: " + summed(0.5L), true},
        {"quartiles",
         "Квартили числа шагов:", "в 100 опытах: " + sorted(0.25L) + " и " + sorted(0.75L), false},
        {"exact_quartiles",
         "Квартили числа шагов:", "точно: " + summed(0.25L) + " и " + summed(0.75L), true},
        {"endings", "Где закончились опыты:", "", false},
        {"states", "Невозвратные состояния", "", true},
    };
    const std::vector<ResultRow> rows = Rows(DecimalSeparator());
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i].key);
        EXPECT_EQ(rows[i].key, expected[i].key);
        EXPECT_EQ(rows[i].heading, expected[i].heading);
        EXPECT_EQ(rows[i].value, expected[i].value);
        EXPECT_EQ(rows[i].exact, expected[i].exact);
        EXPECT_EQ(rows[i].Spoken(), expected[i].heading + std::string(" ") +
                                        (expected[i].value.empty() ? "пусто" : expected[i].value));
    }
    const ResultRow& endings = rows[8];
    EXPECT_EQ(endings.cells,
              (std::vector<std::vector<std::string>>{{"4", Local("1,00"), Local("1,0000")}}));
    EXPECT_EQ(endings.exactColumns, (std::vector<bool>{false, false, true}));
    const ResultRow& states = rows[9];
    ASSERT_EQ(states.cells.size(), 3u);
    EXPECT_EQ(states.cells[0][0], "1");
    EXPECT_EQ(states.cells[0][2], "39"); // from the start, the mean itself
    EXPECT_FALSE(states.onPanel);
}

// The quartiles of this chain are not all alike, or a mix-up of q would pass.
TEST_F(RunResultRowsTest, TheExactQuartilesAreTheSummedOnes) {
    for (const long double q : {0.25L, 0.5L, 0.75L, 0.9L, 0.99L})
        EXPECT_EQ(ExactLengthQuantile(law_, q), SummedQuantile(q)) << static_cast<double>(q);
    EXPECT_LT(SummedQuantile(0.25L), SummedQuantile(0.75L));
}

// The JSON's rows: the same texts with a period, whatever the user's separator.
TEST_F(RunResultRowsTest, APeriodGivesTheSameRowsWithAPeriod) {
    const std::vector<ResultRow> local = Rows(DecimalSeparator());
    const std::vector<ResultRow> period = Rows(U'.');
    ASSERT_EQ(local.size(), period.size());
    for (size_t i = 0; i < local.size(); ++i) {
        std::string value = period[i].value;
        std::replace(value.begin(), value.end(), '.', ',');
        EXPECT_EQ(Local(value), local[i].value) << local[i].key;
    }
    EXPECT_EQ(period[2].value, "в 100 опытах: 29.06");
}

// Before any run: the same rows, empty.
TEST_F(RunResultRowsTest, BeforeARunTheRowsAreTheSameAndEmpty) {
    const std::vector<ResultRow> empty = RunResultRows(std::nullopt, DecimalSeparator());
    const std::vector<ResultRow> run = Rows(DecimalSeparator());
    ASSERT_EQ(empty.size(), run.size());
    for (size_t i = 0; i < empty.size(); ++i) {
        EXPECT_EQ(empty[i].key, run[i].key);
        EXPECT_EQ(empty[i].heading, run[i].heading);
        EXPECT_TRUE(empty[i].cells.empty());
        if (!empty[i].table) {
            EXPECT_EQ(empty[i].value, "") << empty[i].key;
        }
    }
}

// Past the lengths counted one by one, the quantile is the coarse bin, never a length made
// up inside it.
struct CoarseCase {
    const char* name;
    std::vector<std::pair<uint64_t, uint64_t>> lengths; // (length, times)
    long double q;
    uint64_t inside; // a length of the bin the quantile must be
};

void PrintTo(const CoarseCase& coarse, std::ostream* out) {
    *out << coarse.name;
}

class CoarseQuantiles : public ::testing::TestWithParam<CoarseCase> {};

TEST_P(CoarseQuantiles, NameTheBin) {
    RunStatistics lengths;
    for (const auto& [length, times] : GetParam().lengths)
        lengths.Add(length, times);
    const LengthQuantile quantile = RunLengthQuantile(lengths, GetParam().q);
    const RunStatistics::CoarseBin bin = RunStatistics::CoarseBinOf(GetParam().inside);
    EXPECT_EQ(quantile.first, bin.first);
    EXPECT_EQ(quantile.last, bin.last);
    EXPECT_LT(quantile.first, quantile.last);
}

INSTANTIATE_TEST_SUITE_P(
    RunLengthQuantile, CoarseQuantiles,
    ::testing::Values(CoarseCase{"MedianPastTheCap", {{3, 1}, {5000, 2}}, 0.5L, 5000},
                      CoarseCase{
                          "UpperQuartileInAFarDecade", {{3, 3}, {2500000, 2}}, 0.75L, 2500000},
                      CoarseCase{"TheOneLongOne", {{123456, 1}}, 0.5L, 123456}),
    [](const auto& info) { return std::string(info.param.name); });

// Within the cap, exact: the ⌈q·n⌉-th length, not one beside it.
TEST(RunLengthQuantileTest, WithinTheCapTheLengthItself) {
    RunStatistics lengths;
    lengths.Add(2, 1);
    lengths.Add(7, 1);
    lengths.Add(9, 2);
    EXPECT_EQ(RunLengthQuantile(lengths, 0.25L).first, 2u);
    EXPECT_EQ(RunLengthQuantile(lengths, 0.5L).first, 7u);
    EXPECT_EQ(RunLengthQuantile(lengths, 0.5L).last, 7u);
    EXPECT_EQ(RunLengthQuantile(lengths, 0.75L).first, 9u);
}
