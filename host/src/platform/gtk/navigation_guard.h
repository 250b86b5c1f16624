#pragma once
// Keeps the window on the page: the main frame never navigates elsewhere, no new windows open,
// and the context menu offers nothing that would navigate, download or open a window.
#include <webkit2/webkit2.h>

namespace korvane::gtk {

void attach_navigation_guard(WebKitWebView* web_view);

}  // namespace korvane::gtk
