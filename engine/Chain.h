#pragma once

#include <cstdint>
#include <vector>

// Rows of probabilities: entry [i][j] is the chance of moving from state i to state j.
using TMatrix = std::vector<std::vector<double>>;

// What a run needs to know of a matrix it has accepted, for each state the run can visit:
// the last column with a positive entry, where a choice stops (see ChooseState), and the
// seed thresholds that describe the choice exactly (see ChoiceThresholds); for states the run
// never leaves from, lastPositive is 0 and the thresholds are empty. And the states whose entry
// ends an experiment (see EndingStates).
struct ChainPlan {
    std::vector<int> lastPositive;
    std::vector<std::vector<uint64_t>> thresholds;
    std::vector<bool> ending;
};

// Refuses, with an EChainError, every matrix on which the experiments could crash, never
// end, or read a row that is not a distribution:
//   - a size of 0 or less: there is no state to start in;
//   - a row the run can read with a negative or non-finite entry, or whose entries do not
//     sum to 1 within 1e-9;
//   - a state the run can reach from which no ending state can be reached (a trap), or
//     from which only an entry below the generator's resolution, which no draw chooses,
//     leads to one (BelowResolution, naming that entry).
// The matrix must hold matrixSize rows of at least matrixSize entries: std::invalid_argument
// otherwise, a caller's mistake rather than the user's.
// The rows the run can read are state 0's and those of the other states reachable from
// state 0 through positive entries that end no experiment; no other row matters. "Reachable" for
// the trap counts only the entries that some draw other than 0 chooses: the draw of 0
// picks column 0 from every row, an artefact that would let a trapped experiment wait a
// whole generator period for it.
ChainPlan CheckChain(const TMatrix& matrix, int32_t matrixSize);

// The fewest transitions an experiment on this plan can take: the shortest path from state 0
// to an ending state through the entries some draw other than 0 chooses, at least 1 (an
// experiment whose state 0 ends still takes its one transition back into it). The draws
// choose exactly those entries (see ChoiceThresholds); an entry too small for any draw to
// choose is no shortcut. The draw of 0, once a period, chooses column 0 from every row, a
// way back to the start: it can end an experiment only where state 0 ends, whose experiments
// take one transition anyway. So no experiment of a run is shorter, and neither is the mean.
uint64_t ShortestExperiment(const ChainPlan& plan);

// The states reachable from state 0 through positive entries, never leaving an ending state
// other than state 0.
std::vector<bool> ReachableThroughPositiveEntries(const TMatrix& matrix, int32_t matrixSize);
