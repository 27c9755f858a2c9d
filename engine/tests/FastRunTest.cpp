#include "Experiments.h"

#include "ChainError.h"
#include "ConfinedProcessors.h"
#include "DefaultChain.h"
#include "DrawPath.h"
#include "Exceptions.h"
#include "Jump.h"
#include "Random.h"
#include "TextbookChains.h"
#include "UsableProcessors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <set>

// A way's name in the tests' names and messages, not its bytes.
void PrintTo(DrawPath path, std::ostream* out) {
    *out << DrawPathName(path);
}

namespace {

// Every figure of two runs' statistics, with trailing empty length counts ignored, and where
// their experiments ended.
void ExpectSameStatistics(const RunStatistics& fast, const RunStatistics& reference,
                          const std::string& what) {
    EXPECT_EQ(fast.experiments, reference.experiments) << what;
    EXPECT_EQ(fast.stepTotal, reference.stepTotal) << what;
    EXPECT_TRUE(fast.squareTotal == reference.squareTotal) << what;
    auto padded = [](std::vector<uint64_t> counts, size_t size) {
        counts.resize(size, 0);
        return counts;
    };
    EXPECT_EQ(padded(fast.lengthCounts, RunStatistics::LengthCap + 1),
              padded(reference.lengthCounts, RunStatistics::LengthCap + 1))
        << what;
    const size_t decades = std::max(fast.coarseCounts.size(), reference.coarseCounts.size());
    for (size_t decade = 0; decade < decades; ++decade) {
        const auto counts = [&](const RunStatistics& statistics) {
            return padded(decade < statistics.coarseCounts.size() ? statistics.coarseCounts[decade]
                                                                  : std::vector<uint64_t>{},
                          RunStatistics::CoarseBinsPerDecade);
        };
        EXPECT_EQ(counts(fast), counts(reference)) << what << ", decade " << decade;
    }
    EXPECT_EQ(fast.endingCounts, reference.endingCounts) << what;
    EXPECT_TRUE(fast.checkpoints == reference.checkpoints) << what;
}

// The way the fast runs of the comparisons with the plain loop are drawn: each such test runs
// once for every way (FastRunOnPath), and a chain the way cannot take is not compared.
DrawPath Path = DrawPath::Automatic;
int Compared = 0; // chains compared on Path in the current test
int Refused = 0;  // chains Path cannot take

// Runs both engines from the same seed and compares the means bit for bit, the seeds they
// leave, and every figure of the lengths; the fast run both counting and noting lengths.
// Returns the number of transitions the run took, or -1 where Path cannot take the chain.
long double ExpectSameAsPlain(const TMatrix& chain, int32_t size, int32_t count, uint32_t seed,
                              const std::string& what) {
    const PreparedChain prepared(chain, size);
    GeneratorSeed = seed;
    try {
        RunExperiments(prepared, 1, {}, nullptr, Path);
    } catch (const EDrawPathRefused&) {
        EXPECT_EQ(GeneratorSeed, seed) << what << ": refused after a draw";
        ++Refused;
        return -1;
    }
    ++Compared;
    GeneratorSeed = seed;
    RunStatistics plainLengths;
    const long double plain = RunExperimentsPlain(chain, size, count, &plainLengths);
    const uint32_t plainSeed = GeneratorSeed;
    for (const bool noted : {false, true}) {
        GeneratorSeed = seed;
        RunStatistics lengths;
        const long double fast =
            RunExperiments(chain, size, count, {}, noted ? &lengths : nullptr, Path);
        EXPECT_EQ(std::memcmp(&fast, &plain, 10), 0) << what << ": " << static_cast<double>(fast)
                                                     << " against " << static_cast<double>(plain);
        EXPECT_EQ(GeneratorSeed, plainSeed) << what;
        if (noted)
            ExpectSameStatistics(lengths, plainLengths, what);
    }
    return plain * count;
}

TMatrix RandomChain(std::mt19937_64& random, int size) {
    TMatrix chain(size, std::vector<double>(size));
    std::uniform_real_distribution<double> uniform(0, 1);
    for (auto& row : chain) {
        const double zeroShare = uniform(random) * 0.8;
        double sum = 0;
        for (double& entry : row) {
            const double draw = uniform(random);
            entry = draw < zeroShare          ? 0
                    : draw < zeroShare + 0.05 ? 1e-9 * uniform(random)
                                              : uniform(random);
            sum += entry;
        }
        if (sum == 0) {
            row.back() = 1;
            sum = 1;
        }
        for (double& entry : row)
            entry /= sum;
    }
    return chain;
}

// Compares the two runs on random chains, made by `makeChain` from a size, until `chains` of
// them were taken by the engine; returns how many ran long enough to be cut into segments.
template <typename MakeChain>
int CompareOnRandomChains(std::mt19937_64& random, int chains, int smallest, int largest,
                          MakeChain makeChain) {
    int compared = 0;
    int parallel = 0; // runs long enough to be cut into segments
    while (compared < chains) {
        const int size = smallest + static_cast<int>(random() % (largest - smallest + 1));
        const TMatrix chain = makeChain(size);
        const auto seed = static_cast<uint32_t>(random());
        // Chains the engine refuses, or whose experiments are too long to run many of with
        // the plain loop here, say nothing about the fast one. The fast run reports progress
        // only once it has taken 2^16 draws alone: refusing to go on then limits the pilot.
        GeneratorSeed = seed;
        long double pilot = 0;
        try {
            pilot = RunExperiments(chain, size, 20, [](double) { return false; });
        } catch (const EChainError&) {
            continue;
        } catch (const EAbort&) {
            continue;
        }
        // Counts from 1 to 10^6, spread evenly over their orders of magnitude, within about
        // 3·10^6 transitions.
        const double wanted = std::pow(10.0, std::uniform_real_distribution<double>(0, 6)(random));
        const auto count =
            static_cast<int32_t>(std::max(1.0, std::min(wanted, 3e6 / static_cast<double>(pilot))));
        if (ExpectSameAsPlain(chain, size, count, seed, "chain " + std::to_string(compared)) >
            1 << 16)
            ++parallel;
        ++compared;
    }
    return parallel;
}

// Each comparison with the plain loop, once on every way of drawing: skipped where this
// processor lacks the way, or where the way takes none of the test's chains.
class FastRunOnPath : public ::testing::TestWithParam<DrawPath> {
protected:
    void SetUp() override {
        Path = GetParam();
        Compared = 0;
        Refused = 0;
        if (!ProcessorHas(Path))
            GTEST_SKIP() << "this processor has no way " << DrawPathName(Path);
    }
    void TearDown() override { Path = DrawPath::Automatic; }
    // Ends a test whose chains the way took none of as skipped: it compared nothing.
    void SkipWhereNoneTaken() {
        if (Compared == 0)
            GTEST_SKIP() << "the way " << DrawPathName(Path) << " takes none of these chains";
    }
};

INSTANTIATE_TEST_SUITE_P(EveryWay, FastRunOnPath,
                         ::testing::Values(DrawPath::Automatic, DrawPath::ScalarTable,
                                           DrawPath::ScalarTableBmi2, DrawPath::Gathers,
                                           DrawPath::Registers),
                         [](const ::testing::TestParamInfo<DrawPath>& info) {
                             return DrawPathName(info.param);
                         });

TEST_P(FastRunOnPath, MatchesThePlainLoopBitForBitOnRandomChains) {
    std::mt19937_64 random(20261215);
    const int parallel = CompareOnRandomChains(random, 100, 1, 10,
                                               [&](int size) { return RandomChain(random, size); });
    if (Refused == 0) {
        EXPECT_GE(parallel, 20);
    }
    SkipWhereNoneTaken();
}

// Chains of every kind users bring, each run past the point where the run goes parallel:
// states that come in turns (the guesses must start in the true walk's class), a walk that
// drifts away from its end (experiments of about 10^4 draws, longer than the lengths kept
// one by one), dense and crowded rows, experiments of two draws, several ending states.
TEST_P(FastRunOnPath, MatchesThePlainLoopOnChainsOfEveryKind) {
    struct Case {
        std::string name;
        TMatrix chain;
        int32_t count;
    };
    std::vector<Case> cases;
    for (int classes = 2; classes <= 7; ++classes)
        cases.push_back({"cycle of " + std::to_string(classes), CyclicChain(classes, 1), 300000});
    cases.push_back({"3 classes of 2", CyclicChain(3, 2), 300000});
    cases.push_back({"3 classes of 20", CyclicChain(3, 20), 300000});
    // Drawn from the registers: the states no walk reaches take no place there.
    cases.push_back({"default with 13 states no walk reaches",
                     WithUnreachableStates(DefaultChain(), 13), 300000});
    TMatrix drift(12, std::vector<double>(12, 0.0));
    drift[0] = {0.65, 0.35};
    drift[0].resize(12, 0.0);
    for (int state = 1; state < 11; ++state) {
        drift[state][state - 1] = 0.65;
        drift[state][state + 1] = 0.35;
    }
    drift[11][11] = 1;
    cases.push_back({"drifting walk", drift, 300});
    std::mt19937_64 random(20261217);
    TMatrix dense = RandomChain(random, 60);
    for (auto& row : dense) { // every entry positive, the end with 0,05
        for (double& entry : row)
            entry = entry * 0.9 + 0.05 / 60;
        row.back() += 0.05;
    }
    dense.back().assign(60, 0.0);
    dense.back().back() = 1;
    cases.push_back({"dense", dense, 100000});
    TMatrix crowded(60, std::vector<double>(60, 0.0));
    for (int state = 0; state < 59; ++state) {
        double left = 0.95;
        for (int k = 0; k < 58; ++k) {
            crowded[state][(state + 1 + k) % 59] = left / 2;
            left /= 2;
        }
        crowded[state][state] += left;
        crowded[state][59] = 0.05;
    }
    crowded[59][59] = 1;
    cases.push_back({"crowded", crowded, 100000});
    cases.push_back({"coin", Coin(), 1000000});
    cases.push_back({"drunkard's walk", DrunkardsWalk(), 1000000});
    // Three and four ending states, the first before the states that go on (the last state
    // of the second never entered), small enough to be drawn from vector registers.
    cases.push_back({"three ending states",
                     {{0.2, 0.4, 0.4, 0, 0},
                      {0, 1, 0, 0, 0},
                      {0.5, 0, 0, 0.3, 0.2},
                      {0, 0, 0, 1, 0},
                      {0, 0, 0, 0, 1}},
                     1000000});
    cases.push_back({"four ending states",
                     {{0.2, 0.4, 0.4, 0, 0, 0},
                      {0, 1, 0, 0, 0, 0},
                      {0.5, 0, 0, 0.3, 0.2, 0},
                      {0, 0, 0, 1, 0, 0},
                      {0, 0, 0, 0, 1, 0},
                      {0, 0, 0, 0, 0, 1}},
                     1000000});
    for (const Case& c : cases) {
        const long double draws =
            ExpectSameAsPlain(c.chain, static_cast<int32_t>(c.chain.size()), c.count, 5, c.name);
        if (draws >= 0) {
            EXPECT_GT(draws, 1 << 19) << c.name << ": short of the parallel run";
        }
    }
    SkipWhereNoneTaken();
}

// Guesses that trail the true walk one state apart, for hundreds of experiments, make the
// rounds pair their guesses, and the second guess then meets most truths: on one worker and
// on two, so that the segments, and where the pairing starts, are the same on any machine.
TEST_P(FastRunOnPath, MatchesThePlainLoopWhereGuessesTrailTheTruth) {
    const size_t allowed = AllowedProcessors().size();
    for (const size_t workers : {size_t{1}, size_t{2}}) {
        if (workers > allowed) {
            ADD_FAILURE() << "this test needs " << workers << " processors";
            continue;
        }
        for (const int states : {60})
            OnProcessors(workers, [&] {
                const std::string what = "a fair walk on " + std::to_string(states) +
                                         " states reflecting at its first, on " +
                                         std::to_string(workers) + " workers";
                const long double draws =
                    ExpectSameAsPlain(ReflectingWalk(states, 0), states, 4000, 7, what);
                if (draws >= 0) {
                    EXPECT_GT(draws, 1 << 23) << what << ": too short to pair its guesses";
                }
            });
    }
    SkipWhereNoneTaken();
}

TEST_P(FastRunOnPath, MatchesThePlainLoopWherePathsNeverMeetAndPastTheLengthCap) {
    // From state 0 the chain always moves to 1; from 1 it goes back to 0 or ends. Two
    // walks that start one step apart stay one step apart.
    const TMatrix alternating = {{0, 1, 0}, {0.5, 0, 0.5}, {0, 0, 1}};
    ExpectSameAsPlain(alternating, 3, 1000000, 7, "alternating");
    ExpectSameAsPlain(DefaultChain(), 4, 200000, 0, "default");
    // A mean of 5000 transitions: many experiments are longer than the lengths kept one by one.
    const TMatrix slow = {{0.9998, 0.0002}, {0, 1}};
    ExpectSameAsPlain(slow, 2, 300, 11, "slow");
    SkipWhereNoneTaken();
}

// A long run's totals, found again without any period counted: its experiments run from
// the same seed as runs of at most `piece` experiments, each short of a generator period.
// The running totals are kept after each count in `stops` (ascending).
struct InPieces {
    RunStatistics total;
    uint32_t seedAfter;
    std::map<uint64_t, Checkpoint> atStops;

    InPieces(const TMatrix& chain, int32_t count, int32_t piece, uint32_t seed,
             const std::set<uint64_t>& stops = {}) {
        GeneratorSeed = seed;
        auto stop = stops.begin();
        for (int32_t done = 0; done < count;) {
            while (stop != stops.end() && *stop <= static_cast<uint64_t>(done))
                ++stop;
            int32_t next = std::min(piece, count - done);
            if (stop != stops.end())
                next = static_cast<int32_t>(std::min<uint64_t>(next, *stop - done));
            RunStatistics lengths;
            RunExperiments(chain, static_cast<int32_t>(chain.size()), next, {}, &lengths);
            total.Add(lengths);
            done += next;
            atStops[static_cast<uint64_t>(done)] = total.Totals();
        }
        seedAfter = GeneratorSeed;
    }
};

// Runs `count` experiments from `seed` both at once and in pieces, and checks that they
// agree on every figure, checkpoints included, and that the checkpoints sit where they
// must: a target the run reached within its first period of draws at that very experiment,
// a later one at the first period start after the draw that reached it, with the
// experiments done there; the run's last experiment at its end.
void ExpectLongRunAsInPieces(const TMatrix& chain, int32_t count, int32_t piece, uint32_t seed,
                             const std::string& what) {
    const auto size = static_cast<int32_t>(chain.size());
    GeneratorSeed = seed;
    const long double counted = RunExperiments(chain, size, count);
    const uint32_t countedSeed = GeneratorSeed;
    GeneratorSeed = seed;
    RunStatistics fast;
    const long double noted = RunExperiments(chain, size, count, {}, &fast);
    const uint32_t notedSeed = GeneratorSeed;

    const std::vector<uint64_t> targets = CheckpointTargets(count);
    std::set<uint64_t> stops(targets.begin(), targets.end());
    for (const Checkpoint& checkpoint : fast.checkpoints) {
        stops.insert(checkpoint.experiments);
        stops.insert(checkpoint.experiments + 1);
    }
    const InPieces expected(chain, count, piece, seed, stops);
    EXPECT_EQ(counted, static_cast<long double>(expected.total.stepTotal) / count) << what;
    EXPECT_EQ(noted, counted) << what;
    EXPECT_EQ(countedSeed, expected.seedAfter) << what;
    EXPECT_EQ(notedSeed, expected.seedAfter) << what;
    RunStatistics reference = expected.total;
    reference.checkpoints = fast.checkpoints; // checked apart, below
    ExpectSameStatistics(fast, reference, what);

    auto totalsAt = [&](uint64_t experiments) { return expected.atStops.at(experiments); };
    auto checkpoint = fast.checkpoints.begin();
    for (const uint64_t target : targets) {
        while (checkpoint != fast.checkpoints.end() && checkpoint->experiments < target)
            ++checkpoint;
        ASSERT_NE(checkpoint, fast.checkpoints.end()) << what << ": target " << target;
        const uint64_t reachedAt = totalsAt(target).stepTotal;
        const uint64_t periodStart =
            (reachedAt + GeneratorPeriod - 1) / GeneratorPeriod * GeneratorPeriod;
        const uint64_t k = checkpoint->experiments;
        if (reachedAt <= GeneratorPeriod)
            EXPECT_EQ(k, target) << what;
        else if (periodStart < totalsAt(count).stepTotal)
            EXPECT_TRUE(totalsAt(k).stepTotal <= periodStart &&
                        totalsAt(k + 1).stepTotal > periodStart)
                << what << ": target " << target << " noted at " << k;
        else
            EXPECT_EQ(k, static_cast<uint64_t>(count)) << what << ": target " << target;
        EXPECT_TRUE(*checkpoint == totalsAt(k)) << what << ": at " << k;
    }
    // Nothing noted but where a target led.
    std::set<uint64_t> led;
    for (const uint64_t target : targets)
        led.insert(
            std::lower_bound(fast.checkpoints.begin(), fast.checkpoints.end(), target,
                             [](const Checkpoint& c, uint64_t t) { return c.experiments < t; })
                ->experiments);
    EXPECT_EQ(led.size(), fast.checkpoints.size()) << what;
}

// One count for every ending state in both runs, also for ending states no experiment
// reached: rows 3 and 4 of the first chain are never entered; in the second, row 1 sends the
// walk to row 3 with 1E-8, whose guesses, started there when the first round begins, end in
// row 5 where the true walk never does, and the fast run corrects them away.
TEST_P(FastRunOnPath, KeepsACountForEveryEndingStateAsThePlainLoopDoes) {
    const TMatrix unreached = {{0.5, 0.5, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    const double atRoundStart = SeedToUniform(SeedAfter(0, 65536));
    const double toRow2 = atRoundStart - 5e-9;
    const TMatrix guessed = {{0, toRow2, 1e-8, 1 - toRow2 - 1e-8, 0},
                             {0, 1, 0, 0, 0},
                             {0, 0.5, 0, 0, 0.5},
                             {0, 0, 0, 1, 0},
                             {0, 0, 0, 0, 1}};
    for (const TMatrix& chain : {unreached, guessed}) {
        const auto size = static_cast<int32_t>(chain.size());
        if (ExpectSameAsPlain(chain, size, 400000, 0,
                              "a chain of " + std::to_string(size) + " states") < 0)
            continue;
        GeneratorSeed = 0;
        RunStatistics statistics;
        RunExperiments(chain, size, 400000, {}, &statistics, Path);
        EXPECT_EQ(statistics.endingCounts.size(), 3u);
        EXPECT_EQ(statistics.endingCounts.back(), 0u);
    }
    SkipWhereNoneTaken();
}

// Rows full of thresholds, drawn from the selecting table: with one ending state (where the
// processor gathers, 32 walks a core at once, the crowded buckets settled one walk at a
// time), and the restart rows and absorbed outcomes of several, with two ending states (each
// counted by a comparison a draw) and with five (each noted with its draw).
TEST_P(FastRunOnPath, MatchesThePlainLoopOnDenseRowsWithOneOrSeveralEndingStates) {
    std::mt19937_64 random(20261216);
    TMatrix dense = RandomChain(random, 60);
    for (auto& row : dense) { // every entry positive, the last state with 0,05
        for (double& entry : row)
            entry = entry * 0.9 + 0.05 / 60;
        row.back() += 0.05;
    }
    dense.back().assign(60, 0.0);
    dense.back().back() = 1;
    for (const int middleEndings : {0, 1, 4}) {
        TMatrix chain = dense;
        for (int k = 0; k < middleEndings; ++k) {
            const size_t ending = 11 + 10 * static_cast<size_t>(k);
            chain[ending].assign(60, 0.0);
            chain[ending][ending] = 1;
        }
        const std::string what = std::to_string(middleEndings + 1) + " ending states";
        ASSERT_TRUE(TransitionTable(60, CheckChain(chain, 60)).Selecting()) << what;
        const long double draws = ExpectSameAsPlain(chain, 60, 200000, 9, what);
        if (draws >= 0) {
            EXPECT_GT(draws, 1 << 19) << what << ": short of the parallel run";
        }
    }
    SkipWhereNoneTaken();
}

// Past the first generator period, the runs of a ring of three and of five states, whose
// later periods start in another class than the first: counted or run, never settled by a
// meeting that cannot come.
TEST(FastRun, MatchesTheRunInPiecesOnRingsPastTheFirstPeriod) {
    ExpectLongRunAsInPieces(CyclicChain(3, 1), 800000000, 1 << 29, 3, "ring of three");
    ExpectLongRunAsInPieces(CyclicChain(5, 1), 450000000, 1 << 28, 4, "ring of five");
}

TEST(FastRun, CountsWholePeriodsOfTheGeneratorWithoutRunningThem) {
    // States 0 and 1 share one row, so a draw ends an experiment exactly when its seed is
    // above 3·2^30 (the draw passes 0.5 and then 0.25, both exact). Each period of 2^32
    // draws holds 2^30 - 1 such seeds, so 2^31 - 1 experiments take two whole periods and
    // then the draws up to the first such seed of the third.
    const TMatrix sameRows = {{0.5, 0.25, 0.25}, {0.5, 0.25, 0.25}, {0, 0, 1}};
    uint32_t seed = 0;
    uint64_t draws = 0;
    do {
        seed = NextSeed(seed);
        ++draws;
    } while (seed <= 3u << 30);
    GeneratorSeed = 0;
    RunStatistics lengths;
    EXPECT_EQ(RunExperiments(sameRows, 3, INT32_MAX, {}, &lengths),
              static_cast<long double>(2 * (uint64_t{1} << 32) + draws) / INT32_MAX);
    EXPECT_EQ(GeneratorSeed, seed);
    // Past the first period the totals are noted at the second period's end, after
    // 2·(2^30 - 1) experiments, and at the run's.
    ASSERT_GE(lengths.checkpoints.size(), 3u);
    EXPECT_EQ(lengths.checkpoints.rbegin()[1].experiments, uint64_t{2} * ((1u << 30) - 1));
    ExpectLongRunAsInPieces(sameRows, INT32_MAX, 1 << 29, 0, "two periods");
}

// An experiment ends in the last state or in any state whose own entry is 1: random chains
// with two to four such states, and the gambler's ruin over whole generator periods.
TEST_P(FastRunOnPath, EndsWhereThePlainLoopEndsInChainsWithSeveralEndingStates) {
    std::mt19937_64 random(20261216);
    const auto withEndings = [&](int size) {
        TMatrix chain = RandomChain(random, size);
        // One to three more ending states besides the last, never the start.
        const int extra = 1 + static_cast<int>(random() % std::min(3, size - 2));
        for (int k = 0; k < extra; ++k) {
            const int state = 1 + static_cast<int>(random() % static_cast<unsigned>(size - 2));
            std::fill(chain[state].begin(), chain[state].end(), 0.0);
            chain[state][state] = 1;
        }
        return chain;
    };
    const int parallel = CompareOnRandomChains(random, 40, 3, 10, withEndings);
    if (Refused == 0) {
        EXPECT_GE(parallel, 8);
    }
    SkipWhereNoneTaken();
}

TEST(FastRun, EndsWhereTheRunInPiecesEndsInTheGamblersRuin) {
    // Ruin from 1 of 3 at even odds: two transitions on average, so the largest count runs
    // past the generator's first period.
    ExpectLongRunAsInPieces(GamblersRuin(), INT32_MAX, 1 << 29, 0, "gambler's ruin");
}

// Experiments of a few draws, where a chunk's lengths are counted a block at a time and the
// lanes count where each ended by comparing states, with one to six ending states: state 0
// is kept with 0,5 and ends with 0,47, shared among the ending states; with 0,03 it goes on
// to state 1, kept with 0,97, so that one experiment in a few hundred is longer than 64
// draws, past the shortest counts of lengths and the lengths counted a block at a time.
TEST_P(FastRunOnPath, MatchesThePlainLoopOnShortExperimentsWithOneToSixEndingStates) {
    for (const int endings : {1, 2, 3, 4, 5, 6}) {
        const int size = 2 + endings;
        TMatrix chain(size, std::vector<double>(size, 0.0));
        chain[0][0] = 0.5;
        chain[0][1] = 0.03;
        chain[1][1] = 0.97;
        for (int ending = 0; ending < endings; ++ending) {
            const int state = 2 + ending;
            chain[0][state] = 0.47 / endings;
            chain[1][state] = 0.03 / endings;
            chain[state][state] = 1;
        }
        const std::string what = std::to_string(endings) + " ending states";
        GeneratorSeed = 3;
        RunStatistics lengths;
        RunExperimentsPlain(chain, size, 1000000, &lengths);
        ASSERT_EQ(lengths.endingCounts.size(), static_cast<size_t>(endings)) << what;
        EXPECT_GT(lengths.lengthCounts.size(), 64u) << what;
        const long double draws = ExpectSameAsPlain(chain, size, 1000000, 3, what);
        if (draws >= 0) {
            EXPECT_GT(draws, 1 << 19) << what << ": short of the parallel run";
        }
    }
    SkipWhereNoneTaken();
}

TEST(FastRun, CountsCyclesOfPeriodsWherePathsNeverMeet) {
    // States 0 and 1 alternate until an experiment ends, 8 transitions on average: the
    // largest count takes about four generator periods. Walks one step apart never meet,
    // but at the draw of 0, which keeps state 0 in place. From this seed that draw comes
    // 2^31 - 1 draws into each period, finds the walk in state 0 and shifts it by a step; the
    // second period then starts in state 1, and its walk meets the first period's only 2^31
    // draws in, far beyond where the run looks. The period-start states then go round the
    // cycle {1}, which the run counts once before it runs the last stretch.
    const TMatrix alternating = {{0, 1, 0}, {0.75, 0, 0.25}, {0, 0, 1}};
    ExpectLongRunAsInPieces(alternating, INT32_MAX, 1 << 28, SeedAfter(0, (uint64_t{1} << 31) + 1),
                            "alternating");
}

// The period a run ends in walks as an earlier one did, so the run starts it from the last
// point it kept of that walk. From seed 0 every period starts in state 0, as the first does:
// the ring of three ends halfway into its second period. The second chain mostly stays in
// state 1, where its second period starts from this seed; its walk meets the first period's
// at the first draw that ends an experiment from both states: a run ending inside that
// period, and one ending in the third, which repeats the second.
TEST(FastRun, StartsThePeriodItEndsInFromAPointOfAnEarlierOne) {
    ExpectLongRunAsInPieces(CyclicChain(3, 1), 1100000000, 1 << 29, 0, "ring of three");
    const TMatrix kept = {{0, 0.8, 0.2}, {0.1, 0.7, 0.2}, {0, 0, 1}};
    const uint32_t seed = SeedAfter(0, uint64_t{3} << 30);
    ExpectLongRunAsInPieces(kept, 1300000000, 1 << 28, seed, "second period");
    ExpectLongRunAsInPieces(kept, INT32_MAX, 1 << 28, seed, "third period");
}

TEST(FastRun, NotesCheckpointsInsideCountedRounds) {
    // Only the seed 2^32 - 1 ends an experiment, and from this seed it comes `first` draws
    // in: the first experiment takes `first` draws, every later one a whole period. The
    // largest count takes 2^31 periods, nearly all of them counted as rounds of a cycle of
    // one period, and each target is noted at the period start right after it was reached.
    const TMatrix oncePerPeriod = {{1 - 0x1p-31, 0x1p-31}, {0, 1}};
    constexpr uint64_t first = 12345;
    GeneratorSeed = SeedAfter(UINT32_MAX, GeneratorPeriod - first);
    RunStatistics lengths;
    const long double mean = RunExperiments(oncePerPeriod, 2, INT32_MAX, {}, &lengths);
    EXPECT_EQ(mean,
              static_cast<long double>(first + (INT32_MAX - 1) * GeneratorPeriod) / INT32_MAX);
    std::vector<Checkpoint> expected;
    for (const uint64_t k : CheckpointTargets(INT32_MAX))
        expected.push_back(
            {k, first + (k - 1) * GeneratorPeriod,
             first * first +
                 (k - 1) * static_cast<unsigned __int128>(GeneratorPeriod) * GeneratorPeriod});
    ASSERT_EQ(lengths.checkpoints.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(lengths.checkpoints[i] == expected[i])
            << "checkpoint " << i << " of " << expected[i].experiments << " experiments";
}

// A forced way runs where the processor has it and the chain takes it, and is refused before
// the first draw everywhere else, never drawn another way; the plain loop only from a matrix.
TEST(DrawPath, IsRefusedWhereTheProcessorOrTheChainCannotTakeIt) {
    std::mt19937_64 random(20270104);
    TMatrix dense = RandomChain(random, 60);
    for (auto& row : dense)
        for (double& entry : row)
            entry = entry * 0.9 + 0.1 / 60;
    dense.back().assign(60, 0.0);
    dense.back().back() = 1;
    const TMatrix twoEndings = GamblersRuin();
    const struct {
        const char* name;
        TMatrix chain;
    } chains[] = {{"default", DefaultChain()}, {"dense", dense}, {"ruin", twoEndings}};
    int ran = 0;
    int refused = 0;
    for (const auto& c : chains) {
        const auto size = static_cast<int32_t>(c.chain.size());
        const PreparedChain prepared(c.chain, size);
        const TransitionTable table(size, CheckChain(c.chain, size));
        for (const DrawPath path : ForcedDrawPaths) {
            const std::string what = std::string(c.name) + " by " + DrawPathName(path);
            const bool takes = ProcessorHas(path) && ChainTakes(path, table);
            GeneratorSeed = 17;
            if (takes) {
                EXPECT_NO_THROW(RunExperiments(prepared, 1000, {}, nullptr, path)) << what;
                ++ran;
            } else {
                EXPECT_THROW(RunExperiments(prepared, 1000, {}, nullptr, path), EDrawPathRefused)
                    << what;
                EXPECT_EQ(GeneratorSeed, 17u) << what;
                ++refused;
            }
        }
        GeneratorSeed = 17;
        const long double plain = RunExperimentsPlain(c.chain, size, 1000);
        GeneratorSeed = 17;
        EXPECT_EQ(RunExperiments(c.chain, size, 1000, {}, nullptr, DrawPath::PlainLoop), plain)
            << c.name;
    }
    EXPECT_GT(ran, 0);
    EXPECT_GT(refused, 0); // the plain loop from a prepared chain, at least
}

// The names MARKOV_DRAW_PATH takes, which the user's guide gives.
TEST(DrawPath, IsNamedAndFoundByItsName) {
    const std::pair<DrawPath, const char*> names[] = {
        {DrawPath::Automatic, "automatic"}, {DrawPath::PlainLoop, "plain"},
        {DrawPath::ScalarTable, "scalar"},  {DrawPath::ScalarTableBmi2, "bmi2"},
        {DrawPath::Gathers, "gathers"},     {DrawPath::Registers, "registers"}};
    for (const auto& [path, name] : names) {
        EXPECT_EQ(DrawPathName(path), name);
        EXPECT_EQ(DrawPathNamed(name), path) << name;
    }
    for (const char* name : {"", "Scalar", "avx512", "gathers ", "plain-loop"})
        EXPECT_EQ(DrawPathNamed(name), std::nullopt) << name;
}

TEST(FastRun, RefusesAChainThatNeverEndsAlongTheDrawSequence) {
    // States 0 and 1 alternate; only the seed 2^32 - 1 ends an experiment, from state 1.
    // Seeds alternate between even and odd, so from the seed 0 on the walk is always in
    // state 0 when that odd seed comes: no experiment ends, though every check of the matrix
    // passes.
    const TMatrix chain = {{0, 1, 0}, {1 - 0x1p-31, 0, 0x1p-31}, {0, 0, 1}};
    // From seed 0 every period starts in state 0. From the other seed the draw of 0 comes
    // mid-period, and every period after the first starts in state 1, whose walk does not
    // meet the first period's where the run looks: a run that once went on for ever.
    for (const uint32_t seed : {0u, SeedAfter(0, (uint64_t{1} << 31) + 1)}) {
        GeneratorSeed = seed;
        try {
            RunExperiments(chain, 3, 2);
            ADD_FAILURE() << "accepted from seed " << seed;
        } catch (const EChainError& e) {
            EXPECT_EQ(e.Fault, ChainFault::NeverEnds) << seed;
        }
        EXPECT_EQ(GeneratorSeed, seed);
    }
}

TEST(FastRun, CancellingLeavesTheGeneratorAsItWas) {
    GeneratorSeed = 99;
    int reports = 0;
    const RunProgress cancelSecond = [&](double share) {
        EXPECT_GE(share, 0.0);
        EXPECT_LT(share, 1.0);
        return ++reports < 2;
    };
    EXPECT_THROW(RunExperiments(DefaultChain(), 4, 10000000, cancelSecond), EAbort);
    EXPECT_EQ(reports, 2);
    EXPECT_EQ(GeneratorSeed, 99u);
}

// The work is the draws walked. A run of 2147483647 experiments of 32 transitions takes
// 2^31·32 = 16·2^32 − 32 draws: it walks the first period, counts the 14 after it, and walks
// the stretch of the last one past its last sixteenth, 2^28 − 32 draws.
TEST(ShareOfWork, FollowsTheDrawsWalkedNotTheExperimentsCounted) {
    constexpr uint64_t P = GeneratorPeriod;
    constexpr double stretch = P / 16 - 32;
    constexpr uint64_t leftToWalk = P / 64;
    const struct {
        const char* what;
        RunPosition position;
        double share;
    } cases[] = {
        {"within a period: the share of experiments", {1000, 1000, 10, 100, false}, 0.1},
        {"a run of exactly one period", {P / 8, P / 8, P / 256, P / 32, false}, 0.125},
        {"a quarter into the first period",
         {P / 4, P / 4, P / 128, INT32_MAX, false},
         (P / 4) / (P + stretch)},
        {"at the second period's start, before counting",
         {P, P, P / 32, INT32_MAX, false},
         P / (P + stretch)},
        {"the periods counted",
         {P + P / 32, 16 * P - 32 - leftToWalk, INT32_MAX - leftToWalk / 32, INT32_MAX, true},
         (P + P / 32) / double(P + P / 32 + leftToWalk)},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ShareOfWork(c.position), c.share, 1e-9) << c.what;
}

// The share the dialog shows moves through every tenth of the work of a run of 2147483647
// experiments, most of it the first period's draws: it never sat at a few hundredths and
// jumped to the end. Each round of the run walks as many draws, up to a few per cent of a
// period on a machine of up to 32 cores.
TEST(FastRun, ReportsProgressInEveryTenthOfARunPastThePeriod) {
    if (UsableProcessors() > 32)
        GTEST_SKIP() << "rounds of more than a tenth of the work";
    std::vector<double> shares;
    const RunProgress record = [&shares](double share) {
        shares.push_back(share);
        return true;
    };
    GeneratorSeed = 0;
    RunExperiments(DefaultChain(), 4, INT32_MAX, record);
    ASSERT_FALSE(shares.empty());
    std::set<int> tenths;
    for (size_t k = 0; k < shares.size(); ++k) {
        EXPECT_GE(shares[k], k > 0 ? shares[k - 1] : 0.0) << k;
        EXPECT_LT(shares[k], 1.0) << k;
        tenths.insert(static_cast<int>(shares[k] * 10));
    }
    EXPECT_EQ(tenths.size(), 10u);
}

TEST(SeedAfter, JumpsAsManyDrawsAsItIsTold) {
    uint32_t seed = 12345;
    for (uint64_t draws = 0; draws < 3000; ++draws) {
        ASSERT_EQ(SeedAfter(12345, draws), seed) << draws;
        seed = NextSeed(seed);
    }
    EXPECT_EQ(SeedAfter(777, uint64_t{1} << 32), 777u); // one whole period
    EXPECT_EQ(SeedAfter(777, (uint64_t{5} << 32) + 3), SeedAfter(777, 3));
}

} // namespace
