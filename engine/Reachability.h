#pragma once

#include <vector>

// The states a walk from state 0 can reach along the given edges: successors(state) lists
// where one step from `state` may lead. The last state ends a walk, so it is never left.
template <typename Successors>
std::vector<bool> ReachableFromStart(int size, Successors successors) {
    std::vector<bool> reached(size, false);
    if (size <= 0)
        return reached;
    std::vector<int> pending{0};
    reached[0] = true;
    while (!pending.empty()) {
        const int state = pending.back();
        pending.pop_back();
        if (state == size - 1)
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
