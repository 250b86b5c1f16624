#pragma once
// Printing the page to a PDF file with no dialog, for the automated tests: window.print() in
// the page and the web view's own print requests both write `path`.
#include <string>
#include <webkit2/webkit2.h>

namespace korvane::gtk {

void attach_pdf_printing(WebKitWebView* web_view, WebKitUserContentManager* content_manager,
                         const std::string& path);

}  // namespace korvane::gtk
