/*
 * Carries calls from the page to the route table and host events back to the page. A call is
 * wrapped in a reply object, checked, and handed over together with that reply, which the table's
 * side may answer later. An event passes the table's listener check before it is sent as a script.
 */
#include "platform/gtk/bridge.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "lib/json_text.h"
#include "platform/gtk/bridge_reply.h"
#include "platform/gtk/page_scheme.h"

namespace korvane::gtk {

Bridge::Bridge(RouteTable& routes, WebKitUserContentManager* content_manager, WebKitWebView* web_view)
    : routes_(routes), web_view_(web_view) {
    webkit_user_content_manager_register_script_message_handler_with_reply(content_manager, "korvane",
                                                                            nullptr);
    g_signal_connect(content_manager, "script-message-with-reply-received::korvane",
                     G_CALLBACK(on_message), this);
    g_signal_connect(web_view, "load-changed", G_CALLBACK(on_load_changed), this);
    // Held events go straight to send, without the checks emit made when they came in.
    routes_.deliver_held_with([this](const std::string& name, const std::string& payload_json) {
        send(name, payload_json);
    });
}

bool Bridge::page_is_shown() const {
    const char* uri = webkit_web_view_get_uri(web_view_);
    return uri && is_page_url(uri);
}

gboolean Bridge::on_message(WebKitUserContentManager*, JSCValue* message,
                            WebKitScriptMessageReply* raw_reply, gpointer self_ptr) {
    auto& self = *static_cast<Bridge*>(self_ptr);
    auto reply = std::make_unique<BridgeReply>(raw_reply, jsc_value_get_context(message));

    // Only the page itself, loaded from the page scheme, may call the host.
    if (!self.page_is_shown()) {
        reply->error("bridge: calls are only answered for the application page");
        return TRUE;
    }
    if (!jsc_value_is_string(message)) {
        reply->error("bridge: the call must be JSON text");
        return TRUE;
    }
    // Taken as a JSON string literal, which keeps a lone surrogate as an escape (its UTF-8
    // form would silently end there).
    char* literal = jsc_value_to_json(message, 0);
    // The view points into `literal`, which is freed right after, so the table must copy whatever
    // it keeps. A null literal becomes an empty view.
    self.routes_.handle(literal ? std::string_view(literal) : std::string_view(), std::move(reply));
    g_free(literal);
    return TRUE;
}

void Bridge::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self_ptr) {
    // At commit the new document replaces the old one, whose listeners are gone with it; when a
    // load merely starts, the old page is still there.
    if (event == WEBKIT_LOAD_COMMITTED) static_cast<Bridge*>(self_ptr)->routes_.forget_listeners();
}

void Bridge::emit(const std::string& name, const std::string& payload_json) {
    // The payload goes into the script unquoted, so text that is not JSON would run as code or
    // break the call.
    if (!page_is_shown() || !nlohmann::json::accept(payload_json)) return;
    if (routes_.listened_or_held(name, payload_json)) send(name, payload_json);
}

void Bridge::send(const std::string& name, const std::string& payload_json) {
    // The name "saved" with payload {"n":1} ends the script in ("saved",{"n":1}). The && makes it
    // a no-op in a page that has not defined the function yet.
    std::string script = "window.__korvaneHostEvent&&window.__korvaneHostEvent(" +
                         compact_json(name) + "," + payload_json + ")";
    webkit_web_view_evaluate_javascript(web_view_, script.c_str(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace korvane::gtk
