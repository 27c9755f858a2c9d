#include "StepWalk.h"
#include "DefaultChain.h"
#include "Endings.h"
#include "Experiments.h"
#include "Random.h"
#include "StateChoice.h"
#include "TextbookChains.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct NamedChain {
    const char* name;
    TMatrix matrix;
};

// Textbook chains of up to 12 states, several ending states among them, and a first state
// that ends experiments itself.
std::vector<NamedChain> Chains() {
    return {
        {"default", DefaultChain()},
        {"a state kept with 0,5", Coin()},
        {"a state kept with 0,999", {{0.999, 0.001}, {0, 1}}},
        {"gambler's ruin", GamblersRuin()},
        {"drunkard's walk", DrunkardsWalk()},
        {"ring of three", CyclicChain(3, 1)},
        {"fair walk on 12 states", FairWalk(12)},
        {"tennis from deuce",
         {{0, 0.6, 0.4, 0, 0},
          {0.4, 0, 0, 0.6, 0},
          {0.6, 0, 0, 0, 0.4},
          {0, 0, 0, 1, 0},
          {0, 0, 0, 0, 1}}},
        {"a first state that ends", {{1, 0}, {0, 1}}},
        {"one state", {{1}}},
    };
}

// Generator states a walk may start from: the program's start, and places further along.
const uint32_t Seeds[] = {0, 1, 0x9E3779B9u, 0xFFFFFFFFu};

// Which ending state a plain run of one experiment ended in: its place among the counts.
size_t EndingPlace(const RunStatistics& statistics) {
    for (size_t place = 0; place < statistics.endingCounts.size(); ++place)
        if (statistics.endingCounts[place] == 1)
            return place;
    return statistics.endingCounts.size();
}

} // namespace

// The walk is the run's next experiment, transition by transition: each state the run's own
// choice from the draw, each remainder the one the choice left, and the whole as long, ending
// where and leaving the generator where the plain loop's one experiment does. Showing it
// draws nothing.
TEST(StepWalk, IsThePlainLoopsNextExperiment) {
    for (const NamedChain& chain : Chains()) {
        const auto size = static_cast<int32_t>(chain.matrix.size());
        const ChainPlan plan = CheckChain(chain.matrix, size);
        for (const uint32_t seed : Seeds) {
            SCOPED_TRACE(std::string(chain.name) + " from " + std::to_string(seed));
            GeneratorSeed = seed;
            StepWalk walk(chain.matrix, plan, seed);
            int state = 0;
            uint32_t drawn = seed;
            while (!walk.Ended()) {
                const WalkStep step = walk.Step();
                drawn = NextSeed(drawn);
                ASSERT_EQ(step.from, state);
                ASSERT_EQ(step.seed, drawn);
                const std::vector<double>& row = chain.matrix[static_cast<size_t>(state)];
                ASSERT_EQ(step.to,
                          ChooseState(row.data(), plan.lastPositive[static_cast<size_t>(state)],
                                      step.draw));
                // Every entry before the one chosen was passed, and left its remainder.
                ASSERT_EQ(step.remainders.size(), static_cast<size_t>(step.to));
                double r = step.draw;
                for (size_t i = 0; i < step.remainders.size(); ++i) {
                    ASSERT_GT(r, row[i]);
                    r = static_cast<double>(static_cast<long double>(r) - row[i]);
                    ASSERT_EQ(step.remainders[i], r);
                }
                ASSERT_TRUE(step.pastRowEnd || r <= row[static_cast<size_t>(step.to)]);
                state = step.to;
            }
            EXPECT_EQ(GeneratorSeed, seed);

            RunStatistics plain;
            const long double length = RunExperimentsPlain(chain.matrix, size, 1, &plain);
            EXPECT_EQ(length, static_cast<long double>(walk.Steps()));
            EXPECT_EQ(GeneratorSeed, walk.Seed());
            EXPECT_EQ(EndingPlace(plain), static_cast<size_t>(EndingPlaces(plan.ending)[state]));

            // The window's run: one experiment is as long, and a hundred begin with it.
            GeneratorSeed = seed;
            EXPECT_EQ(RunExperiments(chain.matrix, size, 1), length);
            GeneratorSeed = seed;
            RunStatistics hundred;
            RunExperiments(chain.matrix, size, 100, {}, &hundred);
            ASSERT_FALSE(hundred.checkpoints.empty());
            EXPECT_EQ(hundred.checkpoints.front().experiments, 1u);
            EXPECT_EQ(hundred.checkpoints.front().stepTotal, walk.Steps());
        }
    }
}

// «До конца» walks to the same end as step after step, and the path keeps its last states.
TEST(StepWalk, ToTheEndAtOnceIsToTheEndStepByStep) {
    const TMatrix coin = {{0.999, 0.001}, {0, 1}}; // a thousand transitions on average
    const ChainPlan plan = CheckChain(coin, 2);
    StepWalk stepped(coin, plan, 0);
    while (!stepped.Ended())
        stepped.Step();
    StepWalk atOnce(coin, plan, 0);
    atOnce.ToEnd();
    EXPECT_EQ(atOnce.Steps(), stepped.Steps());
    EXPECT_EQ(atOnce.State(), stepped.State());
    EXPECT_EQ(atOnce.Seed(), stepped.Seed());
    EXPECT_EQ(atOnce.RecentStates(), stepped.RecentStates());
    ASSERT_GT(stepped.Steps(), StepWalk::MostRecentStates);
    EXPECT_EQ(stepped.RecentStates().size(), StepWalk::MostRecentStates);
    EXPECT_EQ(stepped.RecentStates().back(), 1);
    // An ended walk draws no more.
    EXPECT_EQ(stepped.Step().seed, 0u);
    EXPECT_EQ(stepped.Seed(), atOnce.Seed());

    StepWalk fresh(coin, plan, 0);
    EXPECT_EQ(fresh.RecentStates(), std::deque<int>{0});
    EXPECT_EQ(fresh.Steps(), 0u);

    // In slices, as the window walks a long one, to the very same end.
    StepWalk sliced(coin, plan, 0);
    uint64_t slices = 0;
    while (!sliced.WalkOn(7))
        ++slices;
    EXPECT_EQ(slices, (stepped.Steps() - 1) / 7);
    EXPECT_EQ(sliced.Steps(), stepped.Steps());
    EXPECT_EQ(sliced.Seed(), stepped.Seed());
    EXPECT_EQ(sliced.RecentStates(), stepped.RecentStates());
    EXPECT_TRUE(sliced.WalkOn(7)); // ended, it stays so and draws nothing
    EXPECT_EQ(sliced.Seed(), stepped.Seed());
}

// Enough decimals that the subtraction shown reads true, and no more than that needs: at
// least four; more where the draw or a remainder lies closer than that to an entry it is
// compared with, or to 0 or 1, between which every draw lies.
TEST(StepWalk, DrawsAreWrittenWithTheDecimalsTheirComparisonNeeds) {
    const double seedStep = 0x1p-32; // the generator's resolution: one seed apart
    const struct {
        const char* what;
        std::vector<double> row;
        double draw;
        int decimals;
    } cases[] = {
        {"four by default: 0,6831 − 0,5 → 0,1831, below 0,2", {0.5, 0.2, 0.3}, 0.68310546875, 4},
        {"0,50001 is not 0,5000", {0.5, 0.5}, 0.50001, 5},
        {"a remainder of 1E-10 is above zero", {0.2, 0.8}, 0.2000000001, 10},
        {"within the first entry", {0.5, 0.5}, 0.25, 4},
        {"0,49999 would read 0,5000, not below 0,5", {0.5, 0.5}, 0.49999, 5},
        {"the draw on the entry itself reads it: «ноль»", {0.5, 0.5}, 0.5, 4},
        {"a seed past the entry: 0,5000000002", {0.5, 0.5}, 0.5 + seedStep, 10},
        {"a seed short of the entry: 0,4999999998", {0.5, 0.5}, 0.5 - seedStep, 10},
        {"a seed past a sum of sixths",
         {0.166666666667, 0.166666666667, 0.666666666666},
         0.333333333334 + seedStep,
         10},
        {"the draw 0 is 0,0000", {0.5, 0.5}, 0, 4},
        {"the first draw is not 0,0000 in a row it falls deep within",
         {0.5, 0.2, 0.3},
         seedStep,
         10},
        {"the first draw is 0,0000000002 where it passes an entry too",
         {1e-10, 0.5, 0.5 - 1e-10},
         seedStep,
         10},
        {"the last draw is not 1,0000", {0.5, 0.5}, 1 - seedStep, 10},
        {"a draw of 0,99999 is not 1,0000 where the row sums past 1", {0.5, 0.5000001}, 0.99999, 5},
        {"past the row's end «всё ещё выше нуля» reads true: 0,49901 above 0,499",
         {0.5, 0.499},
         0.99901,
         5},
        {"past the row's end the remainder reads above its entry: 0,4999999998",
         {0.5, 0.4999999997},
         1 - seedStep,
         10},
    };
    for (const auto& c : cases) {
        const WalkStep step = StepFromDraw(c.row, LastPositiveColumn(c.row), c.draw);
        EXPECT_EQ(DrawDecimals(step, c.row), c.decimals) << c.what;
    }
    EXPECT_TRUE(StepFromDraw({0.5, 0.4999999997}, 1, 1 - seedStep).pastRowEnd);
}
