// Internal to the fast run: the walks drawn many at once in AVX-512 registers, as the runner
// sees them.
//
// Promises: DrawsGathered and DrawsInRegisters say whether this processor and this chain take
// either wide way, LanesPerWorker how many walks a worker then advances at once (Lanes where
// neither, or on the way DrawPath forces), and AdvanceWide advances them, each walk ending
// where a scalar walk over the same draws ends (Advance, ScalarWalks.h), with the same
// lengths and endings noted.
// Leaves to others: the shared body (WideBody.h), the draws (GatheredWalks.h,
// RegisterWalks.h), and, where neither way is taken, the scalar lanes, which the runner
// calls itself.
// Included by FastRun.cpp alone: its names are in the unnamed namespace, internal to that one
// translation unit as when the fast run was one file, so that the compiler inlines as it did.
#pragma once

#include "DrawPath.h"
#include "FastRun.h"
#include "GatheredWalks.h"
#include "RegisterWalks.h"
#include "ScalarWalks.h"
#include "TransitionTable.h"
#include "WideBody.h"

#include <cstdint>
#include <immintrin.h>

namespace {

bool DrawsGathered(const TransitionTable& table) {
    return !table.SeveralEndings() && table.Selecting() && __builtin_cpu_supports("avx512f");
}

bool DrawsInRegisters(const TransitionTable& table) {
    return table.Registers() != nullptr && __builtin_cpu_supports("avx512f");
}

int LanesPerWorker(const TransitionTable& table) {
    if (DrawsInRegisters(table))
        return RegisterLanes;
    return DrawsGathered(table) ? GatheredLanes : Lanes;
}

// The walks a worker advances at once on a way forced by DrawPath, which the processor has
// and the chain takes; as LanesPerWorker where none is forced.
int LanesPerWorker(const TransitionTable& table, DrawPath path) {
    switch (path) {
    case DrawPath::Gathers:
        return GatheredLanes;
    case DrawPath::Registers:
        return RegisterLanes;
    case DrawPath::Automatic:
        return LanesPerWorker(table);
    default:
        return Lanes;
    }
}

// GCC 12 takes the intrinsics' own undefined starting values for uninitialised variables
// (its bug 105593, mended in GCC 13).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

// LanesPerWorker walks at the same position, by the same number of draws, where
// DrawsGathered or DrawsInRegisters says the processor can: from the registers where
// `inRegisters`, else by gathers.
__attribute__((target("avx512f"))) void AdvanceWide(const TransitionTable& table, Walk* walks,
                                                    uint64_t draws, Lengths noting,
                                                    bool inRegisters) {
    if (!inRegisters) {
        AdvanceWideNoting<GatheredLanes / WideGroup>(GatheredWalks(table), walks, draws, noting);
        return;
    }
    static_assert(RegisterTable::MostThresholds == 4);
    switch (table.Registers()->thresholdCount) {
    case 0:
        AdvanceInRegisters<0>(table, walks, draws, noting);
        break;
    case 1:
        AdvanceInRegisters<1>(table, walks, draws, noting);
        break;
    case 2:
        AdvanceInRegisters<2>(table, walks, draws, noting);
        break;
    case 3:
        AdvanceInRegisters<3>(table, walks, draws, noting);
        break;
    default:
        AdvanceInRegisters<4>(table, walks, draws, noting);
    }
}

#pragma GCC diagnostic pop

} // namespace
