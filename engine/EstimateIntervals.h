#pragma once

#include "RunStatistics.h"

#include <cstdint>
#include <optional>

// 95% confidence intervals of what a run estimates besides the mean (ConfidenceInterval has
// the mean's): the standard deviation of the lengths, a quantile of them (the median) and the
// chance of an event (ending in a state). Each needs only the run's own figures, whatever the
// chain.
//
// Past one period of the generator a run knows no more than the experiments of one period
// tell (ExperimentsPerPeriod): each interval is then as wide as that many experiments make it.

// The normal law's 0.975 quantile: the large-sample intervals' z.
inline constexpr long double NormalQuantile975 = 1.95996398454005423552L;

struct Bounds {
    long double low;
    long double high;
};

// The Wilson score interval of a chance from its share in `experiments` trials: the chances p
// whose z-test against the share does not reject at 5%,
//   (share + z²/2n ± z·√(share(1 − share)/n + z²/4n²)) / (1 + z²/n).
// It stays within [0, 1] and is not empty at a share of 0 or 1, where the share's own
// standard error is 0. None for no trials.
std::optional<Bounds> ChanceInterval(long double share, uint64_t experiments);

// The ranks (from 1) of the order statistics X(low) ≤ X(high) of n draws that hold the
// quantile ξ_q = min{x: F(x) ≥ q} of any law, continuous or not, with a chance of at least
// 95%: P(low ≤ B ≤ high − 1) ≥ 0.95 for B ~ Binomial(n, q), each tail at most 2.5%; exact
// binomial sums up to 10^4 draws, the normal law with a continuity margin beyond. None where
// n is too few for that (five or fewer for the median).
struct Ranks {
    uint64_t low;
    uint64_t high;
};
std::optional<Ranks> QuantileRanks(uint64_t n, long double q);

// That interval of the run's lengths for the quantile q: the lengths at those ranks, where
// they fall in a coarse bin its first length for the low end and its last for the high one.
struct LengthBounds {
    uint64_t low;
    uint64_t high;
};
std::optional<LengthBounds> QuantileInterval(const RunStatistics& lengths, long double q);

// Bonett's large-sample interval of the standard deviation σ, which holds for laws far from
// the normal one (a chain's lengths are skewed, their kurtosis large): with the sample's
// kurtosis g = n·Σ(x − m)⁴ / (Σ(x − x̄)²)², m the mean trimmed by 1/(2√(n − 4)) at each end,
// c = n/(n − z) and se = c·√((g − (n − 3)/n)/(n − 1)), σ² lies in c·s²·exp(±z·se). Lengths
// in a coarse bin count at its middle. Large-sample: on the default chain's skewed lengths it
// holds σ in 92 runs of 100 experiments out of 100, and nearer 95 as the experiments grow. None
// below five experiments; a run whose experiments all took one length gives [0, 0].
std::optional<Bounds> DeviationInterval(const RunStatistics& lengths);
