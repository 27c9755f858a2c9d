#include "ExactLaw.h"

#include "Endings.h"
#include "LuDecomposition.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <utility>

namespace {

// The transient states reachable from state 0 through positive entries, state 0 first; none
// when state 0 is itself an ending state, as in a 1-state matrix: then every experiment
// takes one transition, back into state 0.
std::vector<int> TransientStates(const TMatrix& matrix, int size, const std::vector<bool>& ending) {
    std::vector<int> states;
    if (size <= 0 || ending[0])
        return states;
    const std::vector<bool> reached = ReachableThroughPositiveEntries(matrix, size);
    for (int state = 0; state < size; ++state)
        if (reached[state] && !ending[state])
            states.push_back(state);
    return states;
}

} // namespace

std::optional<ExactSteps> ExactStepLaw(const TMatrix& matrix, int32_t matrixSize) {
    const std::vector<bool> ending = EndingStates(matrix, matrixSize);
    const std::vector<int> states = TransientStates(matrix, matrixSize, ending);
    if (states.empty()) { // state 0 ends: one transition, into itself
        ExactSteps once{1, 0, {}, {}, {}};
        for (int column = 0; column < matrixSize; ++column)
            if (ending[column])
                once.endings.push_back({column, column == 0 ? 1.0L : 0.0L});
        return once;
    }
    const size_t n = states.size();
    Square identityLessQ(n, std::vector<long double>(n));
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j)
            identityLessQ[i][j] = (i == j ? 1.0L : 0.0L) - matrix[states[i]][states[j]];
    // t = N·1, the mean steps from each state; N·t for the second moment; the first row of N,
    // the visits, solves Nᵀ·x = e₀.
    const std::optional<LuDecomposition> lu = LuDecomposition::Of(std::move(identityLessQ));
    if (!lu)
        return std::nullopt;
    const std::vector<long double> steps = lu->Solve(std::vector<long double>(n, 1.0L));
    if (!std::isfinite(steps[0]) || steps[0] < 1)
        return std::nullopt;
    const std::vector<long double> stepsOfSteps = lu->Solve(steps);
    std::vector<long double> start(n, 0.0L);
    start[0] = 1;
    const std::vector<long double> visits = lu->SolveTransposed(start);
    const long double mean = steps[0];
    // Var T = ((2N − I)·t − t∘t)[0]; rounding may leave a tiny negative for a certain T.
    const long double variance = std::max(2 * stepsOfSteps[0] - mean - mean * mean, 0.0L);
    ExactSteps law{mean, std::sqrt(variance), {}, {}, {}};
    for (size_t i = 0; i < n; ++i) {
        law.visits.push_back({states[i], visits[i]});
        law.stepsFrom.push_back({states[i], steps[i]});
    }
    long double total = 0;
    for (int column = 0; column < matrixSize; ++column) {
        if (!ending[column])
            continue;
        long double chance = 0;
        for (size_t i = 0; i < n; ++i)
            chance += visits[i] * matrix[states[i]][column];
        law.endings.push_back({column, chance});
        total += chance;
    }
    // Every experiment ends somewhere: the chances add up to 1. The stored rows may sum to 1
    // only within the 1E-9 the check allows (0,999999999 and 0,000000001 add up to
    // 1 + 2,8E-17), and their N·R may then exceed 1 (1,000000028); the draws themselves
    // always choose a column, the last positive one taking what a row's rounding leaves.
    if (total > 0)
        for (auto& [column, chance] : law.endings)
            chance /= total;
    return law;
}

namespace {

// v·m for a distribution v over n states and a row-major n × n matrix m.
std::vector<double> Times(const std::vector<double>& v, const std::vector<double>& m) {
    const size_t n = v.size();
    std::vector<double> product(n, 0.0);
    for (size_t i = 0; i < n; ++i) {
        if (v[i] == 0)
            continue;
        const double* row = m.data() + i * n;
        for (size_t j = 0; j < n; ++j)
            product[j] += v[i] * row[j];
    }
    return product;
}

// a·b for row-major n × n matrices, row by row so that the inner loop runs along rows, in
// vector registers (the same products and sums, in the same order, for every element), and
// on two threads for large matrices: 18 of them on 200 states are most of a slowly mixing
// chain's law.
[[gnu::optimize("tree-vectorize")]] void MultiplyRows(const double* a, const double* b,
                                                      double* __restrict product, size_t n,
                                                      size_t firstRow, size_t endRow) {
    for (size_t i = firstRow; i < endRow; ++i) {
        double* __restrict out = product + i * n;
        for (size_t k = 0; k < n; ++k) {
            const double factor = a[i * n + k];
            if (factor == 0)
                continue;
            const double* __restrict row = b + k * n;
#pragma GCC ivdep
            for (size_t j = 0; j < n; ++j)
                out[j] += factor * row[j];
        }
    }
}

std::vector<double> Times(const std::vector<double>& a, const std::vector<double>& b, size_t n) {
    std::vector<double> product(n * n, 0.0);
    if (n < 64) {
        MultiplyRows(a.data(), b.data(), product.data(), n, 0, n);
        return product;
    }
    std::thread half(MultiplyRows, a.data(), b.data(), product.data(), n, n / 2, n);
    MultiplyRows(a.data(), b.data(), product.data(), n, 0, n / 2);
    half.join();
    return product;
}

double Mass(const std::vector<double>& v) {
    double sum = 0;
    for (const double x : v)
        sum += x;
    return sum;
}

} // namespace

long double LengthLaw::Survival(uint64_t k) const {
    if (k < survival.size())
        return survival[k];
    if (!powers.empty()) {
        const uint64_t last = survival.size() - 1;
        if ((k - last) >> powers.size() != 0)
            return 0; // beyond the last power: below 10^-12 of the last step's
        // From the last k asked when it is not past this one: a histogram asks in order, a
        // bin's width apart, a few products each.
        if (!cacheValid_ || cachedAt_ > k) {
            cachedAt_ = last;
            cached_ = lastDistribution;
        }
        uint64_t further = k - cachedAt_;
        for (size_t j = 0; further != 0; ++j, further >>= 1)
            if (further & 1)
                cached_ = Times(cached_, powers[j]);
        cachedAt_ = k;
        cacheValid_ = true;
        return Mass(cached_);
    }
    if (lag == 0)
        return survival.back();
    // Back by whole lags into the last `lag` values known, then forward by the ratio.
    const uint64_t last = survival.size() - 1;
    const uint64_t lags = (k - last + lag - 1) / lag;
    return survival[k - lags * lag] * std::pow(ratio, static_cast<long double>(lags));
}

namespace {

// The longest lag looked for: chains whose states come in up to this many turns settle.
constexpr size_t MostLag = 8;
// Settled: α·Q^k is ratio·α·Q^(k−lag) to this share of the mass still transient.
constexpr long double SettledWithin = 1e-14L;

// The first k from `from` at which the known law has P(T > k) ≤ 1 − coverage; 0 if none.
uint64_t CoveredBy(const LengthLaw& law, long double coverage, uint64_t from) {
    const long double left = 1 - coverage;
    for (uint64_t k = from; k < law.survival.size(); ++k)
        if (law.survival[k] <= left)
            return k;
    if (!law.powers.empty()) {
        // P(T > k) falls with k: the largest k past the steps still above `left`, by the
        // powers from the largest down, then one more.
        std::vector<double> v = law.lastDistribution;
        uint64_t k = law.survival.size() - 1;
        if (Mass(Times(v, law.powers.back())) > left)
            return 0; // not within the powers' reach
        for (size_t j = law.powers.size(); j-- > 0;) {
            std::vector<double> further = Times(v, law.powers[j]);
            if (Mass(further) > left) {
                v = std::move(further);
                k += uint64_t{1} << j;
            }
        }
        return k + 1;
    }
    if (law.lag == 0 || !(law.ratio < 1) || law.ratio <= 0)
        return 0;
    // Each of the last `lag` values falls by the ratio every lag steps.
    uint64_t first = 0;
    const uint64_t last = law.survival.size() - 1;
    for (uint64_t k = last + 1 - law.lag; k <= last; ++k) {
        const long double lags = std::ceil(std::log(left / law.survival[k]) / std::log(law.ratio));
        if (!(lags < 1e18L))
            return 0;
        const uint64_t at = k + static_cast<uint64_t>(std::max(lags, 1.0L)) * law.lag;
        first = first == 0 ? at : std::min(first, at);
    }
    return first;
}

} // namespace

LengthLaw ExactLengthLaw(const TMatrix& matrix, int32_t matrixSize, long double coverage,
                         uint64_t mostOperations) {
    LengthLaw law;
    law.survival.push_back(1);
    const std::vector<bool> ending = EndingStates(matrix, matrixSize);
    const std::vector<int> states = TransientStates(matrix, matrixSize, ending);
    if (states.empty()) {
        law.survival.push_back(0);
        law.coveredBy = 1;
        return law;
    }
    // Q's positive entries, row by row.
    const size_t n = states.size();
    std::vector<int> index(static_cast<size_t>(matrixSize), -1);
    for (size_t i = 0; i < n; ++i)
        index[static_cast<size_t>(states[i])] = static_cast<int>(i);
    std::vector<size_t> rowStart = {0};
    std::vector<std::pair<size_t, long double>> entries;
    for (const int state : states) {
        for (int column = 0; column < matrixSize; ++column)
            if (index[column] >= 0 && matrix[state][column] > 0)
                entries.push_back({static_cast<size_t>(index[column]), matrix[state][column]});
        rowStart.push_back(entries.size());
    }
    // Where every transient state keeps the walk among them with the same chance s (every
    // row ends with 0,03, say), P(T > k) = s^k from the first step, however the mass moves.
    std::vector<long double> kept(n, 0.0L);
    for (size_t i = 0; i < n; ++i)
        for (size_t e = rowStart[i]; e < rowStart[i + 1]; ++e)
            kept[i] += entries[e].second;
    const auto [lowest, highest] = std::minmax_element(kept.begin(), kept.end());
    if (*highest - *lowest <= 1e-15L * *highest) {
        law.survival.push_back(kept[0]);
        law.lag = 1;
        law.ratio = kept[0];
        law.coveredBy = CoveredBy(law, coverage, 1);
        return law;
    }
    const uint64_t perStep = entries.size() + MostLag * n / 16 + 1;
    // The last MostLag + 1 distributions, the newest at [steps % (MostLag + 1)].
    std::vector<std::vector<long double>> recent(MostLag + 1, std::vector<long double>(n, 0));
    recent[0][0] = 1;
    for (uint64_t steps = 1; (steps - 1) * perStep < mostOperations; ++steps) {
        const std::vector<long double>& where = recent[(steps - 1) % (MostLag + 1)];
        std::vector<long double>& next = recent[steps % (MostLag + 1)];
        std::fill(next.begin(), next.end(), 0.0L);
        long double transient = 0;
        for (size_t i = 0; i < n; ++i) {
            if (where[i] == 0)
                continue;
            for (size_t e = rowStart[i]; e < rowStart[i + 1]; ++e)
                next[entries[e].first] += where[i] * entries[e].second;
        }
        for (const long double mass : next)
            transient += mass;
        law.survival.push_back(transient);
        if (transient == 0) {
            law.coveredBy = CoveredBy(law, coverage, 1);
            return law;
        }
        // Looked for every few steps: a test costs n products for each lag.
        if (steps % 16 != 0 || steps <= MostLag)
            continue;
        for (size_t lag = 1; lag <= MostLag && law.lag == 0; ++lag) {
            const std::vector<long double>& earlier = recent[(steps - lag) % (MostLag + 1)];
            const long double ratio = transient / law.survival[steps - lag];
            long double off = 0;
            for (size_t i = 0; i < n; ++i)
                off += std::fabs(next[i] - ratio * earlier[i]);
            if (off <= SettledWithin * transient) {
                law.lag = lag;
                law.ratio = ratio;
            }
        }
        if (law.lag != 0)
            break;
    }
    if (law.lag == 0 && law.survival.back() > 0) {
        // Not settled: the tail from Q^(2^j), squared until a jump of 2^j leaves almost
        // nothing of what the last step left.
        law.lastDistribution.assign(recent[(law.survival.size() - 1) % (MostLag + 1)].begin(),
                                    recent[(law.survival.size() - 1) % (MostLag + 1)].end());
        std::vector<double> power(n * n, 0.0);
        for (size_t i = 0; i < n; ++i)
            for (size_t e = rowStart[i]; e < rowStart[i + 1]; ++e)
                power[i * n + entries[e].first] = static_cast<double>(entries[e].second);
        law.powers.push_back(power);
        while (law.powers.size() < 63 && Mass(Times(law.lastDistribution, law.powers.back())) >
                                             1e-12 * static_cast<double>(law.survival.back()))
            law.powers.push_back(Times(law.powers.back(), law.powers.back(), n));
    }
    law.coveredBy = CoveredBy(law, coverage, 1);
    return law;
}
