/*
 * Sets unusable files aside with a rename inside their own folder and clears leftovers by matching
 * file names, with a failed rename or removal never thrown as an exception.
 */
#include "settings/kept_file.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <stdio.h>

namespace korvane {
namespace fs = std::filesystem;

std::optional<fs::path> keep_aside(const fs::path& path, std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = path.filename().string() + ".unreadable-" + stamp;
    // The first try has no number, so a second file kept within the same second becomes "-2";
    // after "-100" the function gives up.
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const fs::path kept = path.parent_path() / (attempt == 1 ? base : base + "-" + std::to_string(attempt));
        // Never over another kept file.
        if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, kept.c_str(), RENAME_NOREPLACE) == 0) return kept;
        // Only a taken name is worth another number; a different error ends the search.
        if (errno != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

void remove_stale_temporary_files(const fs::path& folder, const std::string& name) {
    const std::string prefix = "." + name + ".";
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (!entry.starts_with(prefix) || !entry.ends_with(".tmp")) continue;
        // Kept apart from `ec`, so one entry that fails does not end the loop.
        std::error_code status_error;
        if (it->symlink_status(status_error).type() != fs::file_type::regular) continue;
        fs::remove(it->path(), status_error);
    }
}

}  // namespace korvane
