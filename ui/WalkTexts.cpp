/*
 * Puts the walk of one experiment into Russian sentences: its start, its rule, its steps, its path
 * and its end. Each function builds its string from its arguments and keeps no state of the walk
 * between calls. States come in counted from 0 and are written counted from 1 through StateName.
 * WalkStepWords does the most: it fixes the decimals once for the step, writes out the
 * subtractions that leave a remainder, then the one that chooses the state.
 */
#include "WalkTexts.h"

#include "CellTexts.h"
#include "FloatToStr.h"
#include "GroupedDigits.h"
#include "RussianWords.h"
#include "Utf8.h"

#include <charconv>

namespace {

constexpr size_t PathStates = 50;

// Between an entry and the state it leads to, so that a line never ends inside «−0,5 (в 1)».
const std::string NoBreak = "\u00A0";

// A draw or a remainder with so many decimals, trailing zeros kept so that the numbers of a
// step line up.
std::string Decimals(double value, int decimals, char32_t separator) {
    // to_chars writes a point whatever the locale, so the separator is put in afterwards; encoded,
    // it may take more than one byte. With no decimals there is no point to replace.
    char text[64];
    const auto written =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    std::string result(text, written.ptr);
    if (const size_t point = result.find('.'); point != std::string::npos)
        result.replace(point, 1, EncodeUtf8(separator));
    return result;
}

std::string StateName(int state) {
    return std::to_string(state + 1);
}

} // namespace

std::string WalkStartWords() {
    return "Шаг 0: опыт начинается в состоянии 1";
}

std::string WalkRuleWords() {
    return "Число — очередное случайное число генератора, равномерное на [0; 1). Из него по "
           "порядку строки вычитаются вероятности переходов, пока остаток больше очередной; "
           "выбирается первое состояние, вероятность перехода в которое не меньше остатка "
           "(нулевые вероятности не показаны).";
}

std::string WalkRuleTip() {
    return WalkRuleWords() +
           "\nЗнаков после запятой у числа и остатков — четыре или столько, сколько нужно, "
           "чтобы написанные числа сравнивались с вероятностями так же, как точные, а число "
           "между 0 и 1 не выглядело ни нулём, ни единицей.";
}

std::string WalkStepWords(uint64_t number, const WalkStep& step, const std::vector<double>& row,
                          const std::vector<std::string>& typed, char32_t separator) {
    // One count of decimals serves the draw and every remainder of the step, so that they can be
    // compared by eye.
    const int decimals = DrawDecimals(step, row);
    const auto written = [&](double value) { return Decimals(value, decimals, separator); };
    std::string text = "Шаг " + std::to_string(number) + ": из состояния " + StateName(step.from) +
                       " число " + written(step.draw) + ":";
    bool first = true;
    const auto add = [&](const std::string& part) {
        text += (first ? " " : "; ") + part;
        first = false;
    };
    const auto subtract = [&](size_t column, const std::string& result) {
        // `typed` may be shorter than the row; a column past its end gets the empty text and is
        // labelled from its number.
        static const std::string None;
        add("−" + EntryLabel(row[column], column < typed.size() ? typed[column] : None, separator) +
            NoBreak + "(в" + NoBreak + StateName(static_cast<int>(column)) + ") → " + result);
    };
    // The columns passed before the chosen one, without those of probability 0. Remainders are
    // indexed by column, so zero entries have a place there too and `taken` keeps the original
    // column numbers.
    std::vector<size_t> taken;
    for (size_t column = 0; column < step.remainders.size(); ++column)
        if (row[column] > 0)
            taken.push_back(column);
    // A row of 200 states may give a step 199 subtractions: the first ones show how it
    // starts, the last ones how it comes to the chosen state, the count what lies between.
    const bool shortened = taken.size() > 2 * ShownAtEachEnd + 2;
    for (size_t i = 0; i < taken.size(); ++i) {
        if (shortened && i == ShownAtEachEnd) {
            // The index of the last subtraction left out. With 9 taken, `last` is 9 - 3 - 1 = 5:
            // those at 3, 4 and 5 are counted as three, and the loop goes on at 6 to write the
            // final three. Eight are still written in full. The remainder shown is the one after
            // the last left out, so the next subtraction starts from it.
            const size_t last = taken.size() - ShownAtEachEnd - 1;
            add("…" + NoBreak + "ещё " +
                Counted(last - i + 1, "вычитание", "вычитания", "вычитаний") + NoBreak + "(в" +
                NoBreak + StateName(static_cast<int>(taken[i])) + "–" +
                StateName(static_cast<int>(taken[last])) + ") → " +
                written(step.remainders[taken[last]]));
            i = last;
            continue;
        }
        subtract(taken[i], written(step.remainders[taken[i]]));
    }
    const auto to = static_cast<size_t>(step.to);
    // What is left before the chosen entry is taken: the draw itself where the first column is
    // chosen. A draw of 0,3 against a first entry of 0,5 has no remainders and reads «−0,5 (в 1) →
    // ниже нуля».
    const double last = step.remainders.empty() ? step.draw : step.remainders.back();
    // This wording already names the state reached, so it returns before the usual ending would
    // name it again.
    if (step.pastRowEnd) {
        subtract(to, "всё ещё выше нуля, но строка кончилась: в последнее состояние с "
                     "положительной вероятностью, " +
                         StateName(step.to));
        return text;
    }
    // An entry equal to what is left is chosen too, which makes the result exactly zero; the
    // comparison uses the unrounded doubles.
    subtract(to, last == row[to] ? "ноль" : "ниже нуля");
    return text + ": в состояние " + StateName(step.to);
}

std::string WalkReachedWords(uint64_t number, int state) {
    return "Шаг " + std::to_string(number) + ": в состояние " + StateName(state);
}

std::string WalkOnWords(uint64_t steps) {
    return "Опыт идёт к концу. Переходов: " + GroupedDigits(steps);
}

std::string WalkPathWords(const std::deque<int>& recent, uint64_t steps) {
    // The starting state counts as visited, hence one more than the steps. After 60 steps with 50
    // states in `recent`, 61 were visited and the text begins «… и ещё 11 —».
    const uint64_t visited = steps + 1;
    const size_t shown = std::min<size_t>(recent.size(), PathStates);
    std::string text = "Путь: ";
    if (visited > shown)
        text += "… и ещё " + GroupedDigits(visited - shown) + " — ";
    // Starts at the oldest state still shown: a `recent` of 60 is read from index 10.
    for (size_t i = recent.size() - shown; i < recent.size(); ++i)
        text += (i == recent.size() - shown ? "" : " → ") + StateName(recent[i]);
    return text;
}

// The cost in roubles is the number of transitions itself, one rouble each, so `steps` is counted
// twice with different nouns.
std::string WalkEndWords(int state, uint64_t steps) {
    return "Опыт закончился в состоянии " + StateName(state) + " за " +
           Counted(steps, "переход", "перехода", "переходов") + ": " +
           Counted(steps, "рубль", "рубля", "рублей");
}
