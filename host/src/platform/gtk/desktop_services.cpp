/*
 * The services for an ordinary run: each call is passed on to the GTK dialogs, and the reply is
 * answered from what the user chose there.
 */
#include <memory>

#include "platform/gtk/folder_picker.h"
#include "platform/gtk/message_dialog.h"
#include "platform/gtk/platform_services.h"
#include "platform/gtk/printing.h"

namespace korvane::gtk {
namespace {

class DesktopServices final : public PlatformServices {
public:
    bool drives_web_view() const override { return false; }

    void attach(WebKitWebContext*, WebKitWebView* web_view, WebKitUserContentManager*) override {
        attach_print_dialog(web_view);
    }

    void pick_folder(GtkWindow* parent, const std::string& title, CallReplyPtr reply) override {
        gtk::pick_folder(parent, title, std::move(reply));
    }

    void show_message(GtkWindow* parent, const MessageRequest& request, CallReplyPtr reply) override {
        // A lambda holding the unique pointer itself could not be copied; shared ownership keeps
        // it copyable and the reply alive until the dialog is answered.
        std::shared_ptr<CallReply> answer(std::move(reply));
        gtk::show_message(parent, request, [answer](const nlohmann::json& label) { answer->value(label); });
    }
};

}  // namespace

std::unique_ptr<PlatformServices> desktop_services() { return std::make_unique<DesktopServices>(); }

}  // namespace korvane::gtk
