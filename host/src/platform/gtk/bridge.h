#pragma once
// The host's side of the page bridge: the script message handler "korvane" with reply. Each
// call from the page goes to the route table, which decodes, checks and answers it; host
// events go back to the page for the names the table records as listened.
#include <string>
#include <webkit2/webkit2.h>

#include "lib/route_table.h"

namespace korvane::gtk {

class Bridge {
public:
    // `routes` must outlive the bridge.
    Bridge(RouteTable& routes, WebKitUserContentManager* content_manager, WebKitWebView* web_view);

    // Calls window.__korvaneHostEvent(name, payload) in the page when the page listens for
    // `name`, or once it starts to (see RouteTable::listened_or_held). Failures are ignored.
    void emit(const std::string& name, const std::string& payload_json);

private:
    static gboolean on_message(WebKitUserContentManager*, JSCValue* message,
                               WebKitScriptMessageReply* reply, gpointer self);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
    bool page_is_shown() const;
    void send(const std::string& name, const std::string& payload_json);

    RouteTable& routes_;
    WebKitWebView* web_view_;
};

}  // namespace korvane::gtk
