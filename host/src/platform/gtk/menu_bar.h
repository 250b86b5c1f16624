#pragma once
// The native menu bar at the top of the main window, built from the host library's menu model.
#include <string>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "lib/app_handle.h"

namespace korvane::gtk {

// Builds the menu bar for `window`; its accelerators are added to the window. Null on failure.
GtkWidget* build_menu_bar(AppHandle& app, GtkWindow* window, WebKitWebView* web_view);

// Greys out or enables the program item of `bar` that sends `event`; its shortcuts follow.
void set_menu_item_enabled(GtkWidget* bar, const std::string& event, bool enabled);

}  // namespace korvane::gtk
