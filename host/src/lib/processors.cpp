/*
 * Counts the processors in the affinity mask, falling back to the hardware count, or to 1 when
 * that is unknown.
 */
#include "lib/processors.h"

#include <sched.h>

#include <thread>

namespace korvane {

int usable_processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        if (const int count = CPU_COUNT(&set); count > 0) return count;
    }
    const unsigned count = std::thread::hardware_concurrency();
    return count > 0 ? static_cast<int>(count) : 1;
}

}  // namespace korvane
