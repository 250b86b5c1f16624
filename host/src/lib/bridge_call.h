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
std::optional<BridgeCall> parse_bridge_call(std::string_view text, std::string& error);

}  // namespace korvane
