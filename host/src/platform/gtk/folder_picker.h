#pragma once
// The folder picker: a native "select folder" chooser, answered with the chosen path or null.
#include <memory>
#include <string>
#include <gtk/gtk.h>

#include "platform/gtk/bridge_reply.h"

namespace korvane::gtk {

void pick_folder(GtkWindow* parent, const std::string& title, std::unique_ptr<BridgeReply> reply);

}  // namespace korvane::gtk
