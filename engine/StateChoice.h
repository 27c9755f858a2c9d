#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

// Choosing the next state from a draw r in [0, 1): walk the row, subtracting each entry
// from r while r is strictly greater than it. The remainder is a double, but each
// difference is taken in extended precision and rounded to double when it is stored;
// a plain double subtraction would round once where this rounds twice, and choose
// differently on some draws.
//
// lastPositive is the last column with a positive entry. A draw can pass the row's end only
// through rounding in a row that sums to 1 within tolerance; it then stops there instead of
// reading past the row. For every draw the row covers, the choice is unchanged, since the
// remainder stays positive and a zero entry cannot hold it.
inline int ChooseState(const double* row, int lastPositive, double r) {
    int j = 0;
    while (j < lastPositive && r > row[j]) {
        r = static_cast<double>(static_cast<long double>(r) - static_cast<long double>(row[j]));
        ++j;
    }
    return j;
}

int LastPositiveColumn(const std::vector<double>& row);

// The choice is a non-decreasing function of the 32-bit seed value, as subtraction and
// rounding are monotone. So a row is fully described by thresholds: state j is chosen
// exactly for the seeds in [T[j], T[j+1]), with T[0] = 0 and T[lastPositive + 1] = 2^32.
// A state whose range is empty can never be chosen, however positive its entry: 1e-300
// next to 1 is one such.
//
// Each threshold is found by a search over seed values that starts from the prefix sum × 2^32,
// where it nearly always lies: a few evaluations of O(lastPositive) each per threshold in
// practice, a full binary search at worst.
std::vector<uint64_t> ChoiceThresholds(const std::vector<double>& row);

// The state a row described by its thresholds chooses for a seed: the last j with
// thresholds[j] <= seed.
inline int ChoiceForSeed(const std::vector<uint64_t>& thresholds, uint64_t seed) {
    return static_cast<int>(std::upper_bound(thresholds.begin(), thresholds.end(), seed) -
                            thresholds.begin()) -
           1;
}
