/*
 * Decodes a call in two passes: the first turns the literal into a string, the second parses that
 * string as the call itself. So the literal "{\"cmd\":\"app_quit\"}" gives the object
 * {"cmd":"app_quit"}, and from it the command app_quit with empty arguments. The first check that
 * fails sets the error and ends the decoding.
 */
#include "lib/bridge_call.h"

#include "lib/json_input.h"

namespace korvane {

namespace {

std::string not_json(const std::string& problem) {
    return "bridge: the call is not valid JSON text (" + problem + ")";
}

}  // namespace

std::optional<BridgeCall> parse_bridge_call(std::string_view message_literal, std::string& error) {
    JsonInput message = parse_json_input(message_literal);
    if (message.status != JsonInput::Status::ok || !message.value.is_string()) {
        error = message.status == JsonInput::Status::invalid ? not_json(message.problem) : "bridge: the call must be JSON text";
        return std::nullopt;
    }

    JsonInput input = parse_json_input(message.value.get_ref<const std::string&>());
    nlohmann::json& call = input.value;
    // Worked out before the status checks because the too-deep message names the command when it
    // can. Testing is_object first keeps contains and the lookup off other JSON types.
    const bool named = call.is_object() && call.contains("cmd") && call["cmd"].is_string();

    if (input.status == JsonInput::Status::invalid) {
        error = not_json(input.problem);
        return std::nullopt;
    }
    if (input.status == JsonInput::Status::too_deep) {
        const std::string limit = std::to_string(kMaxJsonDepth);
        error = named ? "bridge: the arguments of " + call["cmd"].get<std::string>() + " nest deeper than " + limit + " levels"
                      : "bridge: the call nests deeper than " + limit + " levels";
        return std::nullopt;
    }
    if (!named) {
        error = "bridge: the call needs a command name";
        return std::nullopt;
    }
    // The default covers only an absent key: "args": null stays null and is refused below.
    nlohmann::json args = call.value("args", nlohmann::json::object());
    if (!args.is_object()) {
        error = "bridge: the arguments of " + call["cmd"].get<std::string>() + " must be an object";
        return std::nullopt;
    }
    return BridgeCall{call["cmd"].get<std::string>(), std::move(args)};
}

}  // namespace korvane
