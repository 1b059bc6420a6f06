// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/orderedpool.h"

#include <algorithm>
#include <sched.h>

namespace pelorix {

int usableProcessors()
{
    // A process started under taskset may run on fewer processors than the machine has.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        return std::max(CPU_COUNT(&set), 1);
    }
    return std::max(int(std::thread::hardware_concurrency()), 1);
}

int workerThreads(int requested, int blocks, int most)
{
    const int threads = requested > 0 ? requested : std::min(usableProcessors(), most);
    return std::clamp(std::min(threads, blocks), 1, 64);
}

} // namespace pelorix
