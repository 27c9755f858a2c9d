#pragma once

#include "ChainError.h"

#include <string>

// What the error box says when the experiments cannot run on a chain: grid rows and
// columns counted from 1, a sum with the separator in use.
std::string ChainRefusalText(const EChainError& refusal);
