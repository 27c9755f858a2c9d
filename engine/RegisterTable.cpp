#include "RegisterTable.h"

#include "Endings.h"
#include "Random.h"
#include "StateChoice.h"

#include <algorithm>
#include <vector>

std::optional<RegisterTable> RegisterTable::For(int32_t matrixSize, const ChainPlan& plan) {
    const auto endings = static_cast<int>(EndingCount(plan.ending));
    // As the TransitionTable keys them: a restart state for each ending state after the
    // chain's own, where there are several. With one ending state a walk stands only in a
    // state whose row the run reads (a draw chooses a positive entry of a read row, or column
    // 0, and an absorption puts it back in state 0), so the states past the last such row need
    // no place here: states no walk reaches cost nothing.
    int keyed = matrixSize + (endings > 1 ? endings : 0);
    if (endings <= 1) {
        keyed = 1;
        for (int state = 0; state < matrixSize; ++state)
            if (!plan.thresholds[static_cast<size_t>(state)].empty())
                keyed = state + 1;
    }
    if (matrixSize < 1 || keyed > MostStates || endings > MostEndings)
        return std::nullopt;
    const std::vector<int> places = EndingPlaces(plan.ending);
    const auto outcomeOf = [&](int choice) {
        if (!plan.ending[choice])
            return static_cast<uint32_t>(choice);
        return Absorbed | static_cast<uint32_t>(endings > 1 ? matrixSize + places[choice] : 0);
    };
    // Each row's seeds where its choice changes, and its outcome from each on.
    std::vector<std::vector<uint32_t>> changes(static_cast<size_t>(keyed));
    std::vector<std::vector<uint32_t>> outcomes(static_cast<size_t>(keyed));
    size_t most = 0;
    for (int state = 0; state < keyed; ++state) {
        // A restart state draws as state 0 does.
        const std::vector<uint64_t>& thresholds = plan.thresholds[state < matrixSize ? state : 0];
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
    size_t outcomeCount = 0;
    for (const std::vector<uint32_t>& row : outcomes)
        outcomeCount += row.size();
    if (most > MostThresholds || outcomeCount > MostOutcomes)
        return std::nullopt;
    RegisterTable table{};
    table.thresholdCount = static_cast<int>(most);
    table.states = keyed;
    table.endings = endings;
    table.firstRestart = endings > 1 ? matrixSize : 0;
    table.strided = static_cast<size_t>(keyed) * (most + 1) <= MostOutcomes;
    table.outcomeStep = table.strided ? static_cast<uint32_t>(keyed) : 1;
    uint32_t first = 0;
    for (int state = 0; state < keyed; ++state) {
        for (size_t k = 0; k < most; ++k)
            table.belowThresholds[k][state] =
                k < changes[state].size() ? changes[state][k] - 1 : NoThreshold;
        const std::vector<uint32_t>& own = outcomes[state];
        // Strided, a row of fewer outcomes keeps its last for the counts it never reaches.
        const size_t count = table.strided ? most + 1 : own.size();
        table.firstOutcomes[state] = table.strided ? static_cast<uint32_t>(state) : first;
        for (size_t k = 0; k < count; ++k)
            table.outcomes[table.firstOutcomes[state] + k * table.outcomeStep] =
                own[std::min(k, own.size() - 1)];
        first += static_cast<uint32_t>(count);
    }
    return table;
}
