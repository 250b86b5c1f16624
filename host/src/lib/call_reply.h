#pragma once
// The one answer to a call from the page: JSON text for its promise, or an error message.
// A handler may answer at once or keep the reply and answer later (a dialog answers when the
// user has chosen). The platform layer implements it; tests record what it was given.
#include <memory>
#include <string>
#include <nlohmann/json.hpp>

#include "lib/json_text.h"

namespace korvane {

class CallReply {
public:
    virtual ~CallReply() = default;

    // Already-encoded JSON text, handed to the page unchanged.
    virtual void json_text(const std::string& text) = 0;
    // The message of the error the page's promise is rejected with.
    virtual void error(const std::string& message) = 0;

    void value(const nlohmann::json& value) { json_text(compact_json(value)); }
    void null() { json_text("null"); }
};

using CallReplyPtr = std::unique_ptr<CallReply>;

}  // namespace korvane
