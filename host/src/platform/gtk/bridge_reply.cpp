#include "platform/gtk/bridge_reply.h"

#include <utility>

namespace korvane::gtk {

BridgeReply::BridgeReply(WebKitScriptMessageReply* reply, JSCContext* context)
    : reply_(webkit_script_message_reply_ref(reply)),
      context_(JSC_CONTEXT(g_object_ref(context))) {}

BridgeReply::~BridgeReply() {
    if (reply_) webkit_script_message_reply_unref(reply_);
    if (context_) g_object_unref(context_);
}

void BridgeReply::json_text(const std::string& text) {
    if (!reply_) return;
    // The answer travels as JSON text and the page parses it: a JSON value built here would be
    // re-encoded by the engine on its way to the page, which does not keep the key order that
    // book records and settings promise.
    JSCValue* value = jsc_value_new_string(context_, text.c_str());
    webkit_script_message_reply_return_value(reply_, value);
    g_object_unref(value);
    webkit_script_message_reply_unref(std::exchange(reply_, nullptr));
}

void BridgeReply::error(const std::string& message) {
    if (!reply_) return;
    webkit_script_message_reply_return_error_message(reply_, message.c_str());
    webkit_script_message_reply_unref(std::exchange(reply_, nullptr));
}

}  // namespace korvane::gtk
