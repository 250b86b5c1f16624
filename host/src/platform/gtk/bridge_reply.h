#pragma once
// The answer to one bridge call, given to the page's promise: JSON text or an error message.
// It holds the engine's reply object, so an operation that answers later (a dialog) can keep it.
#include <string>
#include <webkit2/webkit2.h>

#include "lib/call_reply.h"

namespace korvane::gtk {

class BridgeReply final : public CallReply {
public:
    BridgeReply(WebKitScriptMessageReply* reply, JSCContext* context);
    BridgeReply(const BridgeReply&) = delete;
    BridgeReply& operator=(const BridgeReply&) = delete;
    ~BridgeReply() override;

    void json_text(const std::string& text) override;
    void error(const std::string& message) override;

private:
    WebKitScriptMessageReply* reply_;
    JSCContext* context_;
};

}  // namespace korvane::gtk
