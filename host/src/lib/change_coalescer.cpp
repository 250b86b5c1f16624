/*
 * Keeps only the latest notice, so each new one moves the deadline.
 */
#include "lib/change_coalescer.h"

namespace korvane {

std::optional<ChangeCoalescer::Clock::time_point> ChangeCoalescer::deadline() const {
    if (!last_change_) return std::nullopt;
    return *last_change_ + quiet_;
}

bool ChangeCoalescer::take_if_quiet(Clock::time_point now) {
    // Noted at 100 ms with 50 ms quiet, 149 gives false and 150 true.
    if (!last_change_ || now < *last_change_ + quiet_) return false;
    last_change_.reset();
    return true;
}

}  // namespace korvane
