#pragma once
// Turns a burst of file-change notices into one: the burst is over when a quiet time has passed
// without a new notice. An editor's save is often several notices (write, change, attributes,
// rename of a backup); the page should read the folder once, after the last. The clock is the
// caller's, so the rule can be tested without waiting.
#include <chrono>
#include <optional>

namespace korvane {

class ChangeCoalescer {
public:
    using Clock = std::chrono::steady_clock;

    explicit ChangeCoalescer(Clock::duration quiet) : quiet_(quiet) {}

    // A change was noticed at `now`; the burst now ends `quiet` later at the earliest.
    void note_change(Clock::time_point now) { last_change_ = now; }

    // When the burst ends if nothing more is noticed; none when no change is waiting.
    std::optional<Clock::time_point> deadline() const;

    // True once per burst, at or after its deadline: the waiting change is then taken.
    bool take_if_quiet(Clock::time_point now);

    // Forgets a waiting change (the watched folder was left).
    void reset() { last_change_.reset(); }

private:
    Clock::duration quiet_;
    std::optional<Clock::time_point> last_change_;
};

}  // namespace korvane
