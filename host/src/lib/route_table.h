#pragma once
// The bridge's one contract: every name the page may call, the arguments each takes and the
// handler that answers it. A call is decoded, refused unless its name is declared, its
// arguments are checked against the declaration, and only then does a handler run. The table
// also keeps the events the page listens for (platform:listen / platform:unlisten), and holds an
// event sent before the page listens for it until it does: a key pressed while the page starts
// is acted on once the page is ready, not lost.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>
#include <nlohmann/json.hpp>

#include "lib/call_reply.h"

namespace korvane {

enum class ArgType {
    any,         // present, of any JSON type
    string,      // a JSON string
    event_name,  // a JSON string that is_valid_event_name accepts
    boolean,     // true or false
};

struct ArgSpec {
    std::string key;
    ArgType type;
};

// How a refused argument is worded: commands say "C: missing key K" and "C: key K must be a
// string"; platform operations say "O: K must be a string" for both.
enum class ArgWording { command, operation };

using RouteHandler = std::function<void(const nlohmann::json& args, CallReplyPtr reply)>;

class RouteTable {
public:
    // Declares platform:listen and platform:unlisten, answered by the table itself.
    RouteTable();
    RouteTable(const RouteTable&) = delete;
    RouteTable& operator=(const RouteTable&) = delete;

    // Declares `name` with its required arguments and the handler that answers it; a route
    // declared without a handler answers "NAME: not available".
    void declare(std::string name, ArgWording wording, std::vector<ArgSpec> required,
                 RouteHandler handler = nullptr);

    // Answers one message from the page: a JSON string literal of {"cmd", "args"}.
    void handle(std::string_view message_literal, CallReplyPtr reply);

    bool is_listened(std::string_view event) const;
    // True when the page listens for `event`. Else, when the page has not listened for it since it
    // loaded, the event is held (the latest payload of each name) and handed to the delivery set
    // by deliver_held_with once the page listens for it; an event the page stopped listening
    // for is dropped.
    bool listened_or_held(const std::string& event, std::string payload_json);
    void deliver_held_with(std::function<void(const std::string& event, const std::string& payload_json)> deliver) {
        deliver_held_ = std::move(deliver);
    }
    // A new document has replaced the page: its listeners start from none, and what was held for
    // the old one is dropped.
    void forget_listeners() {
        listened_events_.clear();
        ever_listened_.clear();
        held_events_.clear();
    }

    // Every declared name, in byte order.
    std::vector<std::string> names() const;

private:
    struct Route {
        ArgWording wording;
        std::vector<ArgSpec> required;
        RouteHandler handler;
    };

    std::map<std::string, Route, std::less<>> routes_;
    std::set<std::string, std::less<>> listened_events_;
    std::set<std::string, std::less<>> ever_listened_;
    std::map<std::string, std::string, std::less<>> held_events_;
    std::function<void(const std::string&, const std::string&)> deliver_held_;
};

// The refusal of `args` against `route`'s declared arguments, or empty when they fit.
std::string argument_problem(std::string_view route, ArgWording wording,
                             const std::vector<ArgSpec>& required, const nlohmann::json& args);

}  // namespace korvane
