/*
 * Fills the route table: a name is declared with its arguments, then given a handler where the
 * answer needs no platform. Commands return a CommandResult, which answering() turns into a reply,
 * while the operations write to the reply themselves. The handlers hold references to the state
 * and the app, so they use both long after the declaring call has returned.
 */
#include "lib/host_routes.h"

#include "lib/app_identity.h"
#include "lib/commands.h"
#include "lib/update_address.h"

namespace korvane {
namespace {

// A route whose answer is ready at once.
RouteHandler answering(std::function<CommandResult(const nlohmann::json& args)> command) {
    // The command is moved into the handler because the handler outlives this call. On success the
    // text goes out through json_text, so a command must return finished JSON there; on failure it
    // is the error message.
    return [command = std::move(command)](const nlohmann::json& args, CallReplyPtr reply) {
        CommandResult result = command(args);
        if (result.ok)
            reply->json_text(result.text);
        else
            reply->error(result.text);
    };
}

}  // namespace

void declare_host_routes(RouteTable& routes, AppState& state, AppHandle& app) {
    const auto command = ArgWording::command;
    const auto operation = ArgWording::operation;

    routes.declare("md_read_folder", command, {{"folder", ArgType::string}});
    routes.set_handler("md_read_folder", answering([&state, &app](const nlohmann::json& args) {
        // The lookup on a const value needs the key to be present, and get throws on anything but
        // a string, so key and type must match the declaration above.
        return md_read_folder(state, app, args["folder"].get<std::string>());
    }));
    routes.declare("md_read_manual", command, {});
    routes.set_handler("md_read_manual", answering([&state, &app](const nlohmann::json&) {
        return md_read_manual(state, app);
    }));
    routes.declare("db_get_settings", command, {});
    routes.set_handler("db_get_settings", answering([&state](const nlohmann::json&) {
        return db_get_settings_command(state);
    }));
    routes.declare("db_save_settings", command, {{"patch", ArgType::any}});
    routes.set_handler("db_save_settings", answering([&state](const nlohmann::json& args) {
        // The patch is handed on as any JSON value; its shape is not checked here.
        return db_save_settings_command(state, args["patch"]);
    }));
    routes.declare("app_exe_dir", command, {});
    routes.set_handler("app_exe_dir", answering([&app](const nlohmann::json&) { return app_exe_dir(app); }));
    routes.declare("app_docs_dir", command, {});
    routes.set_handler("app_docs_dir", answering([&app](const nlohmann::json&) { return app_docs_dir(app); }));
    routes.declare("app_quit", command, {});
    routes.set_handler("app_quit", answering([&app](const nlohmann::json&) { return app_quit(app); }));

    routes.declare("platform:app_version", operation, {});
    routes.set_handler("platform:app_version", [](const nlohmann::json&, CallReplyPtr reply) {
        reply->value(kVersion);
    });
    routes.declare("platform:update_base_url", operation, {});
    routes.set_handler("platform:update_base_url", [](const nlohmann::json&, CallReplyPtr reply) {
        reply->value(update_base_url());
    });
    routes.declare(kTakeStartNoticeRoute, operation, {});
    routes.set_handler(kTakeStartNoticeRoute, [&state](const nlohmann::json&, CallReplyPtr reply) {
        std::string notice;
        {
            // Swapping with an empty string under the lock reads and clears the notice in one
            // step, so two calls cannot both get it. The block ends before the reply, so the mutex
            // is not held while answering.
            std::lock_guard lock(state.settings_mutex);
            notice.swap(state.settings_notice);
        }
        if (notice.empty()) return reply->null();
        reply->value(notice);
    });
    routes.declare(kFetchUpdateManifestRoute, operation, {});
    routes.declare(kTakeOpenRequestRoute, operation, {});
    routes.declare(kPickFolderRoute, operation, {{"title", ArgType::string}});
    routes.declare(kMessageRoute, operation, {{"text", ArgType::string}});
    routes.declare(kOpenUrlRoute, operation, {{"url", ArgType::string}});
}

}  // namespace korvane
