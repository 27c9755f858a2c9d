#pragma once

#include "Chain.h"

#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The absorbing chain solved as a student solves it on paper, in exact rational arithmetic
// from the cells as typed: «0,3» is 3/10 and «1/6» is 1/6, not the doubles nearest them. The
// ending states are the run's (see EndingStates) and only the states reachable from state 0
// take part. For Q the transitions among the transient states, R those from them into the
// ending states: N = (I − Q)⁻¹, the expected visits; t = N·1, the expected transitions until
// the end from each; B = N·R, the chance of ending in each ending state.
//
// A row typed «0,166666666667» six times sums to 1,000000000002: what was typed is solved,
// exactly, and its fractions are long. Nothing here rounds; the texts decide what to show.

using ExactMatrix = std::vector<std::vector<mpq_class>>;

// A value known exactly (low == high), or known for certain to lie within [low, high].
struct KnownValue {
    mpq_class low, high;
    bool Exact() const { return low == high; }
};

// The largest number of transient states whose matrices are solved in full: 12 × 12 tables
// are as much as a page and a student read.
constexpr size_t MostSolvedStates = 12;

struct ExactSolution {
    enum class Extent {
        StartEnds,  // state 0 is itself an ending state: every experiment is one transition
        Full,       // Q, R, N, t and B
        FirstState, // more transient states than MostSolvedStates: t and B of state 0 only
        NoSolution, // I − Q as read has no inverse that a chain's visits could be
    };
    Extent extent = Extent::NoSolution;
    // States counted from 0, in row order: the transient ones (state 0 first), the ending ones
    // the walk can reach, and the others, which take no part.
    std::vector<int> transient;
    std::vector<int> endings;
    std::vector<int> unreachable;
    // Whether every entry is the rational its cell writes. Where a cell's text and the double
    // the run read from it differ in whether the entry is 0, or an own entry is 1 (a typed
    // 1e-400 reads as 0; 0,99999999999999999999 as 1, which ends the experiment), the chain
    // typed is not the chain run: every entry is then the run's double, exactly, and the first
    // such cell is named.
    bool asTyped = true;
    int differingRow = -1, differingColumn = -1;
    // The sums of the transient states' rows as solved, in the order of `transient`: a typed
    // row may miss 1 by what the check allows.
    std::vector<mpq_class> rowSums;
    // Extent::Full: rows and columns in the order of `transient` and `endings`.
    ExactMatrix q, r, n, b;
    std::vector<mpq_class> t;
    // Every extent but NoSolution: t and B's row for state 0, exact where the solve stayed
    // exact, else bounds from a solve in extended precision whose error is bounded exactly.
    KnownValue firstSteps;
    std::vector<KnownValue> firstEndings; // in the order of `endings`
};

// From the cells' texts and the doubles the run read from them, for a matrix CheckChain
// accepted. Past MostSolvedStates transient states the exact solve is tried while its numbers
// stay short (ExactWorkBudget); a dense 200-state chain's grow past it within a few columns
// and are solved in extended precision instead, checked exactly: about 0,1 s (dense-200 took 0,094
// s here).
ExactSolution SolveExactly(const std::vector<std::vector<std::string>>& texts,
                           const TMatrix& matrix, int32_t matrixSize);

// How much exact elimination a chain past MostSolvedStates may take, in bits of the numbers
// it multiplies, summed: a few milliseconds. A walk of 30 states takes far less; a dense
// 200-state chain would take hours, and is over budget within its first column.
constexpr uint64_t ExactWorkBudget = 2000000;
