#pragma once
// The folder picker: a native "select folder" chooser, answered with the chosen path or null.
#include <memory>
#include <string>
#include <gtk/gtk.h>

#include "lib/call_reply.h"

namespace korvane::gtk {

void pick_folder(GtkWindow* parent, const std::string& title, CallReplyPtr reply);

}  // namespace korvane::gtk
