#pragma once

#include "Chain.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

// One experiment walked a transition at a time, as a run would walk it from the same
// generator state: for teaching, the walk the next press of the simulate button makes.
//
// The walk draws from its own copy of the generator's state, so showing it changes nothing:
// a run started afterwards from GeneratorSeed makes this very experiment first.

// One transition: the state it left, the draw, and how the row's entries were taken from the
// draw until it fell within one (see ChooseState).
struct WalkStep {
    int from = 0;
    uint32_t seed = 0; // the generator's state after the draw; the draw is seed × 2^-32
    double draw = 0;
    // The remainder after each entry the draw passed, in column order: remainders[i] is what
    // was left once entries 0…i had been taken. The draw fell within the entry of column `to`,
    // the first it was not greater than, or the row ended there (pastRowEnd).
    std::vector<double> remainders;
    int to = 0;
    // The row's positive entries were all passed, by rounding, in a row summing to 1 within
    // tolerance: the choice stops at the last positive one, as the run's does.
    bool pastRowEnd = false;
};

class StepWalk {
public:
    // The matrix and its plan must have been accepted by CheckChain and outlive the walk.
    StepWalk(const TMatrix& matrix, const ChainPlan& plan, uint32_t seed);

    bool Ended() const { return ended_; }
    int State() const { return state_; }
    uint64_t Steps() const { return steps_; }
    // The generator's state after the walk's last draw: where a run that made this
    // experiment first would stand after it.
    uint32_t Seed() const { return seed_; }

    // The next transition; none once the walk has ended.
    WalkStep Step();
    // Walks to the end without keeping the steps: a walk of 10^6 transitions takes a few
    // milliseconds.
    void ToEnd();
    // Walks on as ToEnd does, but at most mostTransitions transitions, so that a walk of 10^9
    // can go in slices between which a window repaints; true once the walk has ended.
    bool WalkOn(uint64_t mostTransitions);

    // The states visited, the first state first, as far back as MostRecentStates; the
    // walk has visited Steps() + 1 in all.
    static constexpr size_t MostRecentStates = 51;
    const std::deque<int>& RecentStates() const { return recent_; }

private:
    void Enter(int state);

    const TMatrix& matrix_;
    const ChainPlan& plan_;
    uint32_t seed_;
    int state_ = 0;
    uint64_t steps_ = 0;
    bool ended_ = false;
    std::deque<int> recent_;
};

// The transition a draw makes from a row whose last positive entry is in column
// lastPositive, as the run's choice makes it; `from` and `seed` are left for the caller.
WalkStep StepFromDraw(const std::vector<double>& row, int lastPositive, double draw);

// The fewest decimals, at least four, with which the step's draw and remainders can be written
// so that they compare with the row's entries as the choice compared them: each remainder
// written (the draw the first) is above the entry the draw passes next, and the last one written
// is below the entry it fell within, or equal to it where the remainder is that entry exactly
// (above it where the draw passed the row's end); and a draw in (0; 1) is written neither 0
// nor 1, so that a draw reads alike whatever row it falls in: the first draw from the
// program's start is 0,0000000002 in every chain, never 0,0000.
// Entries are read as written with up to 15 significant digits; up to 17 decimals are tried.
int DrawDecimals(const WalkStep& step, const std::vector<double>& row);
