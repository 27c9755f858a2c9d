#pragma once

#include "ConfidenceInterval.h"
#include "ExactLaw.h"
#include "RunStatistics.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A run's data as a teacher takes it on to a spreadsheet or to R: the lengths of its
// experiments and its running mean, as tables in the program's file format (cells separated
// by ";", numbers with the user's decimal separator, UTF-8, a header row in Russian) or as
// JSON with periods. The window's saves and the batch mode's files are both written here, so
// that one run gives the same bytes through either.

// One row of the distribution: a length while lengths are kept one by one (first = last),
// else one of the run's coarse bins past RunStatistics::LengthCap, with its two bounds.
// Every length and every bin from the first row to the last is a row, those no experiment
// took included (a zero is data: a chart of the rows must not close the gaps); with the
// exact law the rows reach from the shortest experiment the chain allows to past both the
// longest experiment and the law's reach (LengthLaw::coveredBy), else from the shortest
// experiment of the run to its longest.
struct DistributionRow {
    uint64_t first, last;
    uint64_t experiments;
    std::optional<long double> exactChance; // P(first ≤ T ≤ last), with the law only
};
// `law` null: without the exact law, as the window shows the run while its exact solution
// is hidden. `shortest`: the fewest transitions an experiment can take (ShortestExperiment).
std::vector<DistributionRow> DistributionRows(const RunStatistics& lengths, const LengthLaw* law,
                                              uint64_t shortest);

// «Шагов от;Шагов до;Опытов;Доля;Точная вероятность», the last column only with the law;
// the share of the run's experiments as the result field writes a number (15 significant
// digits), the chance as the window writes exact values (12).
std::string DistributionTable(const RunStatistics& lengths, const LengthLaw* law, uint64_t shortest,
                              char32_t separator);
// {"experiments": n, "rows": [{"first": …, "last": …, "experiments": …, "share": …,
// "exact": …}, …]}, "exact" only with the law.
std::string DistributionJson(const RunStatistics& lengths, const LengthLaw* law, uint64_t shortest);

// One row of the convergence: the running mean after k experiments and the 95% interval the
// convergence chart draws around it (none for k = 1, or where one period of the generator
// holds fewer than two experiments), at each checkpoint the run noted.
struct ConvergenceRow {
    uint64_t experiments;
    long double mean;
    std::optional<Interval> band;
};
std::vector<ConvergenceRow> ConvergenceRows(const RunStatistics& lengths, uint64_t shortest);

// «Опытов (k);Среднее;Граница снизу;Граница сверху», the bounds empty where there is no band;
// every number as the result field writes it.
std::string ConvergenceTable(const RunStatistics& lengths, uint64_t shortest, char32_t separator);
// {"rows": [{"k": …, "mean": …, "low": …, "high": …}, …]}, the bounds null where there is no
// band.
std::string ConvergenceJson(const RunStatistics& lengths, uint64_t shortest);
