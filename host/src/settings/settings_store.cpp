/*
 * Holds the settings as one JSON object in the shared state and mirrors it to disk. Loading sets
 * the path, the starting object and the held flag, which later saves depend on, so it has to run
 * first. Reads and saves then take the settings mutex and hand back a copy of the whole object.
 */
#include "settings/settings_store.h"

#include <ctime>
#include <system_error>

#include "lib/json_text.h"
#include "lib/utf8.h"
#include "settings/json_file.h"
#include "settings/kept_file.h"

namespace korvane {
namespace fs = std::filesystem;
namespace {

// A settings file larger than this is not one the program wrote; it counts as unusable.
constexpr std::uint64_t kMaxSettingsBytes = 64 * 1024 * 1024;

}  // namespace

std::string format_settings(const nlohmann::json& settings) {
    return indented_json(settings, 2);
}

std::string unreadable_settings_notice(const fs::path& original, const std::optional<fs::path>& kept) {
    if (kept) return "設定ファイルを読み込めませんでした。元のファイルは " + path_to_utf8(*kept) + " に残してあります。";
    return "設定ファイル " + path_to_utf8(original) + " を読み込めませんでした。このファイルには保存しません。";
}

void load_settings(AppState& state, const fs::path& data_dir) {
    std::error_code ec;
    fs::create_directories(data_dir, ec);
    state.settings_path = data_dir / "settings.json";
    // The defaults are set before reading, so a missing file needs no further work.
    state.settings = nlohmann::json::object();
    state.settings_file_held = false;
    state.settings_notice.clear();
    remove_stale_temporary_files(data_dir, state.settings_path.filename().string());

    std::string text;
    const ReadOutcome outcome = read_json_file_text(state.settings_path, kMaxSettingsBytes, text);
    if (outcome == ReadOutcome::missing || outcome == ReadOutcome::not_regular) return;
    // Text that was read but holds no JSON object falls through to the same handling as an
    // unreadable file.
    if (outcome == ReadOutcome::read) {
        if (auto settings = json_object_from_text(text)) {
            state.settings = std::move(*settings);
            return;
        }
    }
    // The user's file is never lost to the defaults: it goes aside before anything is saved.
    const std::optional<fs::path> kept = keep_aside(state.settings_path, std::time(nullptr));
    state.settings_file_held = !kept;
    state.settings_notice = unreadable_settings_notice(state.settings_path, kept);
}

nlohmann::json db_get_settings(AppState& state) {
    std::lock_guard lock(state.settings_mutex);
    return state.settings;
}

// Merges the top level only: {"a":{"y":2}} saved over {"a":{"x":1}} leaves {"a":{"y":2}}. A null
// in the patch is stored as null and does not remove the key. A patch that is not an object
// changes nothing, yet the file is still rewritten.
nlohmann::json db_save_settings(AppState& state, const nlohmann::json& patch) {
    std::lock_guard lock(state.settings_mutex);
    if (patch.is_object()) {
        for (const auto& [name, value] : patch.items()) state.settings[name] = value;
    }
    // While the file is held, changes last only as long as this state does.
    if (!state.settings_file_held) write_file_atomically(state.settings_path, format_settings(state.settings));
    return state.settings;
}

}  // namespace korvane
