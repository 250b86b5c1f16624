/*
 * Runs the page's platform operations by name: arguments are taken out of the JSON and checked
 * here, then the work is answered at once or handed on together with the reply. Whoever holds the
 * reply must answer it, so each branch either answers it directly or moves it into the one
 * function that will.
 */
#include "platform/gtk/platform_ops.h"

#include <array>
#include <cstdlib>
#include <optional>
#include <string>

#include "lib/app_identity.h"
#include "platform/gtk/folder_picker.h"
#include "platform/gtk/message_dialog.h"
#include "platform/gtk/opener.h"
#include "platform/gtk/update_request.h"

namespace korvane::gtk {
namespace {

// Keep in step with the branches of run_platform_operation: a name listed only here ends in "not
// available", and one handled only there is denied by is_platform_operation.
constexpr std::array<std::string_view, 6> kOperations = {
    "platform:app_version", "platform:update_base_url", "platform:fetch_update_manifest",
    "platform:pick_folder", "platform:message",         "platform:open_url",
};

// An absent key and a value of another type both give nullopt, so callers report them with the
// same message.
std::optional<std::string> string_argument(const nlohmann::json& args, const char* key) {
    auto it = args.find(key);
    if (it == args.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::string missing(std::string_view operation, const char* key) {
    return std::string(operation) + ": " + key + " must be a string";
}

void run_message(const nlohmann::json& args, GtkWindow* window, std::unique_ptr<BridgeReply> reply) {
    MessageRequest request;
    auto text = string_argument(args, "text");
    if (!text) return reply->error(missing("platform:message", "text"));
    request.text = *text;
    request.title = string_argument(args, "title").value_or("");
    // An absent or non-string kind compares unequal, so the message is then a plain one rather
    // than an error.
    request.warning = string_argument(args, "kind") == "warning";
    auto buttons = args.find("buttons");
    // Absent or null buttons leave the request's own labels untouched. Anything else must be
    // exactly two strings: ["Yes"] or ["Yes", 1] is refused before a dialog is shown.
    if (buttons != args.end() && !buttons->is_null()) {
        if (!buttons->is_array() || buttons->size() != 2 || !(*buttons)[0].is_string() ||
            !(*buttons)[1].is_string())
            return reply->error("platform:message: buttons must be two labels [ok, cancel]");
        request.ok_label = (*buttons)[0].get<std::string>();
        request.cancel_label = (*buttons)[1].get<std::string>();
    }
    show_message(window, request, std::move(reply));
}

}  // namespace

bool is_platform_operation(std::string_view name) {
    for (auto operation : kOperations)
        if (operation == name) return true;
    return false;
}

std::string update_base_url() {
    const char* configured = std::getenv("KORVANE_UPDATE_URL");
    // An empty variable counts as unset. Trailing slashes are all dropped, so a base ending in
    // "//" still gives a single slash once "/latest.json" is appended.
    std::string url = configured && *configured ? configured : kDefaultUpdateBaseUrl;
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

void run_platform_operation(std::string_view name, const nlohmann::json& args, GtkWindow* window,
                            std::unique_ptr<BridgeReply> reply) {
    if (name == "platform:app_version") return reply->value(kVersion);
    if (name == "platform:update_base_url") return reply->value(update_base_url());
    // Only the manifest under the update base: the page does not choose the address.
    if (name == "platform:fetch_update_manifest")
        return fetch_update_manifest(update_base_url() + "/latest.json", std::move(reply));
    if (name == "platform:pick_folder") {
        auto title = string_argument(args, "title");
        // Required here, while platform:message falls back to an empty title.
        if (!title) return reply->error(missing(name, "title"));
        return pick_folder(window, *title, std::move(reply));
    }
    if (name == "platform:message") return run_message(args, window, std::move(reply));
    if (name == "platform:open_url") {
        auto url = string_argument(args, "url");
        if (!url) return reply->error(missing(name, "url"));
        return open_url(*url, std::move(reply));
    }
    // The reply is still owned at this point, because every branch that moves it also returns.
    reply->error(std::string(name) + ": not available");
}

}  // namespace korvane::gtk
