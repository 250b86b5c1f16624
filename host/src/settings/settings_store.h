#pragma once
// settings.json: read once at start-up, merged and rewritten whole on every save.
#include <filesystem>
#include <string>
#include <nlohmann/json.hpp>

#include "settings/app_state.h"

namespace korvane {

// Creates the data folder (and parents), removes the temporary files an interrupted save
// left there, sets settings_path and reads the file. Never fails. A file that exists but
// cannot be used (unreadable, too large, not UTF-8, not a JSON object) gives empty settings and
// is kept: it is renamed to settings.json.unreadable-<local time> beside the new one, and
// settings_notice tells the user where it went. When it cannot be renamed, saves never write
// over it. A missing file, or something other than a regular file, gives empty settings and no
// notice (the latter is never written to anyway).
void load_settings(AppState& state, const std::filesystem::path& data_dir);

// The start-up notice when the settings file at `original` could not be read; `kept` is where
// it was moved, none when it stayed in place.
std::string unreadable_settings_notice(const std::filesystem::path& original,
                                       const std::optional<std::filesystem::path>& kept);

nlohmann::json db_get_settings(AppState& state);
nlohmann::json db_save_settings(AppState& state, const nlohmann::json& patch);

// The file's text: two-space indentation, members in byte order, no final newline.
std::string format_settings(const nlohmann::json& settings);

}  // namespace korvane
