// Tests' means of running work confined to some of the processors this process may use.
#pragma once

#include <gtest/gtest.h>

#include <sched.h>

#include <cstddef>
#include <thread>
#include <vector>

// The processors this process may run on, in order.
inline std::vector<int> AllowedProcessors() {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    EXPECT_EQ(sched_getaffinity(0, sizeof mask, &mask), 0);
    std::vector<int> allowed;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &mask))
            allowed.push_back(cpu);
    return allowed;
}

// Runs `work` on a thread of its own confined to the first `count` allowed processors (all of
// them for 0), so that this thread's mask, and every other test's, stays as it was; the
// threads a run starts there inherit the mask.
template <typename Work> void OnProcessors(size_t count, const Work& work) {
    const std::vector<int> allowed = AllowedProcessors();
    std::thread confined([&] {
        if (count > 0) {
            cpu_set_t mask;
            CPU_ZERO(&mask);
            for (size_t k = 0; k < count; ++k)
                CPU_SET(allowed[k], &mask);
            ASSERT_EQ(sched_setaffinity(0, sizeof mask, &mask), 0);
        }
        work();
    });
    confined.join();
}
