#include "StepWalk.h"

#include "Random.h"
#include "StateChoice.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

StepWalk::StepWalk(const TMatrix& matrix, const ChainPlan& plan, uint32_t seed)
    : matrix_(matrix), plan_(plan), seed_(seed) {
    recent_.push_back(0);
}

void StepWalk::Enter(int state) {
    state_ = state;
    ++steps_;
    recent_.push_back(state);
    if (recent_.size() > MostRecentStates)
        recent_.pop_front();
    // Every experiment leaves its first state once, even where that state ends experiments.
    ended_ = plan_.ending[static_cast<size_t>(state)];
}

WalkStep StepWalk::Step() {
    WalkStep step;
    if (ended_)
        return step;
    step.from = state_;
    seed_ = NextSeed(seed_);
    step.seed = seed_;
    step.draw = SeedToUniform(seed_);
    // The run's own row walk (ChooseState), its remainders kept for the telling; ToEnd, which
    // keeps none, calls ChooseState itself.
    const std::vector<double>& row = matrix_[static_cast<size_t>(state_)];
    const int lastPositive = plan_.lastPositive[static_cast<size_t>(state_)];
    double r = step.draw;
    int j = 0;
    while (j < lastPositive && r > row[static_cast<size_t>(j)]) {
        r = static_cast<double>(static_cast<long double>(r) -
                                static_cast<long double>(row[static_cast<size_t>(j)]));
        step.remainders.push_back(r);
        ++j;
    }
    step.pastRowEnd = r > row[static_cast<size_t>(j)];
    step.to = j;
    Enter(j);
    return step;
}

void StepWalk::ToEnd() {
    while (!WalkOn(UINT64_MAX)) {
    }
}

bool StepWalk::WalkOn(uint64_t mostTransitions) {
    for (; !ended_ && mostTransitions > 0; --mostTransitions) {
        seed_ = NextSeed(seed_);
        const size_t state = static_cast<size_t>(state_);
        Enter(ChooseState(matrix_[state].data(), plan_.lastPositive[state], SeedToUniform(seed_)));
    }
    return ended_;
}

namespace {

// A value as written with so many decimals, read back.
long double Written(long double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*Lf", decimals, value);
    return std::strtold(text, nullptr);
}

// An entry as the window writes it: 15 significant digits.
long double WrittenEntry(double entry) {
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", entry);
    return std::strtold(text, nullptr);
}

} // namespace

int DrawDecimals(const WalkStep& step, const std::vector<double>& row) {
    constexpr int Fewest = 4;
    constexpr int Most = 17;
    for (int decimals = Fewest; decimals < Most; ++decimals) {
        bool readsTrue = true;
        long double before = Written(step.draw, decimals);
        for (size_t i = 0; i < step.remainders.size() && readsTrue; ++i) {
            readsTrue = before > WrittenEntry(row[i]) && Written(step.remainders[i], decimals) > 0;
            before = Written(step.remainders[i], decimals);
        }
        if (readsTrue && !step.pastRowEnd) {
            // «ниже нуля» must read true, or «ноль» where the remainder is the entry itself.
            const double last = step.remainders.empty() ? step.draw : step.remainders.back();
            const long double entry = WrittenEntry(row[static_cast<size_t>(step.to)]);
            readsTrue =
                before < entry || (before == entry && last == row[static_cast<size_t>(step.to)]);
        }
        if (readsTrue)
            return decimals;
    }
    return Most;
}
