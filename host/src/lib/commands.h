#pragma once
// The seven host commands the page may call. Each answers once: compact JSON text on success
// or the error string shown to the user.
#include <string>
#include <nlohmann/json.hpp>

#include "lib/app_handle.h"
#include "settings/app_state.h"

namespace korvane {

struct CommandResult {
    bool ok;
    std::string text;  // compact JSON text when ok, else the error shown to the user unchanged
};

// Both reading commands record the folder they read successfully as the shown folder; a folder
// read is watched from then on, the manual is not.
CommandResult md_read_folder(AppState& state, AppHandle& app, const std::string& folder);
CommandResult md_read_manual(AppState& state, AppHandle& app);
CommandResult db_get_settings_command(AppState& state);
CommandResult db_save_settings_command(AppState& state, const nlohmann::json& patch);
CommandResult app_exe_dir(AppHandle& app);
CommandResult app_docs_dir(AppHandle& app);
CommandResult app_quit(AppHandle& app);

}  // namespace korvane
