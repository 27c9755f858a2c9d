#pragma once

#include "Random.h"

#include <cstdint>

// The seed after `draws` draws from `seed`, in O(log draws) steps: k draws of x → a·x + 1
// compose to x → a^k·x + (a^(k-1) + … + a + 1), built by squaring (Brown, "Random Number
// Generation with Arbitrary Strides", 1994). Exact modulo 2^32, so draws may exceed the
// period.
constexpr uint32_t SeedAfter(uint32_t seed, uint64_t draws) {
    uint32_t multiplier = 1, increment = 0;                           // the composed map so far
    uint32_t stepMultiplier = GeneratorMultiplier, stepIncrement = 1; // the map for 2^i draws
    for (; draws > 0; draws >>= 1) {
        if (draws & 1) {
            multiplier *= stepMultiplier;
            increment = increment * stepMultiplier + stepIncrement;
        }
        stepIncrement = stepIncrement * stepMultiplier + stepIncrement;
        stepMultiplier *= stepMultiplier;
    }
    return multiplier * seed + increment;
}
