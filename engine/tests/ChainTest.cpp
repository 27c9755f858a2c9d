#include "Chain.h"

#include "ChainError.h"
#include "DecimalSeparator.h"
#include "DefaultChain.h"
#include "Experiments.h"
#include "ProcessLocaleScope.h"
#include "Random.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Refused {
    const char* what;
    TMatrix matrix;
    int32_t size;
    const char* message;
};

// Each refusal comes before the first draw: the generator is left exactly where it was.
TEST(CheckChain, RefusesMatricesTheRunCannotFinishOrWouldReadWrongly) {
    SetDecimalSeparator(",");
    const double inf = INFINITY;
    const Refused cases[] = {
        {"no state", {}, 0, "Матрица пуста: нет состояния, с которого начинается эксперимент"},
        {"negative size",
         {},
         -3,
         "Матрица пуста: нет состояния, с которого начинается эксперимент"},
        {"negative entry",
         {{0.5, 0.5, 0}, {0.2, -0.1, 0.9}, {0, 0, 1}},
         3,
         "В строке 2, столбце 2 матрицы стоит отрицательная вероятность"},
        {"infinite entry",
         {{0.5, 0.5, 0}, {0.5, 0, inf}, {0, 0, 1}},
         3,
         "В строке 2, столбце 3 матрицы стоит не конечное число"},
        {"not a number",
         {{NAN, 0.5, 0.5}, {0, 0, 1}, {0, 0, 1}},
         3,
         "В строке 1, столбце 1 матрицы стоит не конечное число"},
        {"default rows cut to three",
         {{0.5, 0.2, 0.3}, {0.5, 0, 0.3}, {1, 0, 0}},
         3,
         "Сумма вероятностей в строке 2 равна 0,8, а должна быть равна 1"},
        {"a sum just past the tolerance",
         {{0.5, 0.5 + 2e-9}, {1, 0}},
         2,
         "Сумма вероятностей в строке 1 равна 1,000000002, а должна быть равна 1"},
        {"the one state's row is read",
         {{0.5}},
         1,
         "Сумма вероятностей в строке 1 равна 0,5, а должна быть равна 1"},
        // A draw of 0 chooses state 0 from any row, so it is the start that cannot end.
        {"a state that keeps itself",
         {{0.5, 0.5, 0}, {0, 1, 0}, {0, 0, 1}},
         3,
         "Из состояния строки 1 нельзя попасть в последнее состояние: эксперимент не закончится"},
        {"the start cannot end",
         {{0.5, 0.5, 0}, {1, 0, 0}, {0, 0, 1}},
         3,
         "Из состояния строки 1 нельзя попасть в последнее состояние: эксперимент не закончится"},
        {"an exit too small for any draw",
         {{1, 1e-300}, {0, 1}},
         2,
         "Из состояния строки 1 нельзя попасть в последнее состояние: эксперимент не закончится"},
    };
    for (const auto& c : cases) {
        GeneratorSeed = 12345;
        try {
            RunExperiments(c.matrix, c.size, 10);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const EChainError& e) {
            EXPECT_EQ(e.Message, c.message) << c.what;
        }
        EXPECT_EQ(GeneratorSeed, 12345u) << c.what;
    }
}

// The sum in the refusal is written with the separator in use, whatever the C library's
// locale: a Russian one once doubled the comma ("0,8,").
TEST(CheckChain, WritesTheSumWithTheSeparatorInUseUnderAnyProcessLocale) {
    ProcessLocaleScope russian("ru_RU.UTF-8");
    const TMatrix cut = {{0.5, 0.2, 0.3}, {0.5, 0, 0.3}, {1, 0, 0}};
    for (const std::string separator : {",", "."}) {
        SetDecimalSeparator(separator);
        try {
            RunExperiments(cut, 3, 10);
            ADD_FAILURE() << "accepted";
        } catch (const EChainError& e) {
            EXPECT_EQ(e.Message, "Сумма вероятностей в строке 2 равна 0" + separator +
                                     "8, а должна быть равна 1");
        }
    }
    SetDecimalSeparator(",");
}

TEST(CheckChain, IgnoresRowsTheRunNeverReads) {
    GeneratorSeed = 0;
    const double nan = NAN;
    // State 2 is unreachable from state 0, and the last state's row is never read.
    const TMatrix chain = {
        {0.5, 0, 0, 0.5}, {0.5, 0, 0, 0.5}, {nan, -1, 7, 0}, {nan, nan, nan, nan}};
    EXPECT_NO_THROW(RunExperiments(chain, 4, 100));
    // Only the top-left square of a larger matrix counts.
    TMatrix wide = DefaultChain();
    for (auto& row : wide)
        row.push_back(-5);
    GeneratorSeed = 0;
    EXPECT_EQ(RunExperiments(wide, 4, 100), 3371.0L / 100);
}

TEST(CheckChain, AcceptsRowsWithinTheTolerance) {
    GeneratorSeed = 0;
    const TMatrix chain = {{0.5, 0.5 - 5e-10}, {1, 0}};
    EXPECT_EQ(RunExperiments(chain, 2, 1000) >= 1, true);
}

} // namespace
