#pragma once
// The one-shot answer to a bridge call: JSON text (parsed by the page) or an error message for
// the page's promise.
// Movable, so an operation that answers later (a dialog) can take it along.
#include <string>
#include <nlohmann/json.hpp>
#include <webkit2/webkit2.h>

namespace korvane::gtk {

class BridgeReply {
public:
    BridgeReply(WebKitScriptMessageReply* reply, JSCContext* context);
    BridgeReply(BridgeReply&& other) noexcept;
    BridgeReply(const BridgeReply&) = delete;
    BridgeReply& operator=(const BridgeReply&) = delete;
    BridgeReply& operator=(BridgeReply&&) = delete;
    ~BridgeReply();

    void json_text(const std::string& text);   // already-encoded JSON
    void value(const nlohmann::json& value);  // strings with invalid UTF-8 get U+FFFD
    void null() { json_text("null"); }
    void error(const std::string& message);

private:
    WebKitScriptMessageReply* reply_;
    JSCContext* context_;
};

}  // namespace korvane::gtk
