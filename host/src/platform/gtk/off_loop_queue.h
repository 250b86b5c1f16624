#pragma once
// Work taken off the GTK event loop: one worker thread runs the pieces in the order given, and
// each piece's follow-up is queued back onto the event loop in that same order.
#include <functional>
#include <glib.h>

namespace korvane::gtk {

class OffLoopQueue {
public:
    OffLoopQueue();
    // Waits for the piece running now; pieces not started are dropped with their follow-ups.
    ~OffLoopQueue();
    OffLoopQueue(const OffLoopQueue&) = delete;
    OffLoopQueue& operator=(const OffLoopQueue&) = delete;

    void run(std::function<void()> work, std::function<void()> done);

private:
    GThreadPool* pool_ = nullptr;
};

}  // namespace korvane::gtk
