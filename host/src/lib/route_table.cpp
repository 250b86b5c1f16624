/*
 * Routes calls from the page to their handlers. handle decodes a message, looks its name up, lets
 * argument_problem compare the arguments with the declaration, then runs the handler and hands it
 * the reply; an earlier exit answers with an error instead. The constructor declares the two
 * listening operations, whose handlers share three containers with listened_or_held: events
 * listened for now, events listened for since the last reset, and payloads waiting for a first
 * listener.
 */
#include "lib/route_table.h"

#include "lib/bridge_call.h"
#include "lib/menu_model.h"
#include "lib/utf8.h"

namespace korvane {
namespace {

const char* type_text(ArgType type) {
    switch (type) {
    case ArgType::string: return "a string";
    case ArgType::event_name: return "an event name";
    case ArgType::boolean: return "true or false";
    case ArgType::any: break;
    }
    return "a value";
}

bool has_type(const nlohmann::json& value, ArgType type) {
    switch (type) {
    case ArgType::any: return true;
    case ArgType::string: return value.is_string();
    case ArgType::boolean: return value.is_boolean();
    case ArgType::event_name:
        // The string test must come first: get_ref throws when the value is not a string.
        return value.is_string() && is_valid_event_name(value.get_ref<const std::string&>());
    }
    return false;
}

}  // namespace

std::string argument_problem(std::string_view route, ArgWording wording,
                             const std::vector<ArgSpec>& required, const nlohmann::json& args) {
    for (const ArgSpec& spec : required) {
        auto it = args.find(spec.key);
        const bool present = it != args.end();
        if (present && has_type(*it, spec.type)) continue;
        std::string text(route);
        // Operation wording does not tell an absent key from a wrong type: both give
        // "platform:listen: event must be an event name".
        if (wording == ArgWording::operation)
            text += ": " + spec.key + " must be " + type_text(spec.type);
        else if (!present)
            text += ": missing key " + spec.key;
        else
            text += ": key " + spec.key + " must be " + type_text(spec.type);
        return text;
    }
    return {};
}

RouteTable::RouteTable() {
    declare("platform:listen", ArgWording::operation, {{"event", ArgType::event_name}},
            [this](const nlohmann::json& args, CallReplyPtr reply) {
        // handle has already checked that the key is present and holds an event name, so this
        // look-up in a const object cannot miss.
        const std::string event = args["event"].get<std::string>();
        listened_events_.insert(event);
        ever_listened_.insert(event);
        reply->null();
        auto held = held_events_.find(event);
        if (held == held_events_.end()) return;
        // The payload is moved out and its entry erased before delivery, so it goes out once and
        // the callback may change held_events_ without invalidating an iterator in use here.
        const std::string payload = std::move(held->second);
        held_events_.erase(held);
        if (deliver_held_) deliver_held_(event, payload);
    });
    declare("platform:unlisten", ArgWording::operation, {{"event", ArgType::event_name}},
            [this](const nlohmann::json& args, CallReplyPtr reply) {
        auto it = listened_events_.find(args["event"].get_ref<const std::string&>());
        // ever_listened_ keeps the name, so a later send is dropped instead of held.
        if (it != listened_events_.end()) listened_events_.erase(it);
        reply->null();
    });
}

void RouteTable::declare(std::string name, ArgWording wording, std::vector<ArgSpec> required,
                         RouteHandler handler) {
    // Declaring a name again replaces its route.
    routes_[std::move(name)] = Route{wording, std::move(required), std::move(handler)};
}

void RouteTable::handle(std::string_view message_literal, CallReplyPtr reply) {
    std::string error;
    std::optional<BridgeCall> call = parse_bridge_call(message_literal, error);
    if (!call) return reply->error(error);

    auto it = routes_.find(call->cmd);
    if (it == routes_.end()) {
        std::string text = "unknown command: ";
        append_utf8_lossy(text, call->cmd);
        return reply->error(text);
    }
    const Route& route = it->second;
    std::string problem = argument_problem(call->cmd, route.wording, route.required, call->args);
    if (!problem.empty()) return reply->error(problem);
    // The argument check comes first, so a bad argument is reported even for a route without a
    // handler.
    if (!route.handler) return reply->error(call->cmd + ": not available");
    route.handler(call->args, std::move(reply));
}

bool RouteTable::is_listened(std::string_view event) const { return listened_events_.contains(event); }

bool RouteTable::listened_or_held(const std::string& event, std::string payload_json) {
    if (is_listened(event)) return true;
    if (!ever_listened_.contains(event)) held_events_[event] = std::move(payload_json);
    return false;
}

std::vector<std::string> RouteTable::names() const {
    std::vector<std::string> names;
    for (const auto& [name, route] : routes_) names.push_back(name);
    return names;
}

}  // namespace korvane
