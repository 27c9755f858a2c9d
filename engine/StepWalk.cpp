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
    if (ended_)
        return WalkStep();
    seed_ = NextSeed(seed_);
    const auto state = static_cast<size_t>(state_);
    WalkStep step = StepFromDraw(matrix_[state], plan_.lastPositive[state], SeedToUniform(seed_));
    step.from = state_;
    step.seed = seed_;
    Enter(step.to);
    return step;
}

// The run's own row walk (ChooseState), its remainders kept for the telling; ToEnd, which
// keeps none, calls ChooseState itself.
WalkStep StepFromDraw(const std::vector<double>& row, int lastPositive, double draw) {
    WalkStep step;
    step.draw = draw;
    double r = draw;
    int j = 0;
    while (j < lastPositive && r > row[static_cast<size_t>(j)]) {
        r = static_cast<double>(static_cast<long double>(r) -
                                static_cast<long double>(row[static_cast<size_t>(j)]));
        step.remainders.push_back(r);
        ++j;
    }
    step.pastRowEnd = r > row[static_cast<size_t>(j)];
    step.to = j;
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
        long double before = Written(step.draw, decimals);
        // Among the row's thresholds 0 and 1 are too: a draw in (0; 1) is written neither.
        bool readsTrue = step.draw == 0 || (before > 0 && before < 1);
        for (size_t i = 0; i < step.remainders.size() && readsTrue; ++i) {
            readsTrue = before > WrittenEntry(row[i]) && Written(step.remainders[i], decimals) > 0;
            before = Written(step.remainders[i], decimals);
        }
        if (readsTrue) {
            // «ниже нуля» must read true, or «ноль» where the remainder is the entry itself, or
            // past the row's end «всё ещё выше нуля».
            const double last = step.remainders.empty() ? step.draw : step.remainders.back();
            const long double entry = WrittenEntry(row[static_cast<size_t>(step.to)]);
            readsTrue = step.pastRowEnd
                            ? before > entry
                            : before < entry ||
                                  (before == entry && last == row[static_cast<size_t>(step.to)]);
        }
        if (readsTrue)
            return decimals;
    }
    return Most;
}
