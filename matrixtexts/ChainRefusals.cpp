/*
 * Turns the facts an EChainError or a CoarseEntry carries into Russian sentences for the user.
 * WordingChainRefusals calls ChainRefusalText and stores the result as the error's message.
 * Numbers go through FloatToStr, places through Counted or CellPlace.
 */
#include "ChainRefusals.h"

#include "CellTexts.h"
#include "DecimalSeparator.h"
#include "FloatToStr.h"

namespace {

// The engine counts from 0 and the user from 1: index 0 reads as "1".
std::string Counted(int index) {
    return std::to_string(index + 1);
}

// Needs both Row and Column set; CellPlace adds the 1 itself, so the raw indices are passed.
std::string Cell(const EChainError& refusal) {
    return CellPlace(refusal.Row, refusal.Column);
}

} // namespace

std::string CoarseEntryText(const CoarseEntry& entry) {
    return "Генератор случайных чисел выбирает вероятность в строке " + Counted(entry.row) +
           ", столбце " + Counted(entry.column) + " (" + FloatToStr(entry.probability) +
           ") с частотой " + FloatToStr(entry.share, DecimalSeparator(), 4) +
           ": оценка описывает цепь с этой частотой, а не с введённой вероятностью";
}

std::string ChainRefusalText(const EChainError& refusal) {
    switch (refusal.Fault) {
    case ChainFault::NoStates:
        return "Матрица пуста: нет состояния, с которого начинается эксперимент";
    case ChainFault::NonFiniteEntry:
        return Cell(refusal) + "не конечное число";
    case ChainFault::NegativeEntry:
        return Cell(refusal) + "отрицательная вероятность";
    case ChainFault::RowSum:
        return "Сумма вероятностей в строке " + Counted(refusal.Row) + " равна " +
               FloatToStr(refusal.Sum) + ", а должна быть равна 1";
    case ChainFault::Trap:
        return "Из состояния строки " + Counted(refusal.Row) +
               " нельзя попасть ни в последнее состояние, ни в поглощающее: эксперимент не "
               "закончится";
    // Here Sum carries the entry's own probability, not a row's sum.
    case ChainFault::BelowResolution:
        return "Вероятность в строке " + Counted(refusal.Row) + ", столбце " +
               Counted(refusal.Column) + " (" + FloatToStr(refusal.Sum) +
               ") меньше, чем может дать генератор случайных чисел (2^−32 ≈ " +
               FloatToStr(0x1p-32L, DecimalSeparator(), 2) +
               "), а без неё эксперимент не закончится";
    case ChainFault::NeverEnds:
        return "Ни последнее, ни поглощающее состояние не встречается в последовательности "
               "случайных чисел: "
               "эксперимент не закончится";
    // The number quoted is 2^64 − 1, the largest 64-bit unsigned count.
    case ChainFault::TooManyTransitions:
        return "Эксперименты слишком длинные: всего переходов было бы больше "
               "18446744073709551615";
    }
    // Reached only by a fault with no case above, which keeps the message it came with.
    return refusal.Message;
}
