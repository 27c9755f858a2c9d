#include "WalkTexts.h"

#include "FloatToStr.h"
#include "GroupedDigits.h"
#include "RussianWords.h"
#include "Utf8.h"

#include <charconv>

namespace {

constexpr size_t PathStates = 50;

// A draw or a remainder with so many decimals, trailing zeros kept so that the numbers of a
// step line up.
std::string Decimals(double value, int decimals, char32_t separator) {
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

std::string WalkStepWords(uint64_t number, const WalkStep& step, const std::vector<double>& row,
                          char32_t separator) {
    const int decimals = DrawDecimals(step, row);
    std::string text = "Шаг " + std::to_string(number) + ": из состояния " + StateName(step.from) +
                       " число " + Decimals(step.draw, decimals, separator) + ":";
    bool first = true;
    const auto subtract = [&](size_t column, const std::string& result) {
        text += std::string(first ? " " : "; ") + "−" + FloatToStr(row[column], separator) + " → " +
                result;
        first = false;
    };
    for (size_t column = 0; column < step.remainders.size(); ++column)
        if (row[column] > 0)
            subtract(column, Decimals(step.remainders[column], decimals, separator));
    const auto to = static_cast<size_t>(step.to);
    const double last = step.remainders.empty() ? step.draw : step.remainders.back();
    if (step.pastRowEnd) {
        subtract(to, "всё ещё выше нуля, но строка кончилась: в последнее состояние с "
                     "положительной вероятностью, " +
                         StateName(step.to));
        return text;
    }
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
    const uint64_t visited = steps + 1;
    const size_t shown = std::min<size_t>(recent.size(), PathStates);
    std::string text = "Путь: ";
    if (visited > shown)
        text += "… и ещё " + GroupedDigits(visited - shown) + " — ";
    for (size_t i = recent.size() - shown; i < recent.size(); ++i)
        text += (i == recent.size() - shown ? "" : " → ") + StateName(recent[i]);
    return text;
}

std::string WalkEndWords(int state, uint64_t steps) {
    return "Опыт закончился в состоянии " + StateName(state) + " за " +
           Counted(steps, "переход", "перехода", "переходов") + ": " +
           Counted(steps, "рубль", "рубля", "рублей");
}
