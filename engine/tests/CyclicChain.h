#pragma once

#include "Chain.h"

// States 0 … classes·width − 1 in `classes` classes visited in turn, each state moving to
// every state of the next class alike; from the last class back to the first or, with 0,5,
// to the end: 2·classes transitions on average.
inline TMatrix CyclicChain(int classes, int width) {
    const int size = classes * width + 1;
    TMatrix chain(size, std::vector<double>(size, 0.0));
    for (int state = 0; state < size - 1; ++state) {
        const int nextClass = (state / width + 1) % classes;
        const double share = nextClass == 0 ? 0.5 / width : 1.0 / width;
        for (int k = 0; k < width; ++k)
            chain[state][nextClass * width + k] = share;
        if (nextClass == 0)
            chain[state][size - 1] = 0.5;
    }
    chain[size - 1][size - 1] = 1;
    return chain;
}
