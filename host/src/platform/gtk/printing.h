#pragma once
// Printing the page through WebKit's print dialog, on A4 with the book's margins.
#include <webkit2/webkit2.h>

namespace korvane::gtk {

// The print operation's page: A4 with the margins of the page's own @page rule.
void use_book_page_setup(WebKitPrintOperation* operation);

// window.print() in the page shows GTK's print dialog, starting from the book's page.
void attach_print_dialog(WebKitWebView* web_view);

}  // namespace korvane::gtk
