#include <gtest/gtest.h>

#include "lib/change_coalescer.h"

namespace korvane {
namespace {

using namespace std::chrono_literals;
using Clock = ChangeCoalescer::Clock;

// A clock the test moves by hand.
struct FakeClock {
    Clock::time_point now{};
    void advance(Clock::duration by) { now += by; }
};

TEST(ChangeCoalescer, OneReportPerBurstAfterTheQuietTime) {
    FakeClock clock;
    ChangeCoalescer coalescer(300ms);
    EXPECT_FALSE(coalescer.deadline());
    EXPECT_FALSE(coalescer.take_if_quiet(clock.now)) << "nothing waiting";

    // A burst of notices 100 ms apart: each one moves the end of the burst on.
    for (int i = 0; i < 5; ++i) {
        coalescer.note_change(clock.now);
        EXPECT_EQ(coalescer.deadline(), clock.now + 300ms);
        clock.advance(100ms);
        EXPECT_FALSE(coalescer.take_if_quiet(clock.now)) << "notice " << i;
    }
    // 100 ms after the last notice: still within the burst.
    clock.advance(199ms);
    EXPECT_FALSE(coalescer.take_if_quiet(clock.now)) << "1 ms before the quiet time is over";
    clock.advance(1ms);
    EXPECT_TRUE(coalescer.take_if_quiet(clock.now)) << "exactly 300 ms after the last notice";
    EXPECT_FALSE(coalescer.take_if_quiet(clock.now)) << "taken once";
    EXPECT_FALSE(coalescer.deadline());

    // A timer that fires late still reports the burst once.
    coalescer.note_change(clock.now);
    clock.advance(5s);
    EXPECT_TRUE(coalescer.take_if_quiet(clock.now));
    EXPECT_FALSE(coalescer.take_if_quiet(clock.now));
}

TEST(ChangeCoalescer, ResetDropsTheWaitingChange) {
    FakeClock clock;
    ChangeCoalescer coalescer(300ms);
    coalescer.note_change(clock.now);
    coalescer.reset();
    clock.advance(1s);
    EXPECT_FALSE(coalescer.deadline());
    EXPECT_FALSE(coalescer.take_if_quiet(clock.now));
}

}  // namespace
}  // namespace korvane
