#include "platform/gtk/folder_watch.h"

#include <algorithm>
#include <chrono>

#include "lib/folder_reader.h"

namespace korvane::gtk {
namespace {

constexpr std::chrono::milliseconds kQuietTime{300};

bool is_markdown_file_name(GFile* file) {
    if (!file) return false;
    char* name = g_file_get_basename(file);
    const bool markdown = name && has_markdown_extension(name);
    g_free(name);
    return markdown;
}

}  // namespace

FolderWatch::FolderWatch(std::function<void()> on_change)
    : on_change_(std::move(on_change)), coalescer_(kQuietTime) {}

FolderWatch::~FolderWatch() { stop(); }

void FolderWatch::watch(const std::optional<std::filesystem::path>& folder) {
    // The same folder again (a reload) keeps its monitor, unless the folder went away since:
    // a folder made again under the same name needs a new one.
    if (folder == folder_ && !folder_lost_) return;
    stop();
    if (!folder) return;
    folder_file_ = g_file_new_for_path(folder->c_str());
    // A folder that cannot be watched (gone, no inotify left) leaves the book without live
    // reload; the menu's reload still works.
    if (!start_monitor()) {
        g_clear_object(&folder_file_);
        return;
    }
    folder_ = folder;
}

bool FolderWatch::start_monitor() {
    monitor_ = g_file_monitor_directory(folder_file_, G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr);
    if (!monitor_) return false;
    g_signal_connect(monitor_, "changed", G_CALLBACK(on_monitor_event), this);
    return true;
}

// The folder went away: its monitor has lost it (it followed the folder, or the folder is
// gone), so the parent folder is watched for the name to come back.
void FolderWatch::watch_for_return() {
    if (parent_monitor_) return;
    GFile* parent = g_file_get_parent(folder_file_);
    if (!parent) return;
    parent_monitor_ = g_file_monitor_directory(parent, G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr);
    g_object_unref(parent);
    if (parent_monitor_) g_signal_connect(parent_monitor_, "changed", G_CALLBACK(on_parent_event), this);
}

void FolderWatch::on_parent_event(GFileMonitor*, GFile* file, GFile* other, GFileMonitorEvent event,
                                  gpointer self_ptr) {
    auto& self = *static_cast<FolderWatch*>(self_ptr);
    const bool arrived = ((event == G_FILE_MONITOR_EVENT_CREATED || event == G_FILE_MONITOR_EVENT_MOVED_IN) &&
                          g_file_equal(file, self.folder_file_)) ||
                         (event == G_FILE_MONITOR_EVENT_RENAMED && other && g_file_equal(other, self.folder_file_));
    if (!arrived) return;
    if (g_file_query_file_type(self.folder_file_, G_FILE_QUERY_INFO_NONE, nullptr) != G_FILE_TYPE_DIRECTORY) return;
    // The folder is back: a fresh monitor on it, the parent's watch ends, and the book is read
    // again as for any change.
    if (self.monitor_) {
        g_signal_handlers_disconnect_by_data(self.monitor_, &self);
        g_file_monitor_cancel(self.monitor_);
        g_clear_object(&self.monitor_);
    }
    if (!self.start_monitor()) return;
    self.folder_lost_ = false;
    g_signal_handlers_disconnect_by_data(self.parent_monitor_, &self);
    g_file_monitor_cancel(self.parent_monitor_);
    g_clear_object(&self.parent_monitor_);
    self.note_change();
}

void FolderWatch::stop() {
    if (timer_) g_source_remove(timer_);
    timer_ = 0;
    coalescer_.reset();
    for (GFileMonitor** monitor : {&monitor_, &parent_monitor_}) {
        if (!*monitor) continue;
        g_signal_handlers_disconnect_by_data(*monitor, this);
        g_file_monitor_cancel(*monitor);
        g_clear_object(monitor);
    }
    if (folder_file_) g_object_unref(folder_file_);
    folder_file_ = nullptr;
    folder_.reset();
    folder_lost_ = false;
}

// The folder reader reads regular files with a Markdown name that lie directly in the folder;
// only those, and the folder itself, make the book change. A monitor on a folder reports its
// direct entries only, so nothing inside sub-folders arrives here.
bool FolderWatch::concerns_book(GFile* file, GFileMonitorEvent event) const {
    if (g_file_equal(file, folder_file_)) return event == G_FILE_MONITOR_EVENT_DELETED ||
                                                 event == G_FILE_MONITOR_EVENT_MOVED_OUT;
    if (!is_markdown_file_name(file)) return false;
    // A sub-folder with a Markdown-like name is no book file; a deleted entry can no longer
    // tell what it was and counts.
    if (event == G_FILE_MONITOR_EVENT_DELETED || event == G_FILE_MONITOR_EVENT_MOVED_OUT) return true;
    return g_file_query_file_type(file, G_FILE_QUERY_INFO_NONE, nullptr) != G_FILE_TYPE_DIRECTORY;
}

void FolderWatch::on_monitor_event(GFileMonitor*, GFile* file, GFile* other, GFileMonitorEvent event,
                                   gpointer self_ptr) {
    auto& self = *static_cast<FolderWatch*>(self_ptr);
    bool counts = false;
    switch (event) {
    case G_FILE_MONITOR_EVENT_CHANGED:
    case G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT:
    case G_FILE_MONITOR_EVENT_CREATED:
    case G_FILE_MONITOR_EVENT_DELETED:
    case G_FILE_MONITOR_EVENT_MOVED_IN:
    case G_FILE_MONITOR_EVENT_MOVED_OUT:
        counts = self.concerns_book(file, event);
        break;
    case G_FILE_MONITOR_EVENT_RENAMED:
        // Within the folder: notes.txt → notes.md adds a book file, a.md → a.txt removes one.
        counts = self.concerns_book(file, G_FILE_MONITOR_EVENT_DELETED) ||
                 (other && self.concerns_book(other, G_FILE_MONITOR_EVENT_CREATED));
        break;
    default:
        // Attribute changes, mounts: the files read the same.
        break;
    }
    if (!counts) return;
    if (g_file_equal(file, self.folder_file_)) {
        self.folder_lost_ = true;
        self.watch_for_return();
    }
    self.note_change();
}

void FolderWatch::note_change() {
    coalescer_.note_change(ChangeCoalescer::Clock::now());
    if (!timer_) schedule_timer();
}

void FolderWatch::schedule_timer() {
    const auto deadline = coalescer_.deadline();
    if (!deadline) return;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*deadline - ChangeCoalescer::Clock::now());
    timer_ = g_timeout_add(static_cast<guint>(std::max<long long>(wait.count(), 0)), on_quiet_timer, this);
}

// The timer runs at the deadline known when it was set; a later change moved the deadline on,
// and the timer is set again for it.
gboolean FolderWatch::on_quiet_timer(gpointer self_ptr) {
    auto& self = *static_cast<FolderWatch*>(self_ptr);
    self.timer_ = 0;
    if (self.coalescer_.take_if_quiet(ChangeCoalescer::Clock::now()))
        self.on_change_();
    else
        self.schedule_timer();
    return G_SOURCE_REMOVE;
}

}  // namespace korvane::gtk
