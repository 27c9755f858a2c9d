// Internal to the fast run: 16 walks at a time drawn from the selecting table by AVX-512
// gathers.
//
// Promises: GatheredWalks::Draw settles 16 walks' draws as TransitionTable::NextSelecting
// would, lane by lane: the same comparison of the seed's offset with the entry's threshold,
// the same outcome, and a crowded bucket settled by NextSelecting itself; it returns the
// walks that ended an experiment. Its tallies load and store as the scalar walks keep them.
// Leaves to others: stepping the seeds and noting the absorptions (WideBody.h), and taking
// this way only on a chain with one ending state and a selecting table, on a processor with
// AVX-512 (WideWalks.h).
// Included by FastRun.cpp alone: its names are in the unnamed namespace, internal to that one
// translation unit as when the fast run was one file, so that the compiler inlines as it did.
#pragma once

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

// 16 walks drawn from the selecting table, their tallies as the scalar walks keep them:
// `low` the first eight walks', `high` the others'.
struct GatheredWalks {
    static constexpr int Compared = 0; // one ending state
    struct Group {
        __m512i low;
        __m512i high;
    };

    TransitionTable::Pointers tables;

    explicit GatheredWalks(const TransitionTable& table) : tables(table.Tables()) {}

    [[gnu::always_inline]] __attribute__((target("avx512f"))) static Group
    Load(const uint64_t* tallies) {
        return {_mm512_load_si512(tallies), _mm512_load_si512(tallies + 8)};
    }

    [[gnu::always_inline]] __attribute__((target("avx512f"))) static void Store(const Group& group,
                                                                                uint64_t* tallies) {
        _mm512_store_si512(tallies, group.low);
        _mm512_store_si512(tallies + 8, group.high);
    }

    // The tallies after one draw whose seeds are `seeds`. Returns the walks that ended an
    // experiment.
    [[gnu::always_inline]] __attribute__((target("avx512f"))) __mmask16 Draw(Group& group,
                                                                             __m512i seeds) const {
        const __m512i keys = LowWords(group.low, group.high);
        const __m512i index =
            _mm512_or_si512(keys, _mm512_srli_epi32(seeds, 32 - TransitionTable::BucketBits));
        const __m256i indices[2] = {_mm512_castsi512_si256(index),
                                    _mm512_extracti64x4_epi64(index, 1)};
        __m512i* tallies[2] = {&group.low, &group.high};
        __mmask8 second[2];
        __m512i after[2];
        for (int half = 0; half < 2; ++half) {
            const __m512i before = *tallies[half];
            const __m512i entries = _mm512_i32gather_epi64(indices[half], tables.selecting, 8);
            const __m512i offsets = _mm512_and_si512(
                _mm512_cvtepu32_epi64(half == 0 ? _mm512_castsi512_si256(seeds)
                                                : _mm512_extracti64x4_epi64(seeds, 1)),
                _mm512_set1_epi64(TransitionTable::SelectingOffsetMask));
            const __mmask8 above = _mm512_cmpge_epu64_mask(offsets, _mm512_srli_epi64(entries, 32));
            const __m512i outcomes = _mm512_and_si512(
                _mm512_mask_blend_epi64(above, entries, _mm512_srli_epi64(entries, 16)),
                _mm512_set1_epi64(0xFFFF));
            second[half] = _mm512_cmpeq_epi64_mask(
                outcomes, _mm512_set1_epi64(TransitionTable::SelectingCrowdedOutcome));
            const __m512i absorbed = _mm512_srli_epi64(outcomes, 15);
            const __m512i key = _mm512_slli_epi64(
                _mm512_and_si512(outcomes, _mm512_set1_epi64(0x7FFF)), TransitionTable::BucketBits);
            after[half] = _mm512_or_si512(
                _mm512_slli_epi64(_mm512_add_epi64(_mm512_srli_epi64(before, 32), absorbed), 32),
                key);
        }
        if ((second[0] | second[1]) != 0) [[unlikely]] {
            alignas(64) uint32_t seedValues[WideGroup];
            alignas(64) uint64_t values[WideGroup];
            alignas(64) uint64_t results[WideGroup];
            _mm512_store_si512(seedValues, seeds);
            Store(group, values);
            _mm512_store_si512(results, after[0]);
            _mm512_store_si512(results + 8, after[1]);
            for (uint32_t lanes = second[0] | static_cast<uint32_t>(second[1]) << 8; lanes != 0;
                 lanes &= lanes - 1) {
                const int lane = __builtin_ctz(lanes);
                results[lane] =
                    TransitionTable::NextSelecting(tables, values[lane], seedValues[lane]);
            }
            after[0] = _mm512_load_si512(results);
            after[1] = _mm512_load_si512(results + 8);
        }
        const __mmask8 absorbedLow = _mm512_cmpneq_epi64_mask(_mm512_srli_epi64(group.low, 32),
                                                              _mm512_srli_epi64(after[0], 32));
        const __mmask8 absorbedHigh = _mm512_cmpneq_epi64_mask(_mm512_srli_epi64(group.high, 32),
                                                               _mm512_srli_epi64(after[1], 32));
        group.low = after[0];
        group.high = after[1];
        return static_cast<__mmask16>(absorbedLow | absorbedHigh << 8);
    }
};

#pragma GCC diagnostic pop

} // namespace
