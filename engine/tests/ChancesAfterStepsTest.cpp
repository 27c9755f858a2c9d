#include "ChancesAfterSteps.h"
#include "DefaultChain.h"
#include "ExactLaw.h"
#include "TextbookChains.h"

#include <gtest/gtest.h>

#include <cmath>

// The default chain after one and two transitions, by hand: from state 1 to 1, 2, 3 with
// 0,5, 0,2, 0,3; then 1 ← 1 (0,25) + 2 (0,1) + 3 (0,3) and the end, 4, ← 2 (0,04).
TEST(ChancesAfterSteps, AreTheChainsOwnStepsByHand) {
    const TMatrix chain = DefaultChain();
    ChancesAfterSteps chances(chain, 4);
    const StepChances& start = chances.At(0);
    EXPECT_EQ(start.running, (std::vector<long double>{1, 0, 0, 0}));
    const StepChances one = chances.At(1);
    const long double tolerance = 1e-18L;
    EXPECT_NEAR(one.running[0], 0.5L, tolerance);
    EXPECT_NEAR(one.running[1], 0.2L, tolerance);
    EXPECT_NEAR(one.running[2], 0.3L, tolerance);
    EXPECT_EQ(one.ended[3], 0);
    const StepChances& two = chances.At(2);
    EXPECT_NEAR(two.running[0], 0.25L + 0.1L + 0.3L, 1e-15L);
    EXPECT_NEAR(two.running[1], 0.1L, 1e-15L);
    EXPECT_NEAR(two.running[2], 0.15L + 0.06L, 1e-15L);
    EXPECT_NEAR(two.ended[3], 0.04L, 1e-15L);
}

// Summed over k, the chance of still running is the exact mean (E T = Σ P(T > k)); what has
// ended settles on the exact chances of each ending; every step keeps the whole of the
// chance; and P(T > k) is the exact law's. On chains with one and with two ending states,
// and a first state that ends.
TEST(ChancesAfterSteps, AddUpToTheExactLaw) {
    const struct {
        const char* what;
        TMatrix matrix;
    } chains[] = {
        {"default", DefaultChain()},
        {"gambler's ruin", GamblersRuin()},
        {"drunkard's walk", DrunkardsWalk()},
        {"ring of three", CyclicChain(3, 1)},
        {"a first state that ends", {{1, 0}, {0, 1}}},
    };
    for (const auto& chain : chains) {
        SCOPED_TRACE(chain.what);
        const auto size = static_cast<int32_t>(chain.matrix.size());
        const std::optional<ExactSteps> exact = ExactStepLaw(chain.matrix, size);
        ASSERT_TRUE(exact);
        const LengthLaw law = ExactLengthLaw(chain.matrix, size, 0.999L, 1000000);
        ChancesAfterSteps chances(chain.matrix, size);
        long double meanSoFar = 0;
        uint64_t k = 0;
        for (; k < 20000; ++k) {
            const StepChances& after = chances.At(k);
            long double ended = 0;
            for (const long double chance : after.ended)
                ended += chance;
            ASSERT_NEAR(after.Running() + ended, 1.0L, 1e-15L) << k;
            if (k < 200) {
                ASSERT_NEAR(after.Running(), law.Survival(k), 1e-15L) << k;
            }
            meanSoFar += after.Running();
            if (after.Running() < 1e-19L)
                break;
        }
        EXPECT_NEAR(meanSoFar, exact->mean, 1e-12L * exact->mean);
        const StepChances& last = chances.At(k);
        for (const auto& [state, chance] : exact->endings)
            EXPECT_NEAR(last.ended[static_cast<size_t>(state)], chance, 1e-15L) << state;
    }
}

// A slider moved back and forth reads the same chances as one moved forward only.
TEST(ChancesAfterSteps, AreTheSameWhicheverWayTheSliderMoves) {
    const TMatrix walk = FairWalk(12);
    ChancesAfterSteps forward(walk, 12);
    ChancesAfterSteps about(walk, 12);
    for (const uint64_t k : {300u, 5u, 129u, 128u, 127u, 64u, 0u, 1000u, 999u}) {
        const StepChances expected = forward.At(k);
        const StepChances& got = about.At(k);
        EXPECT_EQ(got.running, expected.running) << k;
        EXPECT_EQ(got.ended, expected.ended) << k;
        forward = ChancesAfterSteps(walk, 12); // forward from 0 each time
    }
}
