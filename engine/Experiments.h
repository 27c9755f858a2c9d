#pragma once

#include "Chain.h"

#include <cstdint>

// Runs experimentCount experiments on the chain, each from state 0 until it enters the last
// state, and returns the mean number of transitions per experiment, in extended precision.
// Every transition costs one draw of NextUniform, so GeneratorSeed carries on from run to run.
//
//   - experimentCount 0: EInvalidOp "Invalid floating point operation", no draw;
//   - experimentCount below 0: no experiment, no draw, the mean 0 / count = -0;
//   - a matrix CheckChain refuses: its EChainError, no draw.
long double RunExperiments(const TMatrix& matrix, int32_t matrixSize, int32_t experimentCount);
