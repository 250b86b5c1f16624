/*
 * Returns the first candidate that is a folder, spelled as listed, so a relative result holds only
 * while the current folder stays the same.
 */
#include "lib/manual.h"

#include <system_error>

namespace korvane {
namespace fs = std::filesystem;

std::optional<fs::path> find_manual_folder(const std::optional<fs::path>& resource_dir) {
    const fs::path candidates[] = {
        resource_dir ? *resource_dir / "_up_" / "docs" : fs::path("docs"),
        resource_dir ? *resource_dir / "docs" : fs::path("docs"),
        fs::path("..") / "docs",
        fs::path("docs"),
    };
    for (const fs::path& candidate : candidates) {
        std::error_code ec;
        // With ec, a failed check skips the candidate instead of throwing.
        if (fs::is_directory(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

}  // namespace korvane
