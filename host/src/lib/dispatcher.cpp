/*
 * Matches the command name against a chain of comparisons, and checks the needed arguments before
 * a command is run. Commands that take no arguments are chosen by name alone, and whatever args
 * holds for them goes unread.
 */
#include "lib/dispatcher.h"

#include <array>

#include "lib/commands.h"
#include "lib/utf8.h"

namespace korvane {
namespace {

// dispatch has its own comparisons and does not read this list, so a command added or renamed must
// be changed in both places.
constexpr std::array<std::string_view, 7> kCommands = {
    "md_read_folder", "md_read_manual", "db_get_settings", "db_save_settings",
    "app_exe_dir",    "app_docs_dir",   "app_quit",
};

DispatchOutcome reject(std::string text) {
    return {DispatchOutcome::Kind::rejected, std::move(text)};
}

// The argument `key` of `command`, or none with `rejection` set when it is missing.
const nlohmann::json* argument(std::string_view command, const nlohmann::json& args,
                               const char* key, DispatchOutcome& rejection) {
    // Arguments that are not an object are reported as a missing key.
    if (args.is_object()) {
        auto it = args.find(key);
        // Points into args, so it is valid only while args lives. A key holding null counts as
        // present.
        if (it != args.end()) return &*it;
    }
    rejection = reject(std::string(command) + ": missing key " + key);
    return nullptr;
}

}  // namespace

bool is_host_command(std::string_view name) {
    for (std::string_view known : kCommands) {
        if (name == known) return true;
    }
    return false;
}

DispatchOutcome dispatch(std::string_view command, const nlohmann::json& args, AppState& state,
                         AppHandle& app) {
    // Its kind has no initial value, so it may be read only after argument() returned nullptr.
    DispatchOutcome rejection;
    if (command == "md_read_folder") {
        const nlohmann::json* folder = argument(command, args, "folder", rejection);
        if (folder == nullptr) return rejection;
        // Must precede get_ref, which throws on a value of another type; {"folder": null} ends
        // here.
        if (!folder->is_string()) return reject("md_read_folder: key folder must be a string");
        return md_read_folder(state, folder->get_ref<const std::string&>());
    }
    if (command == "md_read_manual") return md_read_manual(state, app);
    if (command == "db_get_settings") return db_get_settings_command(state);
    if (command == "db_save_settings") {
        // Only presence is checked here; a patch of any JSON type is passed on.
        const nlohmann::json* patch = argument(command, args, "patch", rejection);
        if (patch == nullptr) return rejection;
        return db_save_settings_command(state, *patch);
    }
    if (command == "app_exe_dir") return app_exe_dir(app);
    if (command == "app_docs_dir") return app_docs_dir(app);
    if (command == "app_quit") return app_quit(app);
    std::string text = "unknown command: ";
    append_utf8_lossy(text, command);
    return reject(std::move(text));
}

}  // namespace korvane
