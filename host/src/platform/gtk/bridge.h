#pragma once
// The host's side of the page bridge: the script message handler "korvane" with reply. Each
// call is one JSON text {"cmd", "args"}; the seven host commands go to the dispatcher, the
// granted platform operations are answered here, anything else is refused before any host code
// runs. Host events go back to the page for the names it has subscribed to.
#include <set>
#include <string>
#include <webkit2/webkit2.h>

namespace korvane::gtk {

class HostApp;

class Bridge {
public:
    Bridge(HostApp& host, WebKitUserContentManager* content_manager, WebKitWebView* web_view);

    // Calls window.__korvaneHostEvent(name, payload) in the page when the page listens for
    // `name`. Failures are ignored.
    void emit(const std::string& name, const std::string& payload_json);

private:
    static gboolean on_message(WebKitUserContentManager*, JSCValue* message,
                               WebKitScriptMessageReply* reply, gpointer self);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
    bool page_is_shown() const;

    HostApp& host_;
    WebKitWebView* web_view_;
    std::set<std::string, std::less<>> listened_events_;
};

}  // namespace korvane::gtk
