#pragma once

#include "RunStatistics.h"
#include "TransitionTable.h"

#include <cstdint>
#include <functional>

// Told the share of experiments done, from the calling thread, every few milliseconds of a
// long run; returning false cancels the run.
using RunProgress = std::function<bool(double shareDone)>;

struct RunTotals {
    uint64_t stepTotal;       // draws, one per transition, of all the experiments
    uint32_t seedAfter;       // the generator's seed after the last of them
    RunStatistics statistics; // the lengths of the experiments, when noted
};

// Finds exactly what the plain loop would: the number of draws that experimentCount
// experiments take from `seed`, and the seed after them. Three things make it fast:
//   - the table turns each choice into integer lookups;
//   - the draw sequence is cut into segments that run at once, several interleaved on each
//     core. A segment's true start state is known only when the one before it ends, so each
//     runs from state 0; where the true start differs, only the stretch until the two paths
//     meet is run again (every absorption restarts at state 0, so they meet soon);
//   - the seed sequence repeats every 2^32 draws, so once one whole period has run, the
//     periods after it are known without running them, and the very largest counts cost
//     about two periods.
// Noting every experiment's length, for the statistics, costs about half the speed,
// so it is done only when asked for.
// Raises EAbort when progress cancels, and EChainError for a chain that, along this draw
// sequence, never ends an experiment.
RunTotals RunFast(const TransitionTable& table, int32_t experimentCount, uint32_t seed,
                  const RunProgress& progress, bool noteLengths);
