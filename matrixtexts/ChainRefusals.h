#pragma once

#include "ChainError.h"
#include "Resolution.h"

#include <string>

// What the error box says when the experiments cannot run on a chain: grid rows and
// columns counted from 1, a sum with the separator in use.
std::string ChainRefusalText(const EChainError& refusal);

// What the window and the batch mode say of an entry the generator draws far from its value.
std::string CoarseEntryText(const CoarseEntry& entry);

// Runs `run`, giving an EChainError it raises its message in the user's terms: the engine
// states the facts only.
template <typename Run> auto WordingChainRefusals(Run run) {
    try {
        return run();
    } catch (EChainError& refusal) {
        refusal.Message = ChainRefusalText(refusal);
        throw;
    }
}
