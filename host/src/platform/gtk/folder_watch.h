#pragma once
// Live reload's eyes: a GIO monitor on the shown book's folder. Creations, changes, deletions
// and renames of Markdown files directly in it (and the folder itself going away) are
// coalesced until 300 ms pass without another, then reported once. A folder that went away is
// looked for in its parent folder: when a folder of its name comes back (renamed back, made
// again), it is watched again and that too is reported as a change.
#include <filesystem>
#include <functional>
#include <optional>
#include <gio/gio.h>

#include "lib/change_coalescer.h"

namespace korvane::gtk {

class FolderWatch {
public:
    // `on_change` runs on the main loop once per burst of changes.
    explicit FolderWatch(std::function<void()> on_change);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Watches `folder` from now on (kept as it is when it is already the watched one); none
    // ends the watch. A change waiting from the previous folder is dropped.
    void watch(const std::optional<std::filesystem::path>& folder);

private:
    static void on_monitor_event(GFileMonitor*, GFile* file, GFile* other, GFileMonitorEvent event,
                                 gpointer self);
    static void on_parent_event(GFileMonitor*, GFile* file, GFile* other, GFileMonitorEvent event,
                                gpointer self);
    static gboolean on_quiet_timer(gpointer self);
    bool start_monitor();
    void watch_for_return();
    void note_change();
    bool concerns_book(GFile* file, GFileMonitorEvent event) const;
    void schedule_timer();
    void stop();

    std::function<void()> on_change_;
    std::optional<std::filesystem::path> folder_;
    GFile* folder_file_ = nullptr;
    GFileMonitor* monitor_ = nullptr;
    GFileMonitor* parent_monitor_ = nullptr;  // while the folder is gone
    bool folder_lost_ = false;  // the folder itself was deleted or moved away
    ChangeCoalescer coalescer_;
    guint timer_ = 0;
};

}  // namespace korvane::gtk
