#pragma once
// The message dialog: information or warning, with one OK button or two given buttons.
#include <functional>
#include <gtk/gtk.h>
#include <nlohmann/json.hpp>

#include "lib/message_request.h"

namespace korvane::gtk {

// Called once with the label of the pressed button, or null when the dialog was closed
// otherwise.
using MessageAnswered = std::function<void(const nlohmann::json& label)>;

void show_message(GtkWindow* parent, const MessageRequest& request, MessageAnswered answered);

}  // namespace korvane::gtk
