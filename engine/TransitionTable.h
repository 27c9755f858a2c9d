#pragma once

#include "Chain.h"
#include "RegisterTable.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The chain's choices as integer lookups, for the fast runner. Where the plain loop walks a
// row subtracting doubles, this finds the same state from the seed alone.
//
// A table indexed by the state and the seed's top bits (512 buckets a row) settles a draw with
// one load and one addition where the draw's bucket holds no threshold of the row: its entry
// moves the walk's tally to the next state and counts the absorption, if the draw ended an
// experiment. A bucket holding one threshold holds instead the threshold and the outcomes on
// either side, a second step behind a branch the processor cannot predict; one holding
// several, the place of a finer table of its own, down to single seeds if need be, a load
// more. On rows of a few entries (the default chain, the coin, the ruin, a walk, a ring) about
// 1 draw in 300 takes the second step, and this quick table is the cheapest in memory.
//
// The more entries a row has, the more of its buckets hold a threshold: a third on dense
// 200-state rows, an eighth on three classes of 66 states. Each such draw that takes the
// second step makes the processor throw away the draws of the other walks it had begun. On
// chains where one bucket in 16 or more holds a threshold, the runs therefore draw from a
// second, selecting table (NextSelecting): every entry holds a threshold and the outcomes on
// its two sides, a bucket without one the same outcome on both, so every draw costs the same
// load, comparison and few operations, without a branch. Only a bucket holding several
// thresholds still goes on to a finer table: about 4 draws in 100 on dense 200-state rows.
// Measured on dense-200 (bench/ChainsBench.cpp), 2147483647 experiments: 12.5 s, where the
// quick table's draws took 22 s. Either way a dense 200-state table (0,8 MB) lives in the
// second-level cache, not the first, and every draw waits on it: on one core the largest
// run took 16–18 s on dense-200 against 3–4.4 s on the default chain. A processor that
// gathers eight entries with one instruction (AVX-512) overlaps those waits for 32 walks at
// once (the fast run's AdvanceWide): dense-200 then took 6.3–7.9 s on two cores. The answer
// is the one the plain loop gives for every seed, from either table.
//
// The smallest chains (RegisterTable: at most 16 states with the restart states, at most
// four thresholds a row, at most 32 outcomes in all, up to four ending states) draw the
// bulk of their runs, the segments' many walks, from neither table where the processor has
// AVX-512: their whole choice stays in vector registers, and a draw of 16 walks is a few
// instructions with no load. The quick table still serves the walks run one at a time
// (stitching, meetings, checkpoints). The default chain's largest run took 0.75–1.1 s there,
// against 1.9–2.1 s from the quick table.
class TransitionTable {
public:
    static constexpr int BucketBits = 9;
    static constexpr int MaxStates = 0x8000;

    // The most states of a chain the table keys: with a restart state (below) for each of them
    // when every state ends experiments, MaxStates keys in all.
    static constexpr int32_t MostChainStates = MaxStates / 2;
    // The plan must come from CheckChain for a chain of at most MostChainStates states.
    TransitionTable(int32_t matrixSize, const ChainPlan& plan);

    // Where the walk stands right after a draw that ended an experiment tells where it ended.
    // With one ending state the walk restarts in state 0 itself; with several, each ending
    // state has a restart state of its own, keyed above every state of the chain, whose row
    // is state 0's: its walk goes on exactly as from state 0, and it is left at the next draw.
    bool SeveralEndings() const { return firstRestart_ != 0; }
    // The ending state's place (see EndingPlaces) for a key right after an absorption.
    std::size_t EndingAt(uint32_t key) const {
        return SeveralEndings() ? (key >> BucketBits) - firstRestart_ : 0;
    }
    std::size_t EndingCount() const { return endingCount_; }
    // The chain's states, with every ending state taken as state 0 (where the walk goes on),
    // fall into Period() classes that the walk visits in turn: the class after n more draws
    // is ClassOf(key) + n mod Period(). Only the draw of 0, once a generator period, breaks
    // the turn: it picks column 0 from every row. 1 for most chains.
    int Period() const { return period_; }
    int ClassOf(uint32_t key) const { return classOf_[key >> BucketBits]; }
    // Every key at or above it is a restart state's: entered only by an absorption.
    uint32_t FirstRestartKey() const { return Key(static_cast<int>(firstRestart_)); }

    // A walk's tally: the absorptions so far in the high 32 bits, and in the low 32 the
    // current state as a key of the table (state << BucketBits). A draw adds one table
    // entry to it, which moves the key and counts the absorption at once.
    static uint64_t Tally(int state, int64_t absorptions) {
        return static_cast<uint64_t>(absorptions) << 32 | Key(state);
    }
    static int64_t Absorptions(uint64_t tally) { return static_cast<int64_t>(tally >> 32); }
    static uint32_t Key(uint64_t tally) { return static_cast<uint32_t>(tally); }

    // The tables' addresses: a hot loop keeps the quick table's in a register, and reaches
    // the finer tables, which few chains have, through memory.
    struct Pointers {
        const int64_t* quick;
        const uint64_t* finer;
        const uint64_t* selecting;
    };
    Pointers Tables() const { return {quick_.data(), finer_.data(), selecting_.data()}; }

    // Whether the chain's rows hold so many thresholds that a draw is better settled by
    // NextSelecting: the table for it is built only then.
    bool Selecting() const { return !selecting_.empty(); }

    // The chain's choices as a table small enough for vector registers, where it is (see
    // RegisterTable); null otherwise.
    const RegisterTable* Registers() const { return registers_ ? &*registers_ : nullptr; }

    // The tally after the draw that made `seed`. A draw that enters an ending state counts an
    // absorption and moves to state 0, or its restart state, where the next experiment starts.
    static uint64_t Next(const Pointers& tables, uint64_t tally, uint32_t seed) {
        int64_t step = tables.quick[Key(tally) | (seed >> OffsetBits)];
        if (step <= Ambiguous) [[unlikely]]
            step = Precise(tables, static_cast<uint64_t>(step), Key(tally), seed);
        return tally + static_cast<uint64_t>(step);
    }

    // Next's answer, found without a branch wherever the draw's bucket holds at most one
    // threshold: each entry of the selecting table is a precise entry (see Precise), a
    // bucket without a threshold holding the same outcome on both sides of offset 0. A
    // crowded bucket holds CrowdedOutcome on both sides and its finer table's index in place
    // of the offset. More work than Next's one addition, but the work of every draw is the
    // same, so the processor never takes back the draws of other walks it had started.
    static uint64_t NextSelecting(const Pointers& tables, uint64_t tally, uint32_t seed) {
        const uint64_t entry = tables.selecting[Key(tally) | (seed >> OffsetBits)];
        const bool above = (seed & OffsetMask) >= (entry >> 32);
        const auto outcome = static_cast<uint16_t>(above ? entry >> 16 : entry);
        if (outcome == CrowdedOutcome) [[unlikely]]
            return tally +
                   static_cast<uint64_t>(Precise(
                       tables, Crowded | uint64_t{OffsetBits - FinerBits} << 32 | entry >> 32,
                       Key(tally), seed));
        return ((tally >> 32) + (outcome >> 15)) << 32 | Key(outcome & 0x7FFF);
    }

    // For a draw that settles many walks at once from the selecting table: an entry whose
    // outcome comes out as SelectingCrowdedOutcome needs NextSelecting's finer table; the
    // entry's threshold is compared with the seed's bits under SelectingOffsetMask.
    static constexpr uint16_t SelectingCrowdedOutcome = 0xFFFF;
    static constexpr uint32_t SelectingOffsetMask = (1u << (32 - BucketBits)) - 1;

private:
    static constexpr int OffsetBits = 32 - BucketBits;
    static constexpr uint32_t OffsetMask = SelectingOffsetMask;
    static_assert(OffsetMask == (1u << OffsetBits) - 1);
    // A quick entry at or below this is not a step but a precise entry, tagged: no step is
    // this far below zero (keys differ by less than 2^24), and it fits an instruction's
    // immediate operand, so the test takes no register in the hot loop.
    static constexpr int64_t Ambiguous = INT32_MIN;
    static_assert((int64_t{MaxStates} << BucketBits) < -int64_t{Ambiguous});
    static constexpr uint64_t Tagged = uint64_t{1} << 63;
    static constexpr uint64_t Crowded = uint64_t{1} << 62;
    static constexpr int FinerBits = 4;
    static constexpr uint32_t FinerCount = 1u << FinerBits;
    static constexpr uint16_t AbsorbedOutcome = 0x8000;
    // Never an outcome where the selecting table is built: it names the absorbed state
    // 0x7FFF, and that table is built only for fewer keys.
    static constexpr uint16_t CrowdedOutcome = SelectingCrowdedOutcome;
    // The selecting table is built where at least one bucket in this many holds a threshold.
    static constexpr uint64_t SelectingShare = 16;

    static uint32_t Key(int state) { return static_cast<uint32_t>(state) << BucketBits; }

    // What a draw adds to a tally in state `from` to make it the outcome's. An absorbed
    // outcome holds the state the walk restarts in.
    static int64_t Step(uint32_t from, uint16_t outcome) {
        const int64_t to = Key(outcome & 0x7FFF);
        return to - from + ((outcome & AbsorbedOutcome) ? int64_t{1} << 32 : 0);
    }

    // A precise entry holds the outcome below its threshold in bits 0-15, the one from the
    // threshold on in bits 16-31 (a state, or AbsorbedOutcome), and the threshold's offset in
    // its bucket from bit 32; a crowded one, the index of its finer table in bits 0-31 and the
    // bits a seed is shifted by to find its part from bit 32.
    static int64_t Precise(const Pointers& tables, uint64_t entry, uint32_t from, uint32_t seed) {
        while (entry & Crowded)
            entry = tables.finer[static_cast<uint32_t>(entry) +
                                 ((seed >> ((entry >> 32) & 31)) & (FinerCount - 1))];
        const bool above = (seed & OffsetMask) >= ((entry >> 32) & OffsetMask);
        return Step(from, static_cast<uint16_t>(above ? entry >> 16 : entry));
    }

    uint64_t Entry(const std::vector<uint64_t>& thresholds, uint64_t first, int sizeBits);
    uint16_t Outcome(int choice) const {
        return static_cast<uint16_t>(restart_[choice] >= 0 ? AbsorbedOutcome | restart_[choice]
                                                           : choice);
    }

    std::vector<int> restart_;  // [state]: where the walk restarts after entering it, or -1
    uint32_t firstRestart_ = 0; // 0: a single ending state, whose restart is state 0
    std::size_t endingCount_ = 0;
    int period_ = 1;
    std::vector<int> classOf_; // [state], for every keyed state
    std::vector<int64_t> quick_;
    std::vector<uint64_t> finer_;
    std::vector<uint64_t> selecting_;
    std::optional<RegisterTable> registers_;
};
