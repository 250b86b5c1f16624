#include "platform/gtk/printing.h"

namespace korvane::gtk {
namespace {

// The page's margins, as in the stylesheet's @page rule.
constexpr double kMarginTopBottomMm = 14;
constexpr double kMarginLeftRightMm = 16;

}  // namespace

// A4 with the book's margins. The page's stylesheet asks for the same page, but WebKit only
// lays the page out by it: the paper's printable area is the page setup's, and with GTK's
// default margins (6.35 mm) the book was stretched to fill them.
void use_book_page_setup(WebKitPrintOperation* operation) {
    GtkPaperSize* a4 = gtk_paper_size_new(GTK_PAPER_NAME_A4);
    GtkPageSetup* page_setup = gtk_page_setup_new();
    gtk_page_setup_set_paper_size(page_setup, a4);
    gtk_page_setup_set_top_margin(page_setup, kMarginTopBottomMm, GTK_UNIT_MM);
    gtk_page_setup_set_bottom_margin(page_setup, kMarginTopBottomMm, GTK_UNIT_MM);
    gtk_page_setup_set_left_margin(page_setup, kMarginLeftRightMm, GTK_UNIT_MM);
    gtk_page_setup_set_right_margin(page_setup, kMarginLeftRightMm, GTK_UNIT_MM);
    webkit_print_operation_set_page_setup(operation, page_setup);
    g_object_unref(page_setup);
    gtk_paper_size_free(a4);
}

namespace {

gboolean on_print(WebKitWebView*, WebKitPrintOperation* operation, gpointer) {
    // The dialog starts from the book's page; WebKit then shows GTK's print dialog.
    use_book_page_setup(operation);
    return FALSE;
}

}  // namespace

void attach_print_dialog(WebKitWebView* web_view) {
    g_signal_connect(web_view, "print", G_CALLBACK(on_print), nullptr);
}

}  // namespace korvane::gtk
