/*
 * Checks, character for character, the Russian sentences that ChainRefusalText and CoarseEntryText
 * build from a fault and its numbers. Each test first fixes the decimal separator through a scope
 * object, since the expected sentences contain formatted numbers. The second test also changes the
 * process locale and words one error under two separators.
 */
#include "ChainRefusals.h"

#include "ProcessLocaleScope.h"
#include "SeparatorScope.h"

#include <gtest/gtest.h>

namespace {

struct Worded {
    EChainError refusal;
    const char* text;
};

// Every refusal as the error box words it (the box adds the final period).
TEST(ChainRefusalText, WordsEachRefusalInTheUsersTerms) {
    // The expected texts below hold "1,000000002" and "2,3E-10", so the comma must be in force
    // before any of them is built.
    SeparatorScope comma(",");
    // Rows and columns are passed counting from zero and worded from one: (1, 2) reads as row 2,
    // column 3. RowSum concerns a whole row, so it passes -1 as its column.
    const Worded cases[] = {
        {EChainError(ChainFault::NoStates),
         "Матрица пуста: нет состояния, с которого начинается эксперимент"},
        {EChainError(ChainFault::NonFiniteEntry, 1, 2),
         "В строке 2, столбце 3 матрицы стоит не конечное число"},
        {EChainError(ChainFault::NegativeEntry, 1, 1),
         "В строке 2, столбце 2 матрицы стоит отрицательная вероятность"},
        {EChainError(ChainFault::RowSum, 0, -1, 0.5L + static_cast<long double>(0.5 + 2e-9)),
         "Сумма вероятностей в строке 1 равна 1,000000002, а должна быть равна 1"},
        {EChainError(ChainFault::Trap, 1),
         "Из состояния строки 2 нельзя попасть ни в последнее состояние, ни в поглощающее: "
         "эксперимент не закончится"},
        {EChainError(ChainFault::BelowResolution, 1, 2, 1e-10L),
         "Вероятность в строке 2, столбце 3 (1E-10) меньше, чем может дать генератор случайных "
         "чисел (2^−32 ≈ 2,3E-10), а без неё эксперимент не закончится"},
        {EChainError(ChainFault::NeverEnds),
         "Ни последнее, ни поглощающее состояние не встречается в последовательности случайных "
         "чисел: эксперимент не закончится"},
        {EChainError(ChainFault::TooManyTransitions),
         "Эксперименты слишком длинные: всего переходов было бы больше 18446744073709551615"},
    };
    for (const Worded& c : cases)
        EXPECT_EQ(ChainRefusalText(c.refusal), c.text);
    // 5 * 2^−32 is about 1.1642e-9, worded to four significant digits as 1,164E-9 beside the
    // entered 1E-9.
    EXPECT_EQ(CoarseEntryText({0, 1, 1e-9, 5 * 0x1p-32L}),
              "Генератор случайных чисел выбирает вероятность в строке 1, столбце 2 (1E-9) с "
              "частотой 1,164E-9: оценка описывает цепь с этой частотой, а не с введённой "
              "вероятностью");
}

// The sum is written with the separator in use, whatever the C library's locale: a Russian
// one once doubled the comma ("0,8,").
TEST(ChainRefusalText, WritesTheSumWithTheSeparatorInUseUnderAnyProcessLocale) {
    ProcessLocaleScope russian("ru_RU.UTF-8");
    // Built once, before either separator is set, so the separator must be applied when the error
    // is worded. The double 0.3 is inexact, yet the sum must read as 0.8.
    const EChainError cut(ChainFault::RowSum, 1, -1, 0.5L + static_cast<long double>(0.3));
    for (const char* separator : {",", "."}) {
        SeparatorScope scope(separator);
        EXPECT_EQ(ChainRefusalText(cut), std::string("Сумма вероятностей в строке 2 равна 0") +
                                             separator + "8, а должна быть равна 1");
    }
}

} // namespace
