/*
 * Spreads probability through the chain one transition at a time. Each running state's chance is
 * split over its positive entries, and what reaches an ending state is added to ended and moves no
 * further. At repeats this step until it reaches k, first restoring a kept copy when k lies
 * behind.
 */
#include "ChancesAfterSteps.h"

#include "Endings.h"

#include <algorithm>

long double StepChances::Running() const {
    long double total = 0;
    for (const long double chance : running)
        total += chance;
    return total;
}

ChancesAfterSteps::ChancesAfterSteps(const TMatrix& matrix, int32_t matrixSize)
    : ending_(EndingStates(matrix, matrixSize)) {
    const auto size = static_cast<size_t>(matrixSize);
    entries_.resize(size);
    for (size_t state = 0; state < size; ++state)
        for (size_t column = 0; column < size; ++column)
            if (matrix[state][column] > 0)
                entries_[state].push_back({static_cast<int>(column), matrix[state][column]});
    current_.running.assign(size, 0);
    current_.ended.assign(size, 0);
    current_.running[0] = 1;
    kept_.push_back(current_);
}

void ChancesAfterSteps::StepForward() {
    std::vector<long double> next(current_.running.size(), 0);
    for (size_t state = 0; state < next.size(); ++state) {
        const long double here = current_.running[state];
        if (here == 0)
            continue;
        for (const auto& [column, entry] : entries_[state]) {
            const auto to = static_cast<size_t>(column);
            (ending_[to] ? current_.ended[to] : next[to]) += here * entry;
        }
    }
    current_.running = std::move(next);
    ++currentK_;
    // Steps replayed after going back pass multiples of KeptEvery again; the size test keeps them
    // from being stored twice.
    if (currentK_ % KeptEvery == 0 && currentK_ / KeptEvery == kept_.size())
        kept_.push_back(current_);
}

const StepChances& ChancesAfterSteps::At(uint64_t k) {
    if (k < currentK_) {
        // Going from k = 200 back to 130 restores the copy kept at 128 and takes two steps.
        const uint64_t from = std::min<uint64_t>(k / KeptEvery, kept_.size() - 1);
        current_ = kept_[from];
        currentK_ = from * KeptEvery;
    }
    while (currentK_ < k)
        StepForward();
    // This refers to current_, so the next call may overwrite what the caller holds.
    return current_;
}
