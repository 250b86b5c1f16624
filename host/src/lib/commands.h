#pragma once
// The seven host commands the page may call. Each answers once: compact JSON text on success
// or the error string shown to the user.
#include <string>
#include <nlohmann/json.hpp>

#include "lib/app_handle.h"
#include "lib/dispatcher.h"
#include "settings/app_state.h"

namespace korvane {

// Both reading commands record the folder they read successfully as the shown folder.
DispatchOutcome md_read_folder(AppState& state, const std::string& folder);
DispatchOutcome md_read_manual(AppState& state, AppHandle& app);
DispatchOutcome db_get_settings_command(AppState& state);
DispatchOutcome db_save_settings_command(AppState& state, const nlohmann::json& patch);
DispatchOutcome app_exe_dir(AppHandle& app);
DispatchOutcome app_docs_dir(AppHandle& app);
DispatchOutcome app_quit(AppHandle& app);

// Compact JSON text of a value; invalid UTF-8 in strings becomes U+FFFD instead of throwing.
std::string compact_json(const nlohmann::json& value);

}  // namespace korvane
