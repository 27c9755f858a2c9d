#pragma once

#include "RunStatistics.h"

#include <cstdint>
#include <optional>

// What the experiments themselves say of the mean, whatever the chain: its 95% confidence
// interval, as the window shows it beside the estimate and along the running mean.

// The quantile of Student's t distribution with the given degrees of freedom: the t with
// P(T ≤ t) = probability, for probability from 0.5 up.
long double StudentQuantile(long double probability, uint64_t degreesOfFreedom);

// The 95% confidence interval of the mean of a run's first n experiments, from their totals:
// mean ± t(0.975; n − 1)·s/√n with s the sample standard deviation of their lengths; none for
// fewer than two experiments.
struct Interval {
    long double low;
    long double high;
    long double standardDeviation; // s
};
std::optional<Interval> ConfidenceInterval(const Checkpoint& totals);
