#pragma once
// One call from the page as it arrives on the bridge: JSON text {"cmd": name, "args": object}.
#include <optional>
#include <string>
#include <string_view>
#include <nlohmann/json.hpp>

namespace korvane {

struct BridgeCall {
    std::string cmd;
    nlohmann::json args;  // always an object; a call without "args" has none
};

// The decoded call, or none with `error` set to the bridge's rejection text: text that is not
// JSON (naming the parser's reason), a call nested deeper than kMaxJsonDepth (naming the
// command), no command name, or arguments that are not an object.
//
// The page's message is a JavaScript string, handed over here written as a JSON string
// literal: unlike its UTF-8 form, which ends early at a lone surrogate, the literal keeps such
// a surrogate as an escape, so that the rejection can name it.
std::optional<BridgeCall> parse_bridge_call(std::string_view message_literal, std::string& error);

}  // namespace korvane
