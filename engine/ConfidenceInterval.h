#pragma once

#include "RunStatistics.h"

#include <cstdint>
#include <optional>

// What the experiments themselves say of the mean, whatever the chain: its 95% confidence
// interval, as the window shows it beside the estimate and along the running mean.

// The quantile of Student's t distribution with the given degrees of freedom: the t with
// P(T ≤ t) = probability, for probability from 0.5 up.
long double StudentQuantile(long double probability, uint64_t degreesOfFreedom);

// How many experiments the draws of one period of the generator hold, for a run whose draws
// go past one period: every transition takes one draw, so the run's draws are its steps, and
// the generator repeats its draws every GeneratorPeriod (2^32) of them (see Random.h). Past
// one period the run walks the first period's draws again, and its later experiments repeat
// the first period's: it knows no more of the mean than the experiments of one period tell,
//   experiments · 2^32 / steps, rounded down.
// None while the steps are at most 2^32: every experiment then is new.
std::optional<uint64_t> ExperimentsPerPeriod(const Checkpoint& totals);

// The sample standard deviation s of the lengths of a run's first n experiments, from their
// totals; none for fewer than two experiments.
std::optional<long double> SampleDeviation(const Checkpoint& totals);

// The 95% confidence interval of the mean of a run's first n experiments, from their totals:
// mean ± t(0.975; m − 1)·s/√m, with s their sample standard deviation and m the experiments
// they are worth: n itself, or ExperimentsPerPeriod where the run went past one period of the
// generator (10^12 draws narrow the interval no more than the 2^32 of one period do). None
// for m below two.
struct Interval {
    long double low;
    long double high;
    long double standardDeviation; // s
    uint64_t experimentsWorth;     // m
};
std::optional<Interval> ConfidenceInterval(const Checkpoint& totals);

// The same, its low end raised to shortestLength where it falls below it: no experiment takes
// fewer transitions (see ShortestExperiment), so neither can their mean, and an interval of a
// few experiments must not reach below it, to 0 steps or fewer.
std::optional<Interval> ConfidenceInterval(const Checkpoint& totals, uint64_t shortestLength);
