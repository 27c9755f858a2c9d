/*
 * Holds the generator's one shared state, which NextUniform advances.
 */
#include "Random.h"

uint32_t GeneratorSeed = 0;
