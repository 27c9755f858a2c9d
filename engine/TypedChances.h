#pragma once

#include "Chain.h"

#include <cstdint>
#include <vector>

// A chance rounded to hundredths, half up, with what the rounding hides: whether it is above 0
// and whether it is below 1, so that 0,003 reads «<0,01» and 0,997 «>0,99».
struct RoundedChance {
    int hundredths = 0;
    bool positive = false;
    bool belowOne = false;
};

// The chances of ChancesAfterSteps for the chain as its cells were typed: each entry the
// shortest decimal that reads back as its double (0,1 for the double nearest it), every chance
// after k steps then a decimal fraction, stepped in whole numbers and so exact. Only for
// rounding where the binary arithmetic lies too near a half hundredth to tell: the default
// chain's first state holds 0,585 after 3 steps, whose doubles make 0,58499999999999999556.
class TypedChances {
public:
    // The matrix must hold matrixSize rows of at least matrixSize entries, matrixSize ≥ 1.
    TypedChances(const TMatrix& matrix, int32_t matrixSize);

    // About how many products of nine-digit pieces reaching k from k = 0 takes: the numbers
    // grow by the entries' decimals every step.
    uint64_t CostTo(uint64_t k) const;
    // From k = 0 again where k lies behind.
    void StepTo(uint64_t k);
    uint64_t Step() const { return k_; }

    // Still running and in the state; ended there; in it either way; still running anywhere.
    RoundedChance Running(int state) const;
    RoundedChance Ended(int state) const;
    RoundedChance In(int state) const;
    RoundedChance AllRunning() const;

    // Whole numbers in base 10^9, the least piece first.
    using Number = std::vector<uint32_t>;

private:
    RoundedChance Rounded(const Number& number) const;

    std::vector<bool> ending_;
    // Each row's positive entries as (column, whole number) at the common scale 10^-decimals_.
    std::vector<std::vector<std::pair<int, Number>>> entries_;
    int decimals_ = 0;
    uint64_t products_ = 0; // of one step, counted in pieces of the entries
    std::vector<Number> running_, ended_;
    uint64_t k_ = 0;
};
