#pragma once
// Housekeeping of the settings file's folder: a file the program cannot use is moved aside
// instead of being written over, and temporary files of a save that never finished go away.
#include <ctime>
#include <filesystem>
#include <optional>

namespace korvane {

// Renames `path` (the name itself; a symbolic link stays a link) to
// "<name>.unreadable-YYYYMMDD-HHMMSS" in the same folder, the local time `when`; when that name
// is taken, "-2", "-3"… follows. The new path, or none when the rename failed.
std::optional<std::filesystem::path> keep_aside(const std::filesystem::path& path, std::time_t when);

// Removes the files ".<name>.*.tmp" in `folder`: what a save of `name` that was cut short
// left behind. Only regular files are removed.
void remove_stale_temporary_files(const std::filesystem::path& folder, const std::string& name);

}  // namespace korvane
