/*
 * Tries 1, 2, 5, then 10 times the power of ten at or below span / most.
 */
#include "RoundStep.h"

#include <algorithm>
#include <cmath>

long double RoundStep(long double span, long double most) {
    // Keeps log10 finite for a zero span.
    const long double rough = std::max(span / most, 1e-300L);
    const long double power = std::pow(10.0L, std::floor(std::log10(rough)));
    for (const long double factor : {1.0L, 2.0L, 5.0L})
        if (factor * power >= rough * (1 - 1e-12L))
            return factor * power;
    return 10 * power;
}
