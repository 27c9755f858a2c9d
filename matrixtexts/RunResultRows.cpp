#include "RunResultRows.h"

#include "ConfidenceInterval.h"
#include "Endings.h"
#include "ExactValues.h"
#include "FloatToStr.h"
#include "RussianWords.h"
#include "SignedText.h"
#include "Utf8.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <iterator>

namespace {

// A value rounded to so many decimals, in the result format.
std::string Rounded(long double value, int decimals, char32_t separator) {
    const long double scale = std::pow(10.0L, decimals);
    return FloatToStr(std::round(value * scale) / scale, separator);
}

std::string QuantileText(const LengthQuantile& quantile) {
    if (quantile.first == quantile.last)
        return std::to_string(quantile.first);
    return "от " + std::to_string(quantile.first) + " до " + std::to_string(quantile.last);
}

std::string ExactQuantileText(const LengthLaw& law, long double q) {
    const std::optional<uint64_t> k = ExactLengthQuantile(law, q);
    return k ? std::to_string(*k) : "—";
}

constexpr long double Quartiles[] = {0.25L, 0.5L, 0.75L};

} // namespace

std::string FixedText(long double value, int decimals, char32_t separator) {
    const long double scaled = std::round(value * std::pow(10.0L, decimals));
    if (!(std::fabs(scaled) < 1e18L))
        return Rounded(value, decimals, separator); // too many digits to matter, or none to keep
    const auto units = static_cast<int64_t>(scaled);
    std::string digits = std::to_string(units < 0 ? -units : units);
    if (decimals > 0) {
        const auto fraction = static_cast<size_t>(decimals);
        if (digits.size() <= fraction)
            digits.insert(0, fraction + 1 - digits.size(), '0');
        digits.insert(digits.size() - fraction, EncodeUtf8(separator));
    }
    return units < 0 ? "-" + digits : digits;
}

std::string ShareText(long double value, int decimals, char32_t separator) {
    if (value > 0 && std::round(value * std::pow(10.0L, decimals)) == 0)
        return FloatToStr(value, separator, 4);
    return FixedText(value, decimals, separator);
}

LengthQuantile RunLengthQuantile(const RunStatistics& lengths, long double q) {
    // Counted, not multiplied out in floating point: the median of 100 experiments is the
    // 50th length, exactly.
    const auto needed =
        static_cast<uint64_t>(std::ceil(q * static_cast<long double>(lengths.experiments)));
    uint64_t seen = 0;
    for (uint64_t length = 0; length < lengths.lengthCounts.size(); ++length) {
        seen += lengths.lengthCounts[length];
        if (seen >= needed && seen > 0)
            return {length, length};
    }
    for (size_t decade = 0; decade < lengths.coarseCounts.size(); ++decade)
        for (size_t bin = 0; bin < lengths.coarseCounts[decade].size(); ++bin) {
            seen += lengths.coarseCounts[decade][bin];
            if (seen >= needed && seen > 0) {
                const RunStatistics::CoarseBin where = RunStatistics::CoarseBinAt(decade, bin);
                return {where.first, where.last};
            }
        }
    return {};
}

std::optional<uint64_t> ExactLengthQuantile(const LengthLaw& law, long double q) {
    const auto reached = [&](uint64_t k) { return 1 - law.Survival(k) >= q; };
    // Halved, not walked: the median of a chain that stays with 0,999999999 is near 7·10^8.
    // Only as far as the law says it has covered, or as far as its steps go.
    uint64_t high = law.coveredBy;
    if (high == 0 || !reached(high)) {
        if (law.survival.size() < 2 || !reached(law.survival.size() - 1))
            return std::nullopt;
        high = law.survival.size() - 1;
    }
    uint64_t low = 0; // P(T ≤ 0) = 0, short of any share asked
    while (high - low > 1) {
        const uint64_t middle = low + (high - low) / 2;
        (reached(middle) ? high : low) = middle;
    }
    return high;
}

std::vector<ResultRow> RunResultRows(const std::optional<RunResults>& run, char32_t separator) {
    // A deque, so that the rows added first stay where they are while later ones are added.
    std::deque<ResultRow> rows;
    const auto add = [&rows](std::string key, std::string heading, std::string description,
                             bool exact) -> ResultRow& {
        ResultRow& row = rows.emplace_back();
        row.key = std::move(key);
        row.heading = std::move(heading);
        row.description = std::move(description);
        row.exact = exact;
        return row;
    };
    const RunStatistics* lengths = run ? &run->lengths : nullptr;
    const ExactSteps* exact = run && run->exact ? &*run->exact : nullptr;
    const std::string inRun =
        lengths ? "в " + Counted(lengths->experiments, "опыте", "опытах", "опытах") + ": " : "";

    ResultRow& mean =
        add("exact_mean", "Точное среднее число шагов:", "Вычислено по матрице, без моделирования",
            true);
    if (run)
        mean.value = exact ? ExactValueText(exact->mean, separator) : "бесконечно";

    ResultRow& interval =
        add("interval", "95% доверительный интервал:",
            "Среднее опытов ± квантиль Стьюдента, умноженный на стандартную ошибку", false);
    ResultRow& spread =
        add("deviation", "Стандартное отклонение:", "Выборочное стандартное отклонение числа шагов",
            false);
    ResultRow& exactSpread =
        add("exact_deviation",
            "Стандартное отклонение:", "Стандартное отклонение, вычисленное по матрице", true);
    if (run) {
        // The interval and the sample deviation both need two experiments; with one, each
        // line says so rather than stay empty. So does the interval of a run whose
        // experiments are so long that one period of the generator holds fewer than two.
        const std::string twoNeeded = "нужно два эксперимента";
        interval.value = twoNeeded;
        const std::optional<Interval> bounds =
            ConfidenceInterval(lengths->Totals(), ShortestExperiment(run->plan));
        if (bounds) {
            // Two significant digits of the half-width: enough to see how wide the interval
            // is, however many experiments narrowed it.
            const long double halfWidth = (bounds->high - bounds->low) / 2;
            const int decimals =
                halfWidth > 0 ? std::max(0, 1 - static_cast<int>(std::floor(std::log10(halfWidth))))
                              : 0;
            interval.value = "от " + SignedText(FixedText(bounds->low, decimals, separator)) +
                             " до " + SignedText(FixedText(bounds->high, decimals, separator));
        }
        const std::optional<long double> deviation = SampleDeviation(lengths->Totals());
        spread.value = inRun + (deviation ? Rounded(*deviation, 2, separator) : twoNeeded);
        if (exact)
            exactSpread.value = "точно: " + Rounded(exact->standardDeviation, 2, separator);
    }

    // Half the experiments ended within the median, a quarter within the lower quartile.
    ResultRow& median = add("median", "Медиана числа шагов:",
                            "Половина опытов закончилась не дольше этого числа шагов", false);
    ResultRow& exactMedian =
        add("exact_median", "Медиана числа шагов:",
            "Наименьшее k, при котором вероятность закончить не позже k шагов не меньше 0,5, "
            "по матрице",
            true);
    ResultRow& quartiles =
        add("quartiles", "Квартили числа шагов:",
            "Четверть опытов закончилась не дольше первого числа, три четверти — не дольше "
            "второго",
            false);
    ResultRow& exactQuartiles =
        add("exact_quartiles", "Квартили числа шагов:",
            "Наименьшие k с вероятностью закончить не позже k шагов не меньше 0,25 и 0,75, по "
            "матрице",
            true);
    if (run) {
        const auto simulated = [&](long double q) {
            return QuantileText(RunLengthQuantile(*lengths, q));
        };
        const auto computed = [&](long double q) { return ExactQuantileText(run->law, q); };
        median.value = inRun + simulated(Quartiles[1]);
        quartiles.value = inRun + simulated(Quartiles[0]) + " и " + simulated(Quartiles[2]);
        exactMedian.value = "точно: " + computed(Quartiles[1]);
        exactQuartiles.value = "точно: " + computed(Quartiles[0]) + " и " + computed(Quartiles[2]);
    }

    ResultRow& endings = add("endings", "Где закончились опыты:",
                             "Для каждого поглощающего состояния — доля опытов, закончившихся в "
                             "нём, и точная вероятность закончить в нём",
                             false);
    endings.table = true;
    endings.columns = {"Строка", "Доля", "Точно"};
    endings.exactColumns = {false, false, true};
    if (run) {
        // The share to the first decimal its standard error, at most 0,5/√n, reaches (two
        // for 100 experiments, three for 10^4, four for 10^6: one more where 2√n passes a
        // power of ten), beside the exact chance of ending there.
        const auto experiments = static_cast<long double>(lengths->experiments);
        const int decimals =
            std::clamp(static_cast<int>(std::ceil(std::log10(2 * std::sqrt(experiments)))), 2, 6);
        const std::vector<bool>& ending = run->plan.ending;
        const std::vector<int> places = EndingPlaces(ending);
        for (size_t state = 0; state < ending.size(); ++state) {
            if (!ending[state])
                continue;
            const auto place = static_cast<size_t>(places[state]);
            const uint64_t count =
                place < lengths->endingCounts.size() ? lengths->endingCounts[place] : 0;
            endings.cells.push_back(
                {std::to_string(state + 1),
                 ShareText(static_cast<long double>(count) / experiments, decimals, separator),
                 exact ? ShareText(exact->endings[place].second, 4, separator) : "—"});
        }
    }

    ResultRow& states =
        add("states", "Невозвратные состояния",
            "Для каждого невозвратного состояния — среднее число посещений до поглощения и "
            "среднее число шагов до конца, если начать из него; вычислено по матрице",
            true);
    states.table = true;
    states.onPanel = false;
    states.columns = {"Строка", "Посещений", "Шагов до конца"};
    states.exactColumns = {false, true, true};
    states.value = "Таблица заполнится после моделирования";
    if (run && !exact) {
        states.value = "Точное среднее бесконечно: таблицы нет";
    } else if (exact) {
        for (size_t i = 0; i < exact->visits.size(); ++i)
            states.cells.push_back({std::to_string(exact->visits[i].first + 1),
                                    ExactValueText(exact->visits[i].second, separator),
                                    ExactValueText(exact->stepsFrom[i].second, separator)});
        states.value = states.cells.empty()
                           ? "Первое состояние поглощающее: каждый опыт — один переход, из него "
                             "в него же, и невозвратных состояний нет"
                           : "";
    }
    return {std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end())};
}
