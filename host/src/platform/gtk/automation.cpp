#include "platform/gtk/automation.h"

#include <cstdlib>
#include <string_view>

#include "lib/app_identity.h"

namespace korvane::gtk {
namespace {

std::optional<std::string> automation_variable(const char* name) {
    if (!automation_mode()) return std::nullopt;
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

std::optional<std::string> non_empty(std::optional<std::string> value) {
    if (value && value->empty()) return std::nullopt;
    return value;
}

WebKitWebView* hand_out_web_view(WebKitAutomationSession*, gpointer web_view) {
    return WEBKIT_WEB_VIEW(web_view);
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer web_view) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, kProductName);
    webkit_application_info_set_version(info, 1, 0, 0);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(hand_out_web_view), web_view);
}

}  // namespace

bool automation_mode() {
    static const bool on = [] {
        const char* value = std::getenv("KORVANE_AUTOMATION");
        return value && std::string_view(value) == "1";
    }();
    return on;
}

std::optional<std::string> print_to_file() { return non_empty(automation_variable("KORVANE_PRINT_TO")); }

std::optional<std::string> dialog_log_file() {
    return non_empty(automation_variable("KORVANE_DIALOG_LOG"));
}

std::optional<std::string> scripted_folder_pick() { return automation_variable("KORVANE_FOLDER_PICK"); }

void enable_automation(WebKitWebContext* context, WebKitWebView* web_view) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), web_view);
    // WebDriver's "close window" asks the view to close; the window goes with it.
    g_signal_connect(web_view, "close", G_CALLBACK(+[](WebKitWebView* view, gpointer) {
                         GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view));
                         if (GTK_IS_WINDOW(window)) gtk_window_close(GTK_WINDOW(window));
                     }), nullptr);
}

}  // namespace korvane::gtk
