#pragma once
// The platform operations granted to the page besides the host commands and event
// subscription: application version, update address and manifest, folder picker, message
// dialog, opener.
#include <memory>
#include <string_view>
#include <gtk/gtk.h>
#include <nlohmann/json.hpp>

#include "platform/gtk/bridge_reply.h"

namespace korvane::gtk {

bool is_platform_operation(std::string_view name);

// Answers through `reply`, at once or when the user has answered a dialog.
void run_platform_operation(std::string_view name, const nlohmann::json& args, GtkWindow* window,
                            std::unique_ptr<BridgeReply> reply);

// KORVANE_UPDATE_URL when set and not empty, else the build-time address; no trailing "/".
std::string update_base_url();

}  // namespace korvane::gtk
