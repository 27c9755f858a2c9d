#pragma once

#include "Chain.h"

// The chain the window starts with. Its exact mean is 39 transitions.
inline TMatrix DefaultChain() {
    return {
        {0.5, 0.2, 0.3, 0},
        {0.5, 0, 0.3, 0.2},
        {1, 0, 0, 0},
        {1, 0, 0, 0},
    };
}
