// The floor for Korvane's start-up figure: a bare GTK window of the same size with one WebKitGTK
// web view (web process sandbox on, as in the program) that shows a given HTML file as a static
// page — no bridge, no scripts of its own, no Markdown work. Given an http:// address instead of
// a file, it loads that page (the engine benchmark's page runs in it). With --automation first,
// it lets WebDriver drive its view as the program does under the tests (the view controlled by
// automation, the driver's session answered with it), so a figure taken under WebDriver has its
// floor taken the same way.
//
// Prints one line "painted {json}" once the page has loaded and two animation frames have
// passed (the content is on screen), with epoch times in ms: timeOrigin, fcp (first contentful
// paint, or null) and painted. Then it keeps running until it is killed, so that its memory
// can be read. With KORVANE_FLOOR_PRINT_TO=file.pdf, the page's window.print() writes that PDF
// (A4, no dialog) and prints the line "printed".
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>

#include "../../host/src/lib/engine_painting.h"
#include "../../host/src/platform/gtk/pdf_print_settings.h"

namespace {

constexpr const char* kMeasure = R"(
  return await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => {
    const fcp = performance.getEntriesByName('first-contentful-paint')[0];
    resolve(JSON.stringify({
      timeOrigin: performance.timeOrigin,
      fcp: fcp ? performance.timeOrigin + fcp.startTime : null,
      painted: performance.timeOrigin + performance.now(),
    }));
  })));
)";

void on_measured(GObject* view, GAsyncResult* result, gpointer) {
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
    if (!value) {
        std::fprintf(stderr, "measure failed: %s\n", error->message);
        std::fflush(stderr);
        g_error_free(error);
        return;
    }
    char* text = jsc_value_to_string(value);
    std::printf("painted %s\n", text);
    std::fflush(stdout);
    g_free(text);
    g_object_unref(value);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    webkit_web_view_call_async_javascript_function(view, kMeasure, -1, nullptr, nullptr, nullptr, nullptr,
                                                   on_measured, nullptr);
}

// WebDriver's session asks for a view; it gets the one view, as in the program.
WebKitWebView* hand_out_view(WebKitAutomationSession*, gpointer view) {
    return WEBKIT_WEB_VIEW(view);
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
    // WebKitWebDriver matches the session's browser name against the program's.
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "Korvane");
    webkit_application_info_set_version(info, 1, 0, 0);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(hand_out_view), view);
}

void on_print_finished(WebKitPrintOperation*, gpointer) {
    std::printf("printed\n");
    std::fflush(stdout);
}

gboolean print_to_pdf(WebKitWebView*, WebKitPrintOperation* operation, gpointer path) {
    char* uri = g_filename_to_uri(static_cast<const char*>(path), nullptr, nullptr);
    GtkPrintSettings* settings = korvane::gtk::pdf_print_settings(uri);
    webkit_print_operation_set_print_settings(operation, settings);
    g_signal_connect(operation, "finished", G_CALLBACK(on_print_finished), nullptr);
    webkit_print_operation_print(operation);
    g_object_unref(settings);
    g_free(uri);
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    const bool automation = argc == 3 && g_str_equal(argv[1], "--automation");
    if (argc != (automation ? 3 : 2)) {
        std::fprintf(stderr, "usage: %s [--automation] page.html|http://address\n", argv[0]);
        return 2;
    }
    const char* target = argv[argc - 1];
    korvane::choose_engine_painting();
    gtk_init(&argc, &argv);
    const bool address = g_str_has_prefix(target, "http://");
    GBytes* page = nullptr;
    if (!address) {
        gchar* contents = nullptr;
        gsize length = 0;
        GError* error = nullptr;
        if (!g_file_get_contents(target, &contents, &length, &error)) {
            std::fprintf(stderr, "%s\n", error->message);
            return 1;
        }
        page = g_bytes_new_take(contents, length);
    }

    WebKitWebContext* context = webkit_web_context_new();
    webkit_web_context_set_sandbox_enabled(context, TRUE);
    GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                              "is-controlled-by-automation", automation, nullptr));
    if (automation) {
        webkit_web_context_set_automation_allowed(context, TRUE);
        g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), view);
    }
    GdkRGBA dark = {33 / 255.0, 33 / 255.0, 33 / 255.0, 1.0};
    webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(view), &dark);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
    if (const char* pdf = g_getenv("KORVANE_FLOOR_PRINT_TO")) {
        g_signal_connect(view, "print", G_CALLBACK(print_to_pdf), const_cast<char*>(pdf));
    }

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);

    if (address) {
        webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), target);
    } else {
        webkit_web_view_load_bytes(WEBKIT_WEB_VIEW(view), page, "text/html", "UTF-8", "about:blank");
        g_bytes_unref(page);
    }
    gtk_main();
    return 0;
}
