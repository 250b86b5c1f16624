#include "lib/message_request.h"

#include "lib/hidden_chars.h"

namespace korvane {
namespace {

std::optional<std::string> string_argument(const nlohmann::json& args, const char* key) {
    auto it = args.find(key);
    if (it == args.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace

std::vector<std::string> message_buttons(const MessageRequest& request) {
    if (request.ok_label && request.cancel_label) return {*request.ok_label, *request.cancel_label};
    return {"OK"};
}

std::optional<MessageRequest> message_request(const nlohmann::json& args, std::string& error) {
    MessageRequest request;
    // Texts from outside (an update manifest's version and notes) must not reorder or hide
    // what the dialog says: controls and format characters go, line feeds of the text stay.
    request.text = without_hidden_chars(string_argument(args, "text").value_or(""), true);
    request.title = without_hidden_chars(string_argument(args, "title").value_or(""), false);
    request.warning = string_argument(args, "kind") == "warning";
    auto buttons = args.find("buttons");
    if (buttons != args.end() && !buttons->is_null()) {
        if (!buttons->is_array() || buttons->size() != 2 || !(*buttons)[0].is_string() ||
            !(*buttons)[1].is_string()) {
            error = "platform:message: buttons must be two labels [ok, cancel]";
            return std::nullopt;
        }
        request.ok_label = (*buttons)[0].get<std::string>();
        request.cancel_label = (*buttons)[1].get<std::string>();
    }
    return request;
}

}  // namespace korvane
