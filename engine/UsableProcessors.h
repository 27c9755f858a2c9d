#pragma once

// The processors this process may run on: those of its affinity mask (taskset, a container's
// cpuset), not the machine's, so that a run confined to two cores starts two workers rather
// than one for every processor of the machine, each taking turns on the same two. Where the
// mask cannot be read, the machine's count; at least 1.
unsigned UsableProcessors();
