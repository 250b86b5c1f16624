/*
 * Picks the services object for the run: the desktop's own, or a wrapper that holds the desktop's
 * object together with the settings taken from the environment at construction. Each call on the
 * wrapper looks at its stored setting. Printing and folder picking fall through to the desktop
 * object when theirs is unset, while message dialogs are still shown and only gain log lines.
 * Attaching also opens the web view to WebDriver, whose sessions get the window's existing view.
 */
#include "platform/gtk/automation.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <nlohmann/json.hpp>

#include "lib/app_identity.h"
#include "lib/json_text.h"
#include "lib/utf8.h"
#include "platform/gtk/message_dialog.h"
#include "platform/gtk/page_scheme.h"
#include "platform/gtk/pdf_printing.h"

namespace korvane::gtk {
namespace {

// Keeps unset and empty apart: unset gives nullopt, while a variable set to nothing gives an empty
// string, a difference the folder pick depends on.
std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

// Folds empty into unset, so KORVANE_PRINT_TO set to nothing prints through the desktop's dialog
// instead of to a file without a name.
std::optional<std::string> non_empty(std::optional<std::string> value) {
    if (value && value->empty()) return std::nullopt;
    return value;
}

WebKitWebView* hand_out_web_view(WebKitAutomationSession*, gpointer web_view) {
    return WEBKIT_WEB_VIEW(web_view);
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer web_view) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    // The driver compares the browser name and version a client asks for with these, so they are
    // set before the session asks for its view.
    webkit_application_info_set_name(info, kProductName);
    webkit_application_info_set_version(info, 1, 0, 0);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(hand_out_web_view), web_view);
}

// Allows automation on `context` and answers WebDriver sessions with `web_view`, the one view.
void enable_automation(WebKitWebContext* context, WebKitWebView* web_view) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), web_view);
    // WebDriver's "close window" asks the view to close; the window goes with it.
    g_signal_connect(web_view, "close", G_CALLBACK(+[](WebKitWebView* view, gpointer) {
                         GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view));
                         // For a view outside a window the toplevel is the view itself, hence the
                         // check. gtk_window_close acts like the close button, so the window's
                         // delete-event handlers still run.
                         if (GTK_IS_WINDOW(window)) gtk_window_close(GTK_WINDOW(window));
                     }), nullptr);
}

// Opened and closed for each line, so a reader sees every line while the program still runs. A
// file that cannot be opened drops the line silently.
void append_line(const std::string& path, const std::string& text) {
    if (FILE* file = std::fopen(path.c_str(), "a")) {
        std::string line = text + "\n";
        std::fwrite(line.data(), 1, line.size(), file);
        std::fclose(file);
    }
}

// The desktop's services, with what a test cannot drive or read replaced as the variables ask.
class AutomationServices final : public PlatformServices {
public:
    AutomationServices()
        : desktop_(desktop_services()),
          print_to_(non_empty(variable("KORVANE_PRINT_TO"))),
          dialog_log_(non_empty(variable("KORVANE_DIALOG_LOG"))),
          page_log_(non_empty(variable("KORVANE_PAGE_LOG"))),
          folder_pick_(variable("KORVANE_FOLDER_PICK")) {}

    bool drives_web_view() const override { return true; }

    void attach(WebKitWebContext* context, WebKitWebView* web_view,
                WebKitUserContentManager* content_manager) override {
        // One or the other: calling both would attach the desktop's print dialog to the same view
        // as the PDF printing.
        if (print_to_)
            attach_pdf_printing(web_view, content_manager, *print_to_);
        else
            desktop_->attach(context, web_view, content_manager);
        enable_automation(context, web_view);
        if (page_log_) watch_page_requests([log = *page_log_](std::string_view path) { append_line(log, std::string(path)); });
    }

    void pick_folder(GtkWindow* parent, const std::string& title, CallReplyPtr reply) override {
        if (!folder_pick_) return desktop_->pick_folder(parent, title, std::move(reply));
        if (folder_pick_->empty()) return reply->null();
        std::string path;
        // The variable holds raw bytes, but the reply travels as JSON, which has to be UTF-8.
        append_utf8_lossy(path, *folder_pick_);
        reply->value(path);
    }

    void show_message(GtkWindow* parent, const MessageRequest& request, CallReplyPtr reply) override {
        log_dialog({{"event", "shown"},
                    {"title", request.title},
                    {"text", request.text},
                    {"kind", request.warning ? "warning" : "info"},
                    {"buttons", message_buttons(request)}});
        std::shared_ptr<CallReply> answer(std::move(reply));
        // The gtk:: is needed, as the bare name would find this member function. The callback uses
        // `this` for the log, so the services must outlive an open dialog.
        gtk::show_message(parent, request, [this, answer](const nlohmann::json& label) {
            log_dialog({{"event", "answered"}, {"label", label}});
            answer->value(label);
        });
    }

private:
    void log_dialog(const nlohmann::json& entry) const {
        if (dialog_log_) append_line(*dialog_log_, compact_json(entry));
    }

    std::unique_ptr<PlatformServices> desktop_;
    std::optional<std::string> print_to_;
    std::optional<std::string> dialog_log_;
    std::optional<std::string> page_log_;
    // Unset shows the real picker, empty answers null, anything else is the answer.
    std::optional<std::string> folder_pick_;
};

}  // namespace

std::unique_ptr<PlatformServices> platform_services_for_this_run() {
    // Only exactly "1" counts; an unset variable compares unequal. Otherwise the wrapper is never
    // built and the other variables go unread.
    if (variable("KORVANE_AUTOMATION") != "1") return desktop_services();
    return std::make_unique<AutomationServices>();
}

}  // namespace korvane::gtk
