/*
 * Derives the program's folders from values the caller passes in. Only the resource lookup touches
 * the disk; the other two work on the path text alone, so their results may not exist.
 */
#include "lib/locations.h"

#include <system_error>
#include <vector>

namespace korvane {
namespace fs = std::filesystem;

std::optional<fs::path> user_data_dir(const char* xdg_data_home, const char* home) {
    if (xdg_data_home != nullptr && xdg_data_home[0] != '\0') {
        fs::path base = xdg_data_home;
        if (base.is_absolute()) return base / kAppIdentifier;
    }
    if (home != nullptr && home[0] != '\0') {
        return fs::path(home) / ".local" / "share" / kAppIdentifier;
    }
    return std::nullopt;
}

std::optional<fs::path> resource_dir_for_executable(const fs::path& exe) {
    const fs::path exe_dir = exe.parent_path();
    for (const fs::path& candidate : {exe_dir / ".." / "share" / "korvane", exe_dir / ".." / "Resources"}) {
        std::error_code ec;
        if (fs::is_directory(candidate, ec)) {
            // Resolves the ".." and any links; if that fails, the next candidate is tried.
            fs::path canonical = fs::canonical(candidate, ec);
            if (!ec) return canonical;
        }
    }
    return std::nullopt;
}

std::optional<fs::path> app_folder_for_executable(const fs::path& exe) {
    const fs::path exe_dir = exe.parent_path();
    if (exe_dir.empty()) return std::nullopt;

    // Component by component, so a folder merely ending in the letters "MacOS" does not count.
    std::vector<fs::path> tail;
    for (auto it = exe_dir.begin(); it != exe_dir.end(); ++it) {
        if (!it->empty()) tail.push_back(*it);  // a trailing "/" yields an empty component
    }
    const bool in_bundle = tail.size() >= 2 && tail[tail.size() - 2] == "Contents" &&
                           tail[tail.size() - 1] == "MacOS";
    if (!in_bundle) return exe_dir;

    // Climbs to the nearest .app folder and answers its parent: /opt/X.app/Contents/MacOS gives
    // /opt. A relative X.app/Contents/MacOS has no parent to name, so the executable's folder is
    // returned instead.
    for (fs::path folder = exe_dir;; folder = folder.parent_path()) {
        if (folder.filename().extension() == ".app") {
            const fs::path container = folder.parent_path();
            return container.empty() || container == folder ? exe_dir : container;
        }
        // The root is its own parent, so without this stop the climb would never end when no
        // folder is named .app.
        if (!folder.has_relative_path() || folder.parent_path() == folder) break;
    }
    return exe_dir;
}

}  // namespace korvane
