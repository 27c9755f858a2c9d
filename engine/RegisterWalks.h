// Internal to the fast run: 16 walks at a time drawn from a RegisterTable held in AVX-512
// registers, with no load.
//
// Promises: RegisterWalks::Draw names for each of 16 walks the outcome RegisterTable::Next
// names (the count of the row's thresholds at or below the seed, found as the seed being above
// the seed just below each, by the same unsigned comparison), returns the walks that ended an
// experiment, and with several ending states counts for each walk those that ended in each ending
// state but the first or a later one, as the scalar lanes do; AdvanceInRegisters advances
// RegisterLanes walks so, for the chain's number of thresholds and ending states. Leaves to others:
// stepping the seeds and noting the absorptions (WideBody.h), finding the thresholds
// (RegisterTable), and taking this way only where the chain has a RegisterTable and the processor
// AVX-512 (WideWalks.h). Included by FastRun.cpp alone: its names are in the unnamed namespace,
// internal to that one translation unit as when the fast run was one file, so that the compiler
// inlines as it did.
#pragma once

#include "FastRun.h"
#include "RegisterTable.h"
#include "TransitionTable.h"
#include "WideBody.h"

#include <cstdint>
#include <immintrin.h>

namespace {

// GCC 12 takes the intrinsics' own undefined starting values for uninitialised variables
// (its bug 105593, mended in GCC 13).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

// 16 walks drawn from a RegisterTable held in registers: each walk's state and absorptions
// in a lane of its own. A draw looks up, for every walk at once, where its row's outcomes
// begin and each of the row's thresholds, counts those the seed has reached, and looks up
// the outcome: a few instructions for 16
// walks, and no load. With Endings ending states, where lengths are noted, each lane also
// counts after every draw, for each ending state but the first, whether it stands in that
// state's restart state or a later one, as the scalar walks do.
template <int Thresholds, int Endings, bool Strided> struct RegisterWalks {
    static constexpr int Compared = Endings - 1; // ending states compared with
    struct Group {
        __m512i states; // with RegisterTable::Absorbed where the last draw ended an experiment
        __m512i absorptions;
        __m512i laterEndings[Compared > 0 ? Compared : 1];
    };

    __m512i belowThresholds[Thresholds > 0 ? Thresholds : 1];
    __m512i firstOutcomes;
    __m512i outcomeStep;
    __m512i outcomesLow;
    __m512i outcomesHigh;
    // An outcome at or above the k-th entered the k-th ending state, from 0, or a later one.
    __m512i restarts[Compared > 0 ? Compared : 1];

    __attribute__((target("avx512f"))) explicit RegisterWalks(const TransitionTable& table) {
        const RegisterTable& registers = *table.Registers();
        for (int k = 0; k < Thresholds; ++k)
            belowThresholds[k] = _mm512_load_si512(registers.belowThresholds[k]);
        firstOutcomes = _mm512_load_si512(registers.firstOutcomes);
        outcomeStep = _mm512_set1_epi32(static_cast<int>(registers.outcomeStep));
        outcomesLow = _mm512_load_si512(registers.outcomes);
        outcomesHigh = _mm512_load_si512(registers.outcomes + WideGroup);
        for (int ending = 1; ending <= Compared; ++ending)
            restarts[ending - 1] = _mm512_set1_epi32(static_cast<int>(
                RegisterTable::Absorbed | static_cast<uint32_t>(registers.firstRestart + ending)));
    }

    [[gnu::always_inline]] __attribute__((target("avx512f"))) static Group
    Load(const uint64_t* tallies) {
        const __m512i low = _mm512_load_si512(tallies);
        const __m512i high = _mm512_load_si512(tallies + 8);
        const __m512i countPicks =
            _mm512_setr_epi32(1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
        Group group;
        group.states = _mm512_srli_epi32(LowWords(low, high), TransitionTable::BucketBits);
        group.absorptions = _mm512_permutex2var_epi32(low, countPicks, high);
        for (__m512i& later : group.laterEndings)
            later = _mm512_setzero_si512();
        return group;
    }

    [[gnu::always_inline]] __attribute__((target("avx512f"))) static void Store(const Group& group,
                                                                                uint64_t* tallies) {
        const __m512i keys =
            _mm512_slli_epi32(_mm512_and_si512(group.states, _mm512_set1_epi32(WideGroup - 1)),
                              TransitionTable::BucketBits);
        const __m512i lowPicks =
            _mm512_setr_epi32(0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
        const __m512i highPicks =
            _mm512_setr_epi32(8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
        _mm512_store_si512(tallies, _mm512_permutex2var_epi32(keys, lowPicks, group.absorptions));
        _mm512_store_si512(tallies + 8,
                           _mm512_permutex2var_epi32(keys, highPicks, group.absorptions));
    }

    // Each walk's count of the experiments that ended in the k-th ending state or a later
    // one, for k from 1, since the group was loaded.
    [[gnu::always_inline]] __attribute__((target("avx512f"))) static void
    StoreLaterEndings(const Group& group, uint32_t (*counts)[WideGroup]) {
        for (int ending = 0; ending < Compared; ++ending)
            _mm512_storeu_si512(counts[ending], group.laterEndings[ending]);
    }

    [[gnu::always_inline]] __attribute__((target("avx512f"))) __mmask16 Draw(Group& group,
                                                                             __m512i seeds) const {
        const __m512i one = _mm512_set1_epi32(1);
        // Strided, a state's outcomes begin at the state itself (the bit of an absorption
        // above the five the outcome's lookup reads).
        __m512i index =
            Strided ? group.states : _mm512_permutexvar_epi32(group.states, firstOutcomes);
        for (int k = 0; k < Thresholds; ++k) {
            const __mmask16 reached = _mm512_cmpgt_epu32_mask(
                seeds, _mm512_permutexvar_epi32(group.states, belowThresholds[k]));
            index = _mm512_mask_add_epi32(index, reached, index, outcomeStep);
        }
        group.states = _mm512_permutex2var_epi32(outcomesLow, index, outcomesHigh);
        const __mmask16 absorbed = _mm512_test_epi32_mask(
            group.states, _mm512_set1_epi32(static_cast<int>(RegisterTable::Absorbed)));
        group.absorptions =
            _mm512_mask_add_epi32(group.absorptions, absorbed, group.absorptions, one);
        for (int ending = 0; ending < Compared; ++ending) {
            const __mmask16 later = _mm512_cmpge_epu32_mask(group.states, restarts[ending]);
            group.laterEndings[ending] = _mm512_mask_add_epi32(group.laterEndings[ending], later,
                                                               group.laterEndings[ending], one);
        }
        return absorbed;
    }
};

// Drawn from the registers laid out one way: with several ending states, where lengths are
// noted, the lanes also count where each experiment ended.
template <int Thresholds, bool Strided>
__attribute__((target("avx512f"))) void AdvanceInRegistersLaidOut(const TransitionTable& table,
                                                                  Walk* walks, uint64_t draws,
                                                                  Lengths noting) {
    constexpr int Groups = RegisterLanes / WideGroup;
    static_assert(RegisterTable::MostEndings == 4);
    switch (noting == Lengths::Noted ? table.Registers()->endings : 1) {
    case 1:
        AdvanceWideNoting<Groups>(RegisterWalks<Thresholds, 1, Strided>(table), walks, draws,
                                  noting);
        break;
    case 2:
        AdvanceWideBody<Lengths::Noted, Groups>(RegisterWalks<Thresholds, 2, Strided>(table), walks,
                                                draws);
        break;
    case 3:
        AdvanceWideBody<Lengths::Noted, Groups>(RegisterWalks<Thresholds, 3, Strided>(table), walks,
                                                draws);
        break;
    default:
        AdvanceWideBody<Lengths::Noted, Groups>(RegisterWalks<Thresholds, 4, Strided>(table), walks,
                                                draws);
    }
}

// Drawn from the registers: with several ending states, where lengths are noted, the lanes
// also count where each experiment ended.
template <int Thresholds>
__attribute__((target("avx512f"))) void
AdvanceInRegisters(const TransitionTable& table, Walk* walks, uint64_t draws, Lengths noting) {
    if (table.Registers()->strided)
        AdvanceInRegistersLaidOut<Thresholds, true>(table, walks, draws, noting);
    else
        AdvanceInRegistersLaidOut<Thresholds, false>(table, walks, draws, noting);
}

#pragma GCC diagnostic pop

} // namespace
