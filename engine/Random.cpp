#include "Random.h"

uint32_t GeneratorSeed = 0;

double NextUniform() {
    GeneratorSeed = NextSeed(GeneratorSeed);
    return SeedToUniform(GeneratorSeed);
}
