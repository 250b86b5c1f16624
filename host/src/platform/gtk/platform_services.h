#pragma once
// The platform services that the automated tests replace: picking a folder, showing a message
// and printing, and whether WebDriver may drive the web view. The program chooses one set at
// start (see automation.h) and uses it for its whole run.
#include <memory>
#include <string>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "lib/call_reply.h"
#include "lib/message_request.h"

namespace korvane::gtk {

class PlatformServices {
public:
    virtual ~PlatformServices() = default;

    // True when the web view must be created as controlled by automation.
    virtual bool drives_web_view() const = 0;
    // Called once the web view exists: printing, and automation's hold on the view.
    virtual void attach(WebKitWebContext* context, WebKitWebView* web_view,
                        WebKitUserContentManager* content_manager) = 0;
    // Answers the chosen folder's path, or null when none was chosen.
    virtual void pick_folder(GtkWindow* parent, const std::string& title, CallReplyPtr reply) = 0;
    // Answers the pressed button's label, or null.
    virtual void show_message(GtkWindow* parent, const MessageRequest& request, CallReplyPtr reply) = 0;
};

// The desktop's own: the native folder chooser, the message dialog and the print dialog.
std::unique_ptr<PlatformServices> desktop_services();

}  // namespace korvane::gtk
