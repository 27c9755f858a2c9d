#pragma once

#include "Chain.h"
#include "ExactLaw.h"
#include "RunStatistics.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What a run found and what the chain itself says, as rows in the order the panel shows them:
// the window's panel, its screen-reader names, the report and the batch mode's JSON all read
// these rows, so that a new figure is one more row where they are built.
struct ResultRow {
    std::string key; // a name for the JSON, never shown: "median"
    std::string heading; // «Медиана числа шагов:»; rows in a row under one heading share it
    std::string value;       // «в 100 опытах: 27»; empty for a table, and before any run
    std::string description; // what a screen reader adds after the heading and the value
    bool exact = false;      // what the chain says, hidden with the exact solution
    // Where the row is a table: its column headings and cells, and which of its columns hold
    // exact values (hidden as exact rows are). `value` then says why the table is empty.
    bool table = false;
    std::vector<std::string> columns;
    std::vector<bool> exactColumns;
    std::vector<std::vector<std::string>> cells;
    // The table of transient states has a page of its own; every other row is on the panel.
    bool onPanel = true;

    // What a screen reader hears: the heading and the value, or that it is empty.
    std::string Spoken() const { return heading + " " + (value.empty() ? "пусто" : value); }
};

// The run and its chain, for the rows; the exact laws as computed for that chain (the step
// law none when its mean is infinite).
struct RunResults {
    const RunStatistics& lengths;
    const ChainPlan& plan;
    const std::optional<ExactSteps>& exact;
    const LengthLaw& law; // computed with a coverage of at least QuartileCoverage
};
constexpr long double QuartileCoverage = 0.75L;

// The rows of a run, numbers written with `separator`; with no run, the same rows with empty
// values and tables, as the panel shows them before the first run.
std::vector<ResultRow> RunResultRows(const std::optional<RunResults>& run, char32_t separator);

// The smallest length k with at least the share q of the run's experiments at most k long:
// exact while lengths are counted one by one, else the coarse bin it falls in.
struct LengthQuantile {
    uint64_t first = 0, last = 0; // equal where known to the transition
};
LengthQuantile RunLengthQuantile(const RunStatistics& lengths, long double q);
// The smallest k with P(T ≤ k) ≥ q, from the law; none where the law stops short of it.
std::optional<uint64_t> ExactLengthQuantile(const LengthLaw& law, long double q);

// A value to so many decimals in fixed notation, its trailing zeros kept, so that values side
// by side read alike: «от 3,850 до 3,883», «0,320» under «0,357», «0,00003» past 10^8
// experiments.
std::string FixedText(long double value, int decimals, char32_t separator);
// A share or a chance so, but never a positive one as 0: the chance of ending by an entry of
// 1E-9 is written with its own digits.
std::string ShareText(long double value, int decimals, char32_t separator);
