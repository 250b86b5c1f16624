#include "bridge/host_routes.h"

#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

#include "lib/app_identity.h"
#include "lib/folder_reader.h"
#include "lib/json_text.h"
#include "lib/locations.h"
#include "lib/manual.h"
#include "lib/processors.h"
#include "lib/update_address.h"
#include "lib/utf8.h"
#include "settings/reading_places.h"
#include "settings/settings_store.h"

namespace korvane {
namespace {

using nlohmann::json;

// A folder read off the event loop: the record and its JSON are made there, so a large book
// never stops the window (its frames included) while it is read.
struct FolderRead {
    std::string folder;
    std::string error;
    std::string record_json;  // empty when the read failed
};

void read_off_loop(FolderRead& read) {
    try {
        std::optional<BookRecord> book = read_markdown_folder(read.folder, read.error);
        if (book) read.record_json = book_to_json(*book);
    } catch (const std::exception& e) {
        read.error = std::string("フォルダを読み込めません: ") + e.what();
    }
}

// Reads `folder` for the page and records it as the shown folder (the book scheme serves its
// pictures from then on); answers the book record or the reader's error. `then` runs after a
// good read, on the event loop.
void read_book(AppState& state, AppHandle& app, std::string folder, CallReplyPtr reply,
               std::function<void()> then) {
    auto read = std::make_shared<FolderRead>();
    read->folder = std::move(folder);
    std::shared_ptr<CallReply> answer = std::move(reply);
    app.run_off_loop([read] { read_off_loop(*read); },
                     [&state, read, answer, then = std::move(then)] {
        if (read->record_json.empty()) return answer->error(read->error);
        // Absolute, so that the pictures keep coming from this folder whatever the current folder.
        std::error_code ignored;
        state.shown_folder = std::filesystem::absolute(read->folder, ignored);
        state.pictures = std::make_shared<BookPictures>(state.shown_folder);
        answer->json_text(read->record_json);
        then();
    });
}

std::string string_arg(const json& args, const char* key) { return args[key].get<std::string>(); }

}  // namespace

void declare_host_routes(RouteTable& routes, AppState& state, AppHandle& app) {
    const auto command = ArgWording::command;
    const auto operation = ArgWording::operation;

    // ---- the seven commands ----
    // Both reading commands record the folder read as the shown one; a folder read is watched
    // from then on, the manual is not, and a failed read leaves the watch as it was.
    routes.declare("md_read_folder", command, {{"folder", ArgType::string}},
                   [&state, &app](const json& args, CallReplyPtr reply) {
        read_book(state, app, string_arg(args, "folder"), std::move(reply),
                  [&state, &app] { app.watch_book_folder(state.shown_folder); });
    });
    routes.declare("md_read_manual", command, {}, [&state, &app](const json&, CallReplyPtr reply) {
        const auto manual = find_manual_folder(app.resource_dir());
        if (!manual) return reply->error(kManualNotFound);
        read_book(state, app, path_to_utf8(*manual), std::move(reply), [&app] { app.watch_book_folder(std::nullopt); });
    });
    routes.declare("db_get_settings", command, {}, [&state](const json&, CallReplyPtr reply) {
        reply->value(db_get_settings(state));
    });
    routes.declare("db_save_settings", command, {{"patch", ArgType::any}},
                   [&state](const json& args, CallReplyPtr reply) {
        reply->value(db_save_settings(state, args["patch"]));
    });
    routes.declare("app_exe_dir", command, {}, [&app](const json&, CallReplyPtr reply) {
        std::string error;
        const auto exe = app.executable_path(error);
        if (!exe) return reply->error(error);
        const auto folder = app_folder_for_executable(*exe);
        if (!folder) return reply->error("実行ファイルの場所を特定できません");
        reply->json_text(json_string(path_to_utf8(*folder)));
    });
    routes.declare("app_docs_dir", command, {}, [&app](const json&, CallReplyPtr reply) {
        const auto manual = find_manual_folder(app.resource_dir());
        if (!manual) return reply->error(kManualNotFound);
        reply->json_text(json_string(path_to_utf8(*manual)));
    });
    routes.declare("app_quit", command, {}, [&app](const json&, CallReplyPtr reply) {
        // When the event loop is already gone nobody would end the process: end it here.
        if (!app.request_exit(0)) std::_Exit(0);
        reply->null();
    });

    // ---- platform operations (platform:listen and platform:unlisten are the table's own) ----
    routes.declare("platform:app_version", operation, {}, [](const json&, CallReplyPtr reply) {
        reply->value(kVersion);
    });
    // How many processors the program may use: the page sizes its render workers by it.
    routes.declare("platform:processors", operation, {}, [](const json&, CallReplyPtr reply) {
        reply->value(usable_processors());
    });
    // The update server's base address: the build's default unless the environment overrides it.
    routes.declare("platform:update_base_url", operation, {}, [](const json&, CallReplyPtr reply) {
        reply->value(update_base_url());
    });
    // Only the manifest under the update base: the page does not choose the address.
    routes.declare("platform:fetch_update_manifest", operation, {}, [&app](const json&, CallReplyPtr reply) {
        app.fetch_update_manifest(update_base_url() + "/latest.json", std::move(reply));
    });
    // The start-up notice for the page's error banner (AppState::settings_notice), once; null
    // when there is none and on every later call.
    routes.declare("platform:take_start_notice", operation, {}, [&state](const json&, CallReplyPtr reply) {
        std::string notice;
        {
            std::lock_guard lock(state.settings_mutex);
            notice.swap(state.settings_notice);
        }
        if (notice.empty()) return reply->null();
        reply->value(notice);
    });
    // The folder given on the command line or by a second start, once: {folder, file} or null.
    routes.declare("platform:take_open_request", operation, {}, [&app](const json&, CallReplyPtr reply) {
        const std::optional<OpenRequest> request = app.take_open_request();
        if (!request) return reply->null();
        reply->value(open_request_json(*request));
    });
    routes.declare("platform:pick_folder", operation, {{"title", ArgType::string}},
                   [&app](const json& args, CallReplyPtr reply) {
        app.pick_folder(string_arg(args, "title"), std::move(reply));
    });
    // {text, title?, kind?, buttons?}: see message_request.h.
    routes.declare("platform:message", operation, {{"text", ArgType::string}},
                   [&app](const json& args, CallReplyPtr reply) {
        std::string error;
        const auto request = message_request(args, error);
        if (!request) return reply->error(error);
        app.show_message(*request, std::move(reply));
    });
    routes.declare("platform:reading_place", operation, {{"folder", ArgType::string}},
                   [&state](const json& args, CallReplyPtr reply) {
        reply->value(reading_place_of(state.reading_places, string_arg(args, "folder")));
    });
    routes.declare("platform:keep_reading_place", operation, {{"folder", ArgType::string}, {"place", ArgType::any}},
                   [&state](const json& args, CallReplyPtr reply) {
        if (!keep_reading_place(state.reading_places, string_arg(args, "folder"), args["place"]))
            return reply->error("platform:keep_reading_place: the place is too large");
        reply->null();
    });
    routes.declare("platform:menu_enabled", operation,
                   {{"event", ArgType::event_name}, {"enabled", ArgType::boolean}},
                   [&app](const json& args, CallReplyPtr reply) {
        app.set_menu_enabled(string_arg(args, "event"), args["enabled"].get<bool>());
        reply->null();
    });
    routes.declare("platform:open_url", operation, {{"url", ArgType::string}},
                   [&app](const json& args, CallReplyPtr reply) {
        app.open_url(string_arg(args, "url"), std::move(reply));
    });
}

}  // namespace korvane
