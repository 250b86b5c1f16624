#pragma once
// What platform:message asks for: a message dialog with a text, an optional title, information
// or warning, and one OK button or two given buttons.
#include <optional>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>

namespace korvane {

struct MessageRequest {
    std::string text;
    std::string title;
    bool warning = false;
    std::optional<std::string> ok_label;      // both set, or neither (a single OK button)
    std::optional<std::string> cancel_label;
};

// The labels of the dialog's buttons, the affirmative one first: the two given, or "OK".
std::vector<std::string> message_buttons(const MessageRequest& request);

// The request in `args` (whose "text" is a string), or none with `error` set when "buttons" is
// given and is not two labels. A title or kind that is not a string counts as absent. The title
// and text lose their hidden characters (hidden_chars.h); the text keeps its line feeds.
std::optional<MessageRequest> message_request(const nlohmann::json& args, std::string& error);

}  // namespace korvane
