#pragma once
// Where the program's folders are: the per-user data folder, the resource folder beside the
// executable, and the application folder answered by app_exe_dir.
#include <filesystem>
#include <optional>
#include <string>

namespace korvane {

inline constexpr const char* kAppIdentifier = "zuz.eravevu.vudozoz";

// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share, joined with the
// identifier. None when neither is known. Arguments are the variables' values (may be null).
std::optional<std::filesystem::path> user_data_dir(const char* xdg_data_home, const char* home);

// <exe dir>/../share/korvane when it exists (installed), else <exe dir>/../Resources when it
// exists, in canonical form; none otherwise.
std::optional<std::filesystem::path> resource_dir_for_executable(const std::filesystem::path& exe);

// The folder that holds the application, for the executable at `exe`: the folder around the
// .app folder when the executable sits in <name>.app/Contents/MacOS, else the executable's
// own folder. None when the executable's path has no folder part.
std::optional<std::filesystem::path> app_folder_for_executable(const std::filesystem::path& exe);

}  // namespace korvane
