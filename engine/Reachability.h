#pragma once

#include <vector>

// The states a walk from state 0 can reach along the given edges: successors(state) lists
// where one step from `state` may lead. An ending state ends a walk, so it is never left,
// except state 0, where every walk starts.
template <typename Successors>
std::vector<bool> ReachableFromStart(const std::vector<bool>& ending, Successors successors) {
    const int size = static_cast<int>(ending.size());
    std::vector<bool> reached(size, false);
    if (size <= 0)
        return reached;
    std::vector<int> pending{0};
    reached[0] = true;
    while (!pending.empty()) {
        const int state = pending.back();
        pending.pop_back();
        if (ending[state] && state != 0)
            continue;
        for (int next : successors(state)) {
            if (!reached[next]) {
                reached[next] = true;
                pending.push_back(next);
            }
        }
    }
    return reached;
}
