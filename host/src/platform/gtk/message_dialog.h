#pragma once
// The message dialog: information or warning, with one OK button or two given buttons,
// answered with the label of the pressed button, or null when it was closed otherwise.
#include <memory>
#include <optional>
#include <string>
#include <gtk/gtk.h>

#include "platform/gtk/bridge_reply.h"

namespace korvane::gtk {

struct MessageRequest {
    std::string text;
    std::string title;
    bool warning = false;
    std::optional<std::string> ok_label;      // both set, or neither (a single OK button)
    std::optional<std::string> cancel_label;
};

void show_message(GtkWindow* parent, const MessageRequest& request, std::unique_ptr<BridgeReply> reply);

}  // namespace korvane::gtk
