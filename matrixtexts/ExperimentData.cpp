/*
 * Turns a run's statistics into distribution rows and convergence rows, and writes either kind as
 * a semicolon-separated table or as JSON. The table and the JSON of a kind draw on the same row
 * builder, so they cover the same lengths or checkpoints and differ only in how these are written.
 * Distribution rows are made by finding the range of lengths to show, widening it when an exact
 * law is given, and then stepping through it one length or coarse bin at a time. The statistics
 * and the law are only read, and no state is kept between calls.
 */
#include "ExperimentData.h"

#include "ExactValues.h"
#include "FloatToStr.h"

#include <algorithm>
#include <limits>

namespace {

// The lengths the run saw, the coarse bins' bounds for those past LengthCap; {0, 0} for a run
// of no experiment.
struct Seen {
    uint64_t first = 0, last = 0;
};

// Scans the single lengths first and the coarse bins after them, both upwards, so the first hit
// fixes the start and each later hit can simply overwrite the end. This relies on the bins lying
// past LengthCap in ascending order. Index 0 is skipped, which leaves 0 free to mean that nothing
// was found.
Seen SeenLengths(const RunStatistics& lengths) {
    Seen seen;
    for (uint64_t length = 1; length < lengths.lengthCounts.size(); ++length)
        if (lengths.lengthCounts[length] != 0) {
            seen.first = seen.first == 0 ? length : seen.first;
            seen.last = length;
        }
    for (size_t decade = 0; decade < lengths.coarseCounts.size(); ++decade)
        for (size_t bin = 0; bin < lengths.coarseCounts[decade].size(); ++bin)
            if (lengths.coarseCounts[decade][bin] != 0) {
                const RunStatistics::CoarseBin where = RunStatistics::CoarseBinAt(decade, bin);
                seen.first = seen.first == 0 ? where.first : seen.first;
                seen.last = where.last;
            }
    return seen;
}

// The row a length falls in: itself up to LengthCap, else its coarse bin.
DistributionRow RowOf(const RunStatistics& lengths, uint64_t length) {
    // The counts may end before the length asked for; such a length has 0 experiments, so rows the
    // run never reached can still be built. The chance stays empty here and is filled in by
    // DistributionRows.
    if (length <= RunStatistics::LengthCap)
        return {length, length,
                length < lengths.lengthCounts.size() ? lengths.lengthCounts[length] : 0,
                std::nullopt};
    const RunStatistics::CoarseBin bin = RunStatistics::CoarseBinOf(length);
    uint64_t count = 0;
    if (bin.decade < lengths.coarseCounts.size() &&
        bin.bin < lengths.coarseCounts[bin.decade].size())
        count = lengths.coarseCounts[bin.decade][bin.bin];
    return {bin.first, bin.last, count, std::nullopt};
}

std::string Share(uint64_t part, uint64_t whole, char32_t separator) {
    return FloatToStr(static_cast<long double>(part) / static_cast<long double>(whole), separator);
}

std::string Count(uint64_t count) {
    return std::to_string(count);
}

} // namespace

std::vector<DistributionRow> DistributionRows(const RunStatistics& lengths, const LengthLaw* law,
                                              uint64_t shortest) {
    Seen range = SeenLengths(lengths);
    if (law != nullptr) {
        // As far as the chart draws the law, so that the law's tail reads beside the run's
        // zeros there.
        const uint64_t reach = law->coveredBy != 0     ? law->coveredBy
                               : law->survival.empty() ? 0
                                                       : law->survival.size() - 1;
        const uint64_t from = std::max<uint64_t>(shortest, 1);
        // A start of 0 means an empty run and must not win the minimum. With lengths 5 to 9 seen,
        // a shortest of 3 and a reach of 20, the range becomes 3 to 20.
        range.first = range.first == 0 ? from : std::min(range.first, from);
        // The start takes part in the maximum so that the range is never reversed: an empty run
        // with a reach of 0 still gives one row.
        range.last = std::max({range.last, reach, range.first});
    }
    std::vector<DistributionRow> rows;
    // Only a run without experiments and without a law gets here, as a law raises the start to at
    // least 1.
    if (range.first == 0)
        return rows;
    // Begins at the lower bound of the row holding the start, since the shortest length may fall
    // inside a coarse bin.
    for (uint64_t length = RowOf(lengths, range.first).first;;) {
        DistributionRow row = RowOf(lengths, length);
        if (law != nullptr) {
            // Differences of survival chances: a tail's last digits may come out a hair
            // below zero, which no chance is. A chance below the smallest double is 0 to a
            // spreadsheet, which would take «1E-1235» for a text.
            const long double chance = law->Chance(row.first, row.last);
            row.exactChance = chance < std::numeric_limits<double>::min() ? 0.0L : chance;
        }
        rows.push_back(row);
        // The last row may end past the range when it is a bin. The second test stops before the
        // increment below would wrap to 0 and begin the walk again.
        if (row.last >= range.last || row.last == std::numeric_limits<uint64_t>::max())
            break;
        length = row.last + 1;
    }
    return rows;
}

std::string DistributionTable(const RunStatistics& lengths, const LengthLaw* law, uint64_t shortest,
                              char32_t separator) {
    std::string text = "Шагов от;Шагов до;Опытов;Доля";
    text += law != nullptr ? ";Точная вероятность\n" : "\n";
    for (const DistributionRow& row : DistributionRows(lengths, law, shortest)) {
        text += Count(row.first) + ';' + Count(row.last) + ';' + Count(row.experiments) + ';' +
                Share(row.experiments, lengths.experiments, separator);
        // The chance is set on every row or on none, according to the law, so the cells match the
        // header.
        if (row.exactChance)
            text += ';' + ExactValueText(*row.exactChance, separator);
        text += '\n';
    }
    return text;
}

std::string DistributionJson(const RunStatistics& lengths, const LengthLaw* law,
                             uint64_t shortest) {
    std::string json = "{\"experiments\": " + Count(lengths.experiments) + ", \"rows\": [";
    bool first = true;
    for (const DistributionRow& row : DistributionRows(lengths, law, shortest)) {
        // The comma goes before each row but the first, so none trails. The period is fixed
        // because JSON accepts no other decimal separator.
        json += (first ? "" : ", ") + std::string("{\"first\": ") + Count(row.first) +
                ", \"last\": " + Count(row.last) + ", \"experiments\": " + Count(row.experiments) +
                ", \"share\": " + Share(row.experiments, lengths.experiments, U'.');
        if (row.exactChance)
            json += ", \"exact\": " + ExactValueText(*row.exactChance, U'.');
        json += "}";
        first = false;
    }
    return json + "]}\n";
}

std::vector<ConvergenceRow> ConvergenceRows(const RunStatistics& lengths, uint64_t shortest) {
    std::vector<ConvergenceRow> rows;
    // Converting before dividing keeps the fraction: 10 steps over 4 experiments give 2.5.
    for (const Checkpoint& checkpoint : lengths.checkpoints)
        rows.push_back({checkpoint.experiments,
                        static_cast<long double>(checkpoint.stepTotal) /
                            static_cast<long double>(checkpoint.experiments),
                        ConfidenceInterval(checkpoint, shortest)});
    return rows;
}

std::string ConvergenceTable(const RunStatistics& lengths, uint64_t shortest, char32_t separator) {
    std::string text = "Опытов (k);Среднее;Граница снизу;Граница сверху\n";
    for (const ConvergenceRow& row : ConvergenceRows(lengths, shortest)) {
        text += Count(row.experiments) + ';' + FloatToStr(row.mean, separator) + ';';
        // The separator after the mean is already written, so a row without a band adds just one
        // more and still has four cells, the last two empty.
        if (row.band)
            text +=
                FloatToStr(row.band->low, separator) + ';' + FloatToStr(row.band->high, separator);
        else
            text += ';';
        text += '\n';
    }
    return text;
}

std::string ConvergenceJson(const RunStatistics& lengths, uint64_t shortest) {
    std::string json = "{\"rows\": [";
    bool first = true;
    for (const ConvergenceRow& row : ConvergenceRows(lengths, shortest)) {
        // A missing band is written as null, so each row has the same four keys.
        json += (first ? "" : ", ") + std::string("{\"k\": ") + Count(row.experiments) +
                ", \"mean\": " + FloatToStr(row.mean, U'.') +
                ", \"low\": " + (row.band ? FloatToStr(row.band->low, U'.') : "null") +
                ", \"high\": " + (row.band ? FloatToStr(row.band->high, U'.') : "null") + "}";
        first = false;
    }
    return json + "]}\n";
}
