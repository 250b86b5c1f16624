#pragma once
// The application id under which one program per user runs: a second start hands its folder to
// the program already running under the same id.
#include <filesystem>
#include <string>

namespace korvane {

// The identifier followed by a part derived from the per-user data folder. Programs of one user
// share it; programs with other data folders (other users' homes on a shared session bus, or
// test profiles side by side) each run on their own, as they read and write other settings. The
// derived part is the same on every run and every build.
std::string application_id_for(const std::filesystem::path& data_dir);

}  // namespace korvane
