#include "ConfidenceInterval.h"

#include "Random.h"

#include <algorithm>
#include <cmath>

namespace {

// The regularised incomplete beta function I_x(a, b), by its continued fraction (modified
// Lentz), used where it converges fast: x < (a + 1) / (a + b + 2).
long double IncompleteBetaFraction(long double x, long double a, long double b) {
    constexpr long double Tiny = 1e-4000L;
    constexpr long double Tolerance = 1e-18L;
    // A safeguard far above what the quantiles need: measured, those of 0.5001 to 0.999999 for
    // every count of degrees of freedom up to 2·10^4, and for counts up to 2^31 a tenth apart, take
    // at most 107 terms.
    constexpr int MostTerms = 100000;
    long double c = 1, d = 1 - (a + b) * x / (a + 1);
    d = 1 / (std::fabs(d) < Tiny ? Tiny : d);
    long double fraction = d;
    // One term of the fraction; returns the factor it changed the fraction by.
    const auto term = [&](long double numerator) {
        d = 1 + numerator * d;
        d = 1 / (std::fabs(d) < Tiny ? Tiny : d);
        c = 1 + numerator / c;
        if (std::fabs(c) < Tiny)
            c = Tiny;
        fraction *= c * d;
        return c * d;
    };
    for (int m = 1; m <= MostTerms; ++m) {
        term(m * (b - m) * x / ((a + 2 * m - 1) * (a + 2 * m)));
        if (std::fabs(term(-(a + m) * (a + b + m) * x / ((a + 2 * m) * (a + 2 * m + 1))) - 1) <
            Tolerance)
            break;
    }
    const long double front = std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) +
                                       a * std::log(x) + b * std::log1p(-x));
    return front * fraction / a;
}

long double IncompleteBeta(long double x, long double a, long double b) {
    if (x <= 0)
        return 0;
    if (x >= 1)
        return 1;
    if (x < (a + 1) / (a + b + 2))
        return IncompleteBetaFraction(x, a, b);
    return 1 - IncompleteBetaFraction(1 - x, b, a);
}

// P(T ≤ t) for Student's t with ν degrees of freedom, t ≥ 0.
long double StudentDistribution(long double t, long double degrees) {
    return 1 - IncompleteBeta(degrees / (degrees + t * t), degrees / 2, 0.5L) / 2;
}

// Its density at t.
long double StudentDensity(long double t, long double degrees) {
    return std::exp(std::lgamma((degrees + 1) / 2) - std::lgamma(degrees / 2) -
                    std::log(degrees * 3.14159265358979323846264338327950288L) / 2 -
                    (degrees + 1) / 2 * std::log1p(t * t / degrees));
}

} // namespace

long double StudentQuantile(long double probability, uint64_t degreesOfFreedom) {
    const auto degrees = static_cast<long double>(degreesOfFreedom);
    // Newton's steps inside a bracket that each step narrows, bisecting where a step would
    // leave it: a run's convergence chart asks for a couple of hundred quantiles.
    long double low = 0, high = 1;
    while (StudentDistribution(high, degrees) < probability)
        high *= 2;
    long double t = (low + high) / 2;
    for (int step = 0; step < 200 && high - low > 1e-15L * high; ++step) {
        const long double excess = StudentDistribution(t, degrees) - probability;
        if (excess == 0)
            return t;
        (excess < 0 ? low : high) = t;
        const long double next = t - excess / StudentDensity(t, degrees);
        if (std::fabs(next - t) <= 1e-16L * t)
            return next;
        t = next > low && next < high ? next : (low + high) / 2;
    }
    return t;
}

std::optional<uint64_t> ExperimentsPerPeriod(const Checkpoint& totals) {
    if (totals.stepTotal <= GeneratorPeriod)
        return std::nullopt;
    // Exact in 128 bits, whatever the count.
    return static_cast<uint64_t>(static_cast<unsigned __int128>(totals.experiments) *
                                 GeneratorPeriod / totals.stepTotal);
}

std::optional<long double> SampleDeviation(const Checkpoint& totals) {
    const uint64_t n = totals.experiments;
    if (n < 2)
        return std::nullopt;
    // n·Σx² − (Σx)² is exact in 128 bits, so the variance loses nothing to cancellation.
    const unsigned __int128 sum = totals.stepTotal;
    const unsigned __int128 spread = totals.squareTotal * n - sum * sum;
    return std::sqrt(static_cast<long double>(spread) /
                     (static_cast<long double>(n) * static_cast<long double>(n - 1)));
}

std::optional<Interval> ConfidenceInterval(const Checkpoint& totals) {
    const std::optional<long double> deviation = SampleDeviation(totals);
    const uint64_t worth = ExperimentsPerPeriod(totals).value_or(totals.experiments);
    if (!deviation || worth < 2)
        return std::nullopt;
    const long double mean =
        static_cast<long double>(totals.stepTotal) / static_cast<long double>(totals.experiments);
    const long double halfWidth = StudentQuantile(0.975L, worth - 1) * *deviation /
                                  std::sqrt(static_cast<long double>(worth));
    return Interval{mean - halfWidth, mean + halfWidth, *deviation, worth};
}

std::optional<Interval> ConfidenceInterval(const Checkpoint& totals, uint64_t shortestLength) {
    std::optional<Interval> interval = ConfidenceInterval(totals);
    if (interval)
        interval->low = std::max(interval->low, static_cast<long double>(shortestLength));
    return interval;
}
