#include "RegisterTable.h"

#include "Endings.h"
#include "Random.h"
#include "StateChoice.h"

#include <algorithm>
#include <vector>

std::optional<RegisterTable> RegisterTable::For(int32_t matrixSize, const ChainPlan& plan) {
    if (matrixSize < 1 || matrixSize > MostStates || EndingCount(plan.ending) != 1)
        return std::nullopt;
    const auto outcomeOf = [&plan](int choice) {
        return plan.ending[choice] ? Absorbed : static_cast<uint32_t>(choice);
    };
    // Each row's seeds where its choice changes, and its outcome from each on.
    std::vector<std::vector<uint32_t>> changes(static_cast<size_t>(matrixSize));
    std::vector<std::vector<uint32_t>> outcomes(static_cast<size_t>(matrixSize));
    size_t most = 0;
    for (int state = 0; state < matrixSize; ++state) {
        const std::vector<uint64_t>& thresholds = plan.thresholds[state];
        if (thresholds.empty()) {
            outcomes[state] = {static_cast<uint32_t>(state)}; // never left from
            continue;
        }
        outcomes[state] = {outcomeOf(ChoiceForSeed(thresholds, 0))};
        for (const uint64_t threshold : thresholds)
            if (threshold > 0 && threshold < GeneratorPeriod &&
                ChoiceForSeed(thresholds, threshold) != ChoiceForSeed(thresholds, threshold - 1) &&
                (changes[state].empty() || changes[state].back() != threshold)) {
                changes[state].push_back(static_cast<uint32_t>(threshold));
                outcomes[state].push_back(outcomeOf(ChoiceForSeed(thresholds, threshold)));
            }
        most = std::max(most, changes[state].size());
    }
    if (most > MostThresholds || static_cast<size_t>(matrixSize) * (most + 1) > MostOutcomes)
        return std::nullopt;
    RegisterTable table{};
    table.thresholdCount = static_cast<int>(most);
    table.states = matrixSize;
    for (int state = 0; state < matrixSize; ++state)
        for (size_t count = 0; count <= most; ++count) {
            const size_t own = std::min(count, changes[state].size());
            if (count < most)
                table.thresholds[count][state] =
                    count < changes[state].size() ? changes[state][count] : 0xFFFFFFFF;
            table.outcomes[count * static_cast<size_t>(matrixSize) + static_cast<size_t>(state)] =
                outcomes[state][own];
        }
    return table;
}
