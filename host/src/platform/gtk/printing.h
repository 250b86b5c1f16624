#pragma once
// Printing the page: normally WebKit's print dialog; in automation mode with KORVANE_PRINT_TO
// set, a PDF written to that file with no dialog.
#include <webkit2/webkit2.h>

namespace korvane::gtk {

void attach_printing(WebKitWebView* web_view, WebKitUserContentManager* content_manager);

}  // namespace korvane::gtk
