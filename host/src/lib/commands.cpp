/*
 * Carries out the page's commands against the shared state and the application handle, and turns
 * each outcome into one result text. Both reading commands go through read_book, which replaces
 * the shown folder and its pictures together, and only then do they change what is watched.
 */
#include "lib/commands.h"

#include <cstdlib>

#include "lib/folder_reader.h"
#include "lib/json_text.h"
#include "lib/locations.h"
#include "lib/manual.h"
#include "lib/utf8.h"
#include "settings/settings_store.h"

namespace korvane {
namespace {

CommandResult ok(std::string json) { return {true, std::move(json)}; }
CommandResult fail(std::string text) { return {false, std::move(text)}; }

// Touches the state only after the folder was read, so a failed read leaves the previous book's
// folder and pictures in place.
CommandResult read_book(AppState& state, const std::string& folder) {
    std::string error;
    std::optional<BookRecord> book = read_markdown_folder(folder, error);
    if (!book) return fail(std::move(error));
    // Absolute, so that the pictures keep coming from this folder whatever the current folder.
    std::error_code ignored;
    state.shown_folder = std::filesystem::absolute(folder, ignored);
    // A new object for each load, even of the same folder, so the byte counts and kept pictures
    // start afresh.
    state.pictures = std::make_shared<BookPictures>(state.shown_folder);
    return ok(book_to_json(*book));
}

}  // namespace

CommandResult md_read_folder(AppState& state, AppHandle& app, const std::string& folder) {
    CommandResult result = read_book(state, folder);
    // Uses the absolute path read_book has just stored, so it must come after that call. A failed
    // read leaves the current watch alone.
    if (result.ok) app.watch_book_folder(state.shown_folder);
    return result;
}

CommandResult md_read_manual(AppState& state, AppHandle& app) {
    const auto manual = find_manual_folder(app.resource_dir());
    if (!manual) return fail(kManualNotFound);
    CommandResult result = read_book(state, path_to_utf8(*manual));
    // The manual is now the shown folder, so the watch on an earlier book's folder is given up.
    if (result.ok) app.watch_book_folder(std::nullopt);
    return result;
}

CommandResult db_get_settings_command(AppState& state) {
    return ok(compact_json(db_get_settings(state)));
}

CommandResult db_save_settings_command(AppState& state, const nlohmann::json& patch) {
    return ok(compact_json(db_save_settings(state, patch)));
}

CommandResult app_exe_dir(AppHandle& app) {
    std::string error;
    const auto exe = app.executable_path(error);
    if (!exe) return fail(error);
    const auto folder = app_folder_for_executable(*exe);
    if (!folder) return fail("実行ファイルの場所を特定できません");
    return ok(json_string(path_to_utf8(*folder)));
}

CommandResult app_docs_dir(AppHandle& app) {
    const auto manual = find_manual_folder(app.resource_dir());
    if (!manual) return fail(kManualNotFound);
    return ok(json_string(path_to_utf8(*manual)));
}

CommandResult app_quit(AppHandle& app) {
    // When the event loop is already gone nobody would end the process: end it here.
    if (!app.request_exit(0)) std::_Exit(0);
    // Reached only when request_exit returned true, since _Exit does not return.
    return ok("null");
}

}  // namespace korvane
