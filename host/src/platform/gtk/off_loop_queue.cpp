#include "platform/gtk/off_loop_queue.h"

#include <memory>
#include <utility>

namespace korvane::gtk {
namespace {

struct Piece {
    std::function<void()> work;
    std::function<void()> done;
};

gboolean run_done(gpointer data) {
    std::unique_ptr<Piece> piece(static_cast<Piece*>(data));
    piece->done();
    return G_SOURCE_REMOVE;
}

void run_work(gpointer data, gpointer) {
    auto* piece = static_cast<Piece*>(data);
    piece->work();
    // Idle sources of one priority run in the order they were added: follow-ups keep the order.
    g_idle_add_full(G_PRIORITY_DEFAULT, run_done, piece, nullptr);
}

}  // namespace

OffLoopQueue::OffLoopQueue() {
    // One thread, not exclusive: it starts with the first piece and ends when idle.
    pool_ = g_thread_pool_new(run_work, nullptr, 1, FALSE, nullptr);
}

OffLoopQueue::~OffLoopQueue() { g_thread_pool_free(pool_, TRUE, TRUE); }

void OffLoopQueue::run(std::function<void()> work, std::function<void()> done) {
    g_thread_pool_push(pool_, new Piece{std::move(work), std::move(done)}, nullptr);
}

}  // namespace korvane::gtk
