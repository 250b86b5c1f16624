#pragma once
// The bridge's one contract: every name the page may call, the arguments each takes and the
// handler that answers it. A call is decoded, refused unless its name is declared, its
// arguments are checked against the declaration, and only then does a handler run. The table
// also keeps the events the page listens for (platform:listen / platform:unlisten).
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
    // A new document has replaced the page: its listeners start from none.
    void forget_listeners() { listened_events_.clear(); }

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
};

// The refusal of `args` against `route`'s declared arguments, or empty when they fit.
std::string argument_problem(std::string_view route, ArgWording wording,
                             const std::vector<ArgSpec>& required, const nlohmann::json& args);

}  // namespace korvane
