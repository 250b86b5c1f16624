#include "platform/gtk/bridge.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "lib/bridge_call.h"
#include "lib/dispatcher.h"
#include "lib/menu_model.h"
#include "platform/gtk/bridge_reply.h"
#include "platform/gtk/host_app.h"
#include "platform/gtk/page_scheme.h"
#include "platform/gtk/platform_ops.h"

namespace korvane::gtk {
namespace {

constexpr const char* kHandlerName = "korvane";

// The message must be a string. It is taken as a JSON string literal, which keeps a lone
// surrogate as an escape (its UTF-8 form would silently end there).
std::optional<BridgeCall> parse_call(JSCValue* message, std::string& error) {
    if (!jsc_value_is_string(message)) {
        error = "bridge: the call must be JSON text";
        return std::nullopt;
    }
    char* literal = jsc_value_to_json(message, 0);
    std::optional<BridgeCall> call = parse_bridge_call(literal ? std::string_view(literal) : std::string_view(), error);
    g_free(literal);
    return call;
}

std::optional<std::string> event_argument(const nlohmann::json& args) {
    auto it = args.find("event");
    if (it == args.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace

Bridge::Bridge(HostApp& host, WebKitUserContentManager* content_manager, WebKitWebView* web_view)
    : host_(host), web_view_(web_view) {
    webkit_user_content_manager_register_script_message_handler_with_reply(content_manager,
                                                                            kHandlerName, nullptr);
    g_signal_connect(content_manager, "script-message-with-reply-received::korvane",
                     G_CALLBACK(on_message), this);
    g_signal_connect(web_view, "load-changed", G_CALLBACK(on_load_changed), this);
}

bool Bridge::page_is_shown() const {
    const char* uri = webkit_web_view_get_uri(web_view_);
    return uri && is_page_url(uri);
}

gboolean Bridge::on_message(WebKitUserContentManager*, JSCValue* message,
                            WebKitScriptMessageReply* raw_reply, gpointer self_ptr) {
    auto& self = *static_cast<Bridge*>(self_ptr);
    BridgeReply reply(raw_reply, jsc_value_get_context(message));

    // Only the page itself, loaded from the page scheme, may call the host.
    if (!self.page_is_shown()) {
        reply.error("bridge: calls are only answered for the application page");
        return TRUE;
    }
    std::string error;
    auto call = parse_call(message, error);
    if (!call) {
        reply.error(error);
        return TRUE;
    }

    if (call->cmd == "platform:listen" || call->cmd == "platform:unlisten") {
        auto event = event_argument(call->args);
        if (!event || !is_valid_event_name(*event)) {
            reply.error(call->cmd + ": event must be an event name");
            return TRUE;
        }
        if (call->cmd == "platform:listen")
            self.listened_events_.insert(*event);
        else
            self.listened_events_.erase(*event);
        reply.null();
        return TRUE;
    }
    if (is_platform_operation(call->cmd)) {
        run_platform_operation(call->cmd, call->args, self.host_.window(),
                               std::make_unique<BridgeReply>(std::move(reply)));
        return TRUE;
    }

    // The dispatcher runs the seven commands and declines every other name without running
    // anything, with the bridge's own rejection text.
    AppState* state = self.host_.state();
    if (!state) {
        reply.error("bridge: the host is not ready");
        return TRUE;
    }
    DispatchOutcome outcome = dispatch(call->cmd, call->args, *state, self.host_);
    if (outcome.kind == DispatchOutcome::Kind::ok)
        reply.json_text(outcome.text);
    else
        reply.error(outcome.text);
    return TRUE;
}

void Bridge::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self_ptr) {
    // A new document has replaced the page (a reload): its listeners start from none.
    if (event == WEBKIT_LOAD_COMMITTED) static_cast<Bridge*>(self_ptr)->listened_events_.clear();
}

void Bridge::emit(const std::string& name, const std::string& payload_json) {
    if (!page_is_shown() || !listened_events_.contains(name)) return;
    if (!nlohmann::json::accept(payload_json)) return;
    std::string script = "window.__korvaneHostEvent&&window.__korvaneHostEvent(" +
                         nlohmann::json(name).dump(-1, ' ', false,
                                                   nlohmann::json::error_handler_t::replace) +
                         "," + payload_json + ")";
    webkit_web_view_evaluate_javascript(web_view_, script.c_str(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace korvane::gtk
