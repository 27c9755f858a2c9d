#include "UsableProcessors.h"

#include <algorithm>
#include <sched.h>
#include <thread>

unsigned UsableProcessors() {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    // A mask of more processors than cpu_set_t holds (over 1024) fails with EINVAL; the
    // machine's count is then as good as any.
    if (sched_getaffinity(0, sizeof mask, &mask) == 0) {
        const int count = CPU_COUNT(&mask);
        if (count > 0)
            return static_cast<unsigned>(count);
    }
    return std::max(1u, std::thread::hardware_concurrency());
}
