#pragma once
// settings.json: read once at start-up, merged and rewritten whole on every save.
#include <filesystem>
#include <string>
#include <nlohmann/json.hpp>

#include "settings/app_state.h"

namespace korvane {

// Creates the data folder (and parents), sets settings_path and reads the file. Never fails;
// an unusable file gives empty settings and is left on disk untouched.
void load_settings(AppState& state, const std::filesystem::path& data_dir);

nlohmann::json db_get_settings(AppState& state);
nlohmann::json db_save_settings(AppState& state, const nlohmann::json& patch);

// The file's text: two-space indentation, members in byte order, no final newline.
std::string format_settings(const nlohmann::json& settings);

}  // namespace korvane
