#pragma once

#include "DrawPath.h"
#include "RunStatistics.h"
#include "TransitionTable.h"

#include <cstdint>
#include <functional>

// Told the share of the run's work done (see ShareOfWork), from the calling thread, once a
// round of a long run: a round is at most four segments of 2^21 draws on each core (32 of
// 2^18 where a core draws 32 walks at once, 64 of 2^17 where it draws 64), and their
// stitching, so the calls come as far apart as those draws take on the chain. With
// 2147483647 experiments on a quiet 2-core machine (the benchmark's counter "longest wait
// (s)"): at most 0.005–0.03 s apart on small chains drawn 64 walks a core (the gambler's
// ruin and the drunkard's walk included), 0.02 s on three classes of 66 states,
// 0.03–0.05 s on a dense 200-state chain; on
// cores busy with other work several times that (0.4 s seen on the dense chain before its
// walks were drawn 32 at once). The shares never go back and stay below 1. Returning false
// cancels the run.
using RunProgress = std::function<bool(double shareDone)>;

// Where a run stands when it reports its progress.
struct RunPosition {
    uint64_t drawsWalked;      // the draws its walks have taken so far
    uint64_t drawsDone;        // its place in the draw sequence: those, and those counted
    int64_t experimentsDone;   // by then
    int64_t experimentsWanted; // by the run's end
    bool periodsCounted;       // whole periods counted: all the run still needs is walked
};

// The share of a run's work done, the work being the draws walked, each of which costs about
// the same. The experiments done are no such measure past the generator's first period: a
// run of 2147483647 experiments walks that period, nearly all its time, and then counts the
// periods after it in an instant, so its share of experiments sat at a few hundredths until
// the run ended. The draws still to walk are estimated from the pace of the experiments so
// far: up to the end of the current period, and, where the run goes on past it without
// having counted its periods yet, the stretch it walks in the period it ends in, from the
// last point it keeps of the first period before its end (a sixteenth of a period at most).
// Within one period this is the share of experiments done.
double ShareOfWork(const RunPosition& position);

// Whether a run notes the length of every experiment, for its statistics, or only counts the
// experiments. Noting costs stores as the walks draw, and a pass over them a chunk of draws at a
// time: each of the scalar lanes stores a note a draw, the draws left in its chunk, in the slot
// of its next absorption; the AVX-512 lanes store a mask a draw for every 32 walks, of those
// that ended an experiment, read back into each walk's notes; and every chunk's notes are then
// counted as lengths (SegmentLengths). Measured by bench/EngineBench.cpp on 2027-01-04, pinned
// to two cores (taskset -c 12,13) of a shared AMD EPYC with AVX-512, the medians of five runs at
// two sittings: on the default chain, drawn from the registers, 43–45 ms noted against 20–21 ms
// counted for 10^7 experiments, and 0.45–0.47 s against 0.22 s for 2147483647 (one period
// walked, the rest counted). Where experiments are short, their lengths cost more: for
// 10^7 experiments the coin took 6.1–6.2 ms against 2.1–2.2 ms counted, the gambler's ruin (two
// ending states, where each experiment ended counted by a comparison a draw) 6.3–6.6 ms against
// 2.0–2.1 ms. A chain of more than four ending states is drawn by the scalar lanes, noted or
// not, and their notes then also say where each experiment ended: the coin's ending split five
// ways took 22.5–22.9 ms against 6.6–6.7 ms.
enum class Lengths { Counted, Noted };

struct RunTotals {
    uint64_t stepTotal;       // draws, one per transition, of all the experiments
    uint32_t seedAfter;       // the generator's seed after the last of them
    RunStatistics statistics; // the lengths of the experiments, when noted
};

// Finds exactly what the plain loop would: the number of draws that experimentCount
// experiments take from `seed`, and the seed after them (why it is exact: FastRun.cpp).
// Three things make it fast:
//   - the table turns each choice into integer lookups;
//   - the draw sequence is cut into segments that run at once, several interleaved on each
//     core, and are stitched together afterwards;
//   - the seed sequence repeats every 2^32 draws, so the state at a period's start decides
//     the period; once those states go round a cycle, the rounds the run still needs are
//     counted, not run, and the period the run ends in starts from a point kept of the
//     first: the very largest counts cost little more than one period.
// Raises EAbort when progress cancels, and EChainError for a chain that, along this draw
// sequence, never ends an experiment (NeverEnds) or needs 2^64 draws or more
// (TooManyTransitions). A forced `path` draws every segment that way, and is refused with
// EDrawPathRefused before the first draw where the processor lacks it or the chain cannot
// take it (ProcessorHas, ChainTakes); the plain loop is no way of this run.
RunTotals RunFast(const TransitionTable& table, int32_t experimentCount, uint32_t seed,
                  const RunProgress& progress, Lengths lengthsWanted,
                  DrawPath path = DrawPath::Automatic);
