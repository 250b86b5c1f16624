#include "platform/gtk/pdf_printing.h"

#include <cstdio>

#include "platform/gtk/pdf_print_settings.h"
#include "platform/gtk/printing.h"

namespace korvane::gtk {
namespace {

struct PdfJob {
    std::string partial_path;
    std::string final_path;
    bool finished = false;
};

// The PDF appears under its final name only once it is complete, so a watcher never reads
// half a file.
void on_print_finished(WebKitPrintOperation* operation, gpointer data) {
    auto* job = static_cast<PdfJob*>(data);
    if (job->finished) return;
    job->finished = true;
    std::rename(job->partial_path.c_str(), job->final_path.c_str());
    // WebKit may still be inside its own code for this operation: let go of it afterwards.
    g_idle_add(
        [](gpointer operation) {
            g_object_unref(operation);
            return G_SOURCE_REMOVE;
        },
        operation);
}

void on_print_failed(WebKitPrintOperation*, GError* error, gpointer) {
    std::fprintf(stderr, "print: %s\n", error->message);
}

void print_to_pdf(WebKitPrintOperation* operation, const std::string& path) {
    char* absolute = g_canonicalize_filename(path.c_str(), nullptr);
    auto* job = new PdfJob{std::string(absolute) + ".part", absolute};
    g_free(absolute);
    char* uri = g_filename_to_uri(job->partial_path.c_str(), nullptr, nullptr);

    GtkPrintSettings* settings = pdf_print_settings(uri);
    webkit_print_operation_set_print_settings(operation, settings);
    use_book_page_setup(operation);
    g_object_ref(operation);
    g_signal_connect_data(operation, "finished", G_CALLBACK(on_print_finished), job,
                          [](gpointer data, GClosure*) { delete static_cast<PdfJob*>(data); },
                          GConnectFlags(0));
    g_signal_connect(operation, "failed", G_CALLBACK(on_print_failed), nullptr);
    webkit_print_operation_print(operation);

    g_object_unref(settings);
    g_free(uri);
}

struct PdfTarget {
    WebKitWebView* web_view;
    std::string path;
};

gboolean on_print(WebKitWebView*, WebKitPrintOperation* operation, gpointer target) {
    print_to_pdf(operation, static_cast<PdfTarget*>(target)->path);
    return TRUE;
}

// A page driven by WebDriver has window.print() switched off inside WebKit, so in automation
// mode the page's call is passed to the host, which prints the page itself.
constexpr const char* kPrintHandler = "korvanePrint";
constexpr const char* kForwardPrintScript =
    "window.print = function () { window.webkit.messageHandlers.korvanePrint.postMessage(''); };";

void on_print_requested(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer target_ptr) {
    auto* target = static_cast<PdfTarget*>(target_ptr);
    WebKitPrintOperation* operation = webkit_print_operation_new(target->web_view);
    print_to_pdf(operation, target->path);
    g_object_unref(operation);
}

}  // namespace

void attach_pdf_printing(WebKitWebView* web_view, WebKitUserContentManager* content_manager,
                         const std::string& path) {
    // Lives as long as the web view, which lives as long as the program.
    auto* target = new PdfTarget{web_view, path};
    g_signal_connect(web_view, "print", G_CALLBACK(on_print), target);
    webkit_user_content_manager_register_script_message_handler(content_manager, kPrintHandler);
    g_signal_connect(content_manager, "script-message-received::korvanePrint",
                     G_CALLBACK(on_print_requested), target);
    WebKitUserScript* script = webkit_user_script_new(
        kForwardPrintScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content_manager, script);
    webkit_user_script_unref(script);
}

}  // namespace korvane::gtk
