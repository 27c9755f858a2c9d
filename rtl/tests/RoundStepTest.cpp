/*
 * Checks that RoundStep picks the smallest round step that covers a span in at most the given
 * number of steps.
 */
#include "RoundStep.h"

#include <gtest/gtest.h>

namespace {

TEST(RoundStep, IsOneTwoOrFiveTimesAPowerOfTen) {
    // 176 / 5 = 35.2, so the step is 50.
    const struct {
        long double span, most, step;
    } cases[] = {{176, 5, 50},    {0.37L, 5, 0.1L},  {60, 60, 1}, {61, 60, 2},
                 {4096, 60, 100}, {0.06L, 6, 0.01L}, {7, 6, 2}};
    for (const auto& c : cases)
        EXPECT_NEAR(static_cast<double>(RoundStep(c.span, c.most)), static_cast<double>(c.step),
                    1e-12)
            << static_cast<double>(c.span);
}

} // namespace
