#pragma once
// Finding the manual (the docs folder that ships beside the program).
#include <filesystem>
#include <optional>

namespace korvane {

inline constexpr const char* kManualNotFound = "取扱説明書が見つかりません";

// The first existing folder (links followed) of: <resources>/_up_/docs, <resources>/docs,
// ../docs, docs. Without a resource folder the first two are the relative "docs". Relative
// paths are taken from the current folder.
std::optional<std::filesystem::path> find_manual_folder(
    const std::optional<std::filesystem::path>& resource_dir);

}  // namespace korvane
