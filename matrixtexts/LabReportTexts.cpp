/*
 * Turns a finished run into the strings of a lab report. LabReportFigures does the arithmetic
 * once: it takes the estimates, intervals and exact values out of the run and stores them in
 * LabFigures, most of them already formatted with the chosen separator. The task, table and
 * conclusion functions then read only that structure, so showing or hiding exact values through
 * their `exact` flag needs no new calculation. The conclusion relies on the order of the rows, the
 * mean first. The heading and the title depend on StudentData alone, which drops empty fields.
 */
#include "LabReportTexts.h"

#include "Chain.h"
#include "Endings.h"
#include "EstimateIntervals.h"
#include "GroupedDigits.h"
#include "RussianWords.h"

#include <algorithm>
#include <cmath>

namespace {

// White space at the ends dropped and each run inside made one space: a pasted line break
// must not start a line of its own in the heading block.
std::string OneLine(const std::string& text) {
    std::string line;
    // A space is owed, not written, until the next visible character arrives, so blanks at the end
    // never reach the result; " Иванов \n Иван " gives "Иванов Иван".
    bool gap = false;
    for (const char c : text) {
        // Only ASCII blanks are compared, byte by byte. No byte of a multi-byte UTF-8 character
        // equals one of them, so Cyrillic letters pass whole, and so does a no-break space.
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
            // While nothing has been written yet no space is owed, which drops the blanks at the
            // start.
            gap = !line.empty();
            continue;
        }
        if (gap)
            line += ' ';
        gap = false;
        line += c;
    }
    return line;
}

// Decimals that give a half-width two significant digits: enough to see how wide it is.
int HalfWidthDecimals(long double halfWidth) {
    // The floor of the logarithm is the place of the first digit: 6.34 gives 0, so 1 decimal and
    // "6,3"; 0.0123 gives -2, so 3 decimals and "0,012"; 250 gives 2, and the negative count is
    // raised to 0. The test for a positive width keeps zero away from the logarithm.
    return halfWidth > 0 ? std::max(0, 1 - static_cast<int>(std::floor(std::log10(halfWidth)))) : 0;
}

std::string Between(const std::string& low, const std::string& high) {
    return "от " + low + " до " + high;
}

// Stands in the interval's or the estimate's place when there are too few experiments. The number
// is only text: each caller's figure has to agree with the least count its calculation accepts.
std::string Needed(uint64_t experiments) {
    return "нужно " + Counted(experiments, "опыт", "опыта", "опытов");
}

std::string LengthText(const LengthQuantile& quantile) {
    if (quantile.first == quantile.last)
        return std::to_string(quantile.first);
    return Between(std::to_string(quantile.first), std::to_string(quantile.last));
}

// The first test asks whether there is a verdict at all, the second what it is; a missing verdict
// must not read as "нет".
std::string YesNo(const std::optional<bool>& holds) {
    return !holds ? "—" : *holds ? "да" : "нет";
}

} // namespace

void StudentData::Set(const std::string& newName, const std::string& newGroup,
                      const std::string& newVariant) {
    // Cleaning here turns a field of nothing but blanks into an empty one, which the heading and
    // the title then leave out. A value assigned to the public field directly skips this.
    name = OneLine(newName);
    group = OneLine(newGroup);
    variant = OneLine(newVariant);
}

std::vector<std::string> LabHeadingLines(const StudentData& student, const std::string& date) {
    std::vector<std::string> lines;
    const auto add = [&lines](const char* caption, const std::string& value) {
        // The date goes through the same test, so an empty date gives no line either.
        if (!value.empty())
            lines.push_back(std::string(caption) + ": " + value);
    };
    add("Студент", student.name);
    add("Группа", student.group);
    add("Вариант", student.variant);
    add("Дата", date);
    return lines;
}

std::string LabDocumentTitle(const StudentData& student) {
    return student.name.empty() ? LabTitle : std::string(LabTitle) + " — " + student.name;
}

LabFigures LabReportFigures(const RunResults& run, char32_t separator) {
    LabFigures figures;
    figures.separator = separator;
    const RunStatistics& lengths = run.lengths;
    // Points into `run` and is null where the run has no exact solution; each use below has to
    // test it first.
    const ExactSteps* exact = run.exact ? &*run.exact : nullptr;
    figures.states = static_cast<int>(run.plan.ending.size());
    for (size_t state = 0; state < run.plan.ending.size(); ++state)
        if (run.plan.ending[state])
            figures.endingStates.push_back(static_cast<int>(state) + 1);
    figures.experiments = lengths.experiments;
    const auto n = static_cast<long double>(lengths.experiments);
    // Both ends count as inside. The verdicts compare unrounded values, so they can differ from
    // what the printed digits suggest: 36.504 lies above a bound of 36.496, though both print as
    // 36,50.
    const auto within = [](long double value, long double low, long double high) {
        return low <= value && value <= high;
    };

    // The mean: to the decimals its interval's half-width asks, two at least.
    figures.mean = n > 0 ? static_cast<long double>(lengths.stepTotal) / n : 0;
    if (exact)
        figures.exactMean = exact->mean;
    figures.meanInterval = ConfidenceInterval(lengths.Totals(), ShortestExperiment(run.plan));
    // A half-width of 0.6 needs 2 decimals and one of 0.004 needs 4. Without an interval the
    // default of 2 decimals stays.
    if (figures.meanInterval)
        figures.meanDecimals = std::clamp(
            HalfWidthDecimals((figures.meanInterval->high - figures.meanInterval->low) / 2), 2, 9);
    const int meanDecimals = figures.meanDecimals;
    // This reference, like those to the rows below, holds only until the next emplace_back, which
    // may move the vector, so each row is filled before another is added. The mean has to stay
    // first: LabConclusion counts the other quantities from index 1.
    ComparedFigure& mean = figures.figures.emplace_back();
    mean.quantity = "Среднее число шагов";
    mean.estimate = FixedText(figures.mean, meanDecimals, separator);
    // Here a missing exact solution is worded as an infinite mean, while the deviation and the
    // endings show a dash.
    mean.exact = exact ? FixedText(exact->mean, meanDecimals, separator) : "бесконечно";
    mean.interval = figures.meanInterval
                        ? Between(FixedText(figures.meanInterval->low, meanDecimals, separator),
                                  FixedText(figures.meanInterval->high, meanDecimals, separator))
                        : Needed(2);
    if (exact && figures.meanInterval)
        mean.holds = within(exact->mean, figures.meanInterval->low, figures.meanInterval->high);

    // The deviation, to two decimals as the panel gives it.
    ComparedFigure& deviation = figures.figures.emplace_back();
    deviation.quantity = "Стандартное отклонение";
    const std::optional<long double> sample = SampleDeviation(lengths.Totals());
    deviation.estimate = sample ? FixedText(*sample, 2, separator) : Needed(2);
    deviation.exact = exact ? FixedText(exact->standardDeviation, 2, separator) : "—";
    const std::optional<Bounds> spread = DeviationInterval(lengths);
    deviation.interval = spread ? Between(FixedText(spread->low, 2, separator),
                                          FixedText(spread->high, 2, separator))
                                : Needed(5);
    if (exact && spread)
        deviation.holds = within(exact->standardDeviation, spread->low, spread->high);

    // The median, in whole steps.
    ComparedFigure& median = figures.figures.emplace_back();
    median.quantity = "Медиана числа шагов";
    median.estimate = LengthText(RunLengthQuantile(lengths, 0.5L));
    // Comes from run.law, not from the exact solution, so this row may have an exact value where
    // the others have none.
    const std::optional<uint64_t> exactMedian = ExactLengthQuantile(run.law, 0.5L);
    median.exact = exactMedian ? std::to_string(*exactMedian) : "—";
    // Six is the least sample whose full range can hold the median with 95% confidence: all values
    // fall on one side with chance 2·(1/2)^6, about 3.1%, against 6.25% for five.
    const std::optional<LengthBounds> middle = QuantileInterval(lengths, 0.5L);
    median.interval =
        middle ? Between(std::to_string(middle->low), std::to_string(middle->high)) : Needed(6);
    if (exactMedian && middle)
        median.holds = middle->low <= *exactMedian && *exactMedian <= middle->high;

    // Each ending's chance, to the decimals of the panel's shares (the first its standard
    // error reaches) at least.
    const int shareDecimals =
        std::clamp(static_cast<int>(std::ceil(std::log10(2 * std::sqrt(n)))), 2, 6);
    // The number of experiments the chance intervals are figured for: never more than were made,
    // fewer where ExperimentsPerPeriod gives a smaller number, and all of them where it gives
    // none.
    const uint64_t worth = std::min(
        lengths.experiments, ExperimentsPerPeriod(lengths.Totals()).value_or(lengths.experiments));
    const std::vector<int> places = EndingPlaces(run.plan.ending);
    for (const int state : figures.endingStates) {
        // Turns the state's number, counted from 1, back into an index and finds its place among
        // the endings. The run's counts and the exact solution's endings are both read by that
        // place, so they must keep the same order.
        const auto place = static_cast<size_t>(places[static_cast<size_t>(state - 1)]);
        // An ending beyond the end of the counts is taken as never reached.
        const uint64_t count =
            place < lengths.endingCounts.size() ? lengths.endingCounts[place] : 0;
        const long double share = n > 0 ? static_cast<long double>(count) / n : 0;
        ComparedFigure& chance = figures.figures.emplace_back();
        chance.quantity = "Вероятность закончить в состоянии " + std::to_string(state);
        // The share comes from all the experiments, but the interval's width from `worth`.
        const std::optional<Bounds> bounds = ChanceInterval(share, worth);
        // As many more decimals as the interval needs to show its width: at a share of 1 in
        // 1000 experiments «от 0,9962 до 1,0000», not «от 1,00 до 1,00».
        const int decimals =
            bounds
                ? std::clamp(HalfWidthDecimals((bounds->high - bounds->low) / 2), shareDecimals, 6)
                : shareDecimals;
        chance.estimate = ShareText(share, decimals, separator);
        chance.interval = bounds ? Between(FixedText(bounds->low, decimals, separator),
                                           FixedText(bounds->high, decimals, separator))
                                 : Needed(1);
        chance.exact = exact ? ShareText(exact->endings[place].second, decimals, separator) : "—";
        if (exact && bounds)
            chance.holds = within(exact->endings[place].second, bounds->low, bounds->high);
    }
    return figures;
}

std::string LabTaskText(const LabFigures& figures, bool exact) {
    std::string ends;
    if (figures.endingStates.size() == 1) {
        ends = "при входе в состояние " + std::to_string(figures.endingStates.front());
    } else {
        ends = "при входе в одно из состояний ";
        // States 3, 5 and 7 read "3, 5 или 7"; two states get only the "или".
        for (size_t i = 0; i < figures.endingStates.size(); ++i)
            ends += (i == 0                                 ? ""
                     : i + 1 == figures.endingStates.size() ? " или "
                                                            : ", ") +
                    std::to_string(figures.endingStates[i]);
    }
    // The noun forms follow the case each phrase asks for: genitive after "из", dative after "по".
    std::string text =
        "Цепь Маркова из " +
        Counted(static_cast<uint64_t>(figures.states), "состояния", "состояний", "состояний") +
        " начинается в состоянии 1 и заканчивается " + ends +
        "; каждый переход стоит 1 рубль. Методом Монте-Карло, по " +
        Counted(figures.experiments, "опыту", "опытам", "опытам") +
        ", оценить среднее число переходов до конца (среднюю сумму потраченных "
        "денег), его стандартное отклонение и медиану";
    text += figures.endingStates.size() > 1
                ? ", а также вероятность закончить в каждом из конечных состояний"
                : "";
    text += ", найти их 95% доверительные интервалы";
    text += exact ? " и сравнить оценки с точными значениями, вычисленными по матрице." : ".";
    return text;
}

LabTable LabComparisonTable(const LabFigures& figures, bool exact) {
    LabTable table;
    table.header = exact ? std::vector<std::string>{"Величина", "Оценка", "Точно", "95% интервал",
                                                    "Точное значение в интервале"}
                         : std::vector<std::string>{"Величина", "Оценка", "95% интервал"};
    // Sized from the header, so it fits both the three-column and the five-column table.
    table.numbers.assign(table.header.size(), true);
    table.numbers.front() = false;
    for (const ComparedFigure& figure : figures.figures) {
        // The cells must follow the order of the header chosen above.
        if (exact)
            table.rows.push_back({figure.quantity, figure.estimate, figure.exact, figure.interval,
                                  YesNo(figure.holds)});
        else
            table.rows.push_back({figure.quantity, figure.estimate, figure.interval});
    }
    return table;
}

std::string LabComparisonCaption(bool exact) {
    return exact ? "Оценки по опытам рядом с точными значениями и 95% доверительными интервалами:"
                 : "Оценки по опытам и их 95% доверительные интервалы:";
}

std::string LabConclusion(const LabFigures& figures, bool exact) {
    const char32_t separator = figures.separator;
    // The same decimals as the table's row for the mean, so that the conclusion quotes the same
    // digits.
    const int decimals = figures.meanDecimals;
    const auto fixed = [separator](long double value, int places) {
        return FixedText(value, places, separator);
    };
    const auto steps = [](const std::string& number) {
        return WithNoun(number, "шаг", "шага", "шагов", "шага");
    };
    const std::string estimate = fixed(figures.mean, decimals);
    std::string text;
    if (exact && figures.exactMean) {
        const long double distance = std::fabs(figures.mean - *figures.exactMean);
        const std::string exactText = fixed(*figures.exactMean, decimals);
        // Compares the texts as printed: at 2 decimals a distance of 0.003 prints as 0,00 and
        // counts as agreement, which avoids a sentence saying the values differ by 0,00 steps.
        if (fixed(distance, decimals) == fixed(0, decimals)) {
            text = "Оценка среднего числа шагов " + estimate + " совпадает с точным значением " +
                   exactText + " до " +
                   Counted(static_cast<uint64_t>(decimals), "знака", "знаков", "знаков") +
                   " после запятой.";
        } else {
            // A mean of 38 against an exact 40 is off by 2, or "5,00%"; from 10% on one decimal is
            // enough. The test for a positive value guards the division.
            const long double percent =
                *figures.exactMean > 0 ? distance / *figures.exactMean * 100 : 0;
            text = "Оценка среднего числа шагов " + estimate + " отличается от точного значения " +
                   exactText + " на " + steps(fixed(distance, decimals)) + " (" +
                   fixed(percent, percent < 10 ? 2 : 1) + "%).";
        }
    } else {
        text = "Оценка среднего числа шагов — " + estimate + ".";
        // Exact values are shown but there is no exact mean, which is how an infinite one is
        // stored.
        if (exact)
            text += " Точное среднее бесконечно: опыты этой цепи не кончаются в среднем за "
                    "конечное число шагов.";
    }
    // Has to return before the interval is dereferenced below; everything after this point needs
    // it.
    if (!figures.meanInterval) {
        text += " Доверительного интервала нет: для него нужно хотя бы два опыта.";
        return text;
    }
    const Interval& interval = *figures.meanInterval;
    const std::string bounds =
        Between(fixed(interval.low, decimals), fixed(interval.high, decimals));
    const long double halfWidth = (interval.high - interval.low) / 2;
    if (exact && figures.exactMean) {
        // The same unrounded comparison as in the table's row for the mean, so the two verdicts
        // agree.
        const bool holds =
            interval.low <= *figures.exactMean && *figures.exactMean <= interval.high;
        text += " 95% доверительный интервал " + bounds +
                (holds ? " содержит точное значение."
                       : " не содержит точного значения: так бывает примерно в одной серии "
                         "опытов из двадцати.");
        // The other quantities, counted.
        size_t others = 0, held = 0;
        for (size_t i = 1; i < figures.figures.size(); ++i)
            if (figures.figures[i].holds) {
                // Rows without a verdict enter neither number: "да" for the deviation, "нет" for
                // the median and a dash for an ending give 1 of 2.
                ++others;
                held += *figures.figures[i].holds ? 1 : 0;
            }
        if (others > 0)
            text += " Интервалы остальных величин содержат точное значение в " +
                    std::to_string(held) + " из " + std::to_string(others) + " случаев.";
    } else {
        text += " С доверительной вероятностью 95% среднее лежит в интервале " + bounds + ".";
    }
    // The half-width falls as 1/√n: four times the experiments halve it, a hundred times
    // make it a tenth.
    const auto halfText = [&](long double half) {
        // Each half-width gets decimals of its own: 6.34 prints as ±6,3, its half as ±3,2 and its
        // tenth as ±0,63.
        return "±" + fixed(half, HalfWidthDecimals(half));
    };
    text += " Половина ширины интервала сейчас " + halfText(halfWidth) +
            "; она убывает как 1/√n, и в 4 раза больше опытов (" +
            GroupedDigits(figures.experiments * 4) + ") сузили бы интервал вдвое, до " +
            halfText(halfWidth / 2) + ", а в 100 раз больше (" +
            GroupedDigits(figures.experiments * 100) + ") — в 10 раз, до " +
            halfText(halfWidth / 10) + ".";
    return text;
}
