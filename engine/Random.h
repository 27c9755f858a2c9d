#pragma once

#include <cstdint>

// The program's one source of randomness: a 32-bit linear congruential generator,
//   seed ← seed × 134775813 + 1 (mod 2^32),   draw = seed × 2^-32.
// Its whole state is GeneratorSeed, 0 at start and advanced by draws. The window never sets or
// reseeds it, so the same inputs give the same results after every start; the batch mode sets
// it before its runs to the state its --seed names, 0 by default, which is where the window's
// first run starts too; any other value starts where a later press of the window started. A
// run reads it and sets it from the thread that called it (the window's, or the batch mode's
// only one); the fast run's threads take the seed by value and never touch it.
extern uint32_t GeneratorSeed;

constexpr uint32_t GeneratorMultiplier = 134775813; // 0x08088405
// Draws before the seeds come round again: every 32-bit value once.
constexpr uint64_t GeneratorPeriod = uint64_t{1} << 32;

constexpr uint32_t NextSeed(uint32_t seed) {
    return seed * GeneratorMultiplier + 1u;
}

// Exact: every seed value is a multiple of 2^-32 below 1.
constexpr double SeedToUniform(uint32_t seed) {
    return seed * 0x1p-32;
}

// Advances GeneratorSeed and returns its new value as a double in [0, 1): the draw every
// transition of the plain loop takes. Inline, so that the loop keeps the seed in a register.
inline double NextUniform() {
    GeneratorSeed = NextSeed(GeneratorSeed);
    return SeedToUniform(GeneratorSeed);
}
