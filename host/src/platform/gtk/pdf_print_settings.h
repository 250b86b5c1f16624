#pragma once
// Print settings that write a PDF to `uri` with no dialog, on A4: the program's printing to a file
// and the benchmarks' bare window (e2e/bench/static_floor.cpp) use the same.
#include <gtk/gtk.h>

namespace korvane::gtk {

inline GtkPrintSettings* pdf_print_settings(const char* uri) {
    GtkPrintSettings* settings = gtk_print_settings_new();
    // GTK names its "print to file" printer with its own translation of "Print to File", so the
    // same look-up in GTK's message catalogue gives the name in any locale.
    gtk_print_settings_set_printer(settings, g_dgettext("gtk30", "Print to File"));
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    GtkPaperSize* a4 = gtk_paper_size_new(GTK_PAPER_NAME_A4);
    gtk_print_settings_set_paper_size(settings, a4);
    gtk_paper_size_free(a4);
    return settings;
}

}  // namespace korvane::gtk
