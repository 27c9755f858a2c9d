#pragma once

#include "Exceptions.h"

// A matrix the experiments cannot run on. Raised before the first draw, so a refused run
// leaves the random source as it was.
class EChainError : public Exception {
public:
    using Exception::Exception;
};
