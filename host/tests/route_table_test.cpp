/*
 * Checks the table that takes calls from the page, validates them and passes them to handlers, and
 * that tracks which events the page listens for. A call arrives as a JSON string literal whose
 * content is again JSON, with a command name and arguments; handle() answers through a reply
 * object that the handler may keep. The fixture records each handler run and each kept reply, so a
 * test can tell a refusal from a run. The event tests use the built-in listen and unlisten
 * commands and the store for events sent too early.
 */
#include <gtest/gtest.h>

#include "lib/route_table.h"
#include "test_support.h"

namespace korvane {
namespace {

using nlohmann::json;
using test::Answer;
using Kind = Answer::Kind;

// A table with two routes of its own, whose handlers note each run and keep the deferred reply.
class Routes : public ::testing::Test {
protected:
    void SetUp() override {
        // The two wordings give different refusals for the same fault: the command form tells a
        // missing key from a wrong type, the operation form has one sentence for both.
        routes.declare("echo", ArgWording::command, {{"text", ArgType::string}, {"extra", ArgType::any}},
                       [this](const json& args, CallReplyPtr reply) {
            runs.push_back(args);
            reply->value(args["text"]);
        });
        routes.declare("later", ArgWording::operation, {}, [this](const json& args, CallReplyPtr reply) {
            runs.push_back(args);
            // Taking ownership of the reply keeps the call open after the handler returns.
            kept.push_back(std::move(reply));
        });
    }
    Answer send(const std::string& message_literal) {
        // Shared, because the reply writes into the Answer and may outlive this function when a
        // handler keeps it. The returned copy shows the state at the moment handle() came back, so
        // a later answer does not reach it.
        auto answer = std::make_shared<Answer>();
        routes.handle(message_literal, std::make_unique<test::RecordingReply>(answer));
        return *answer;
    }
    Answer call(std::string_view cmd, const json& args = json::object()) {
        return send(test::call_message(cmd, args));
    }

    RouteTable routes;
    std::vector<json> runs;
    std::vector<CallReplyPtr> kept;
};

TEST_F(Routes, RefusesBeforeAnyHandlerRuns) {
    // 300 nested arrays, well past the limit of 256 levels named in the expected error.
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    struct Case {
        std::string message;  // the literal as the bridge hands it over
        std::string error;
    };
    // Command names must match exactly, including case and trailing blanks. Arguments are checked
    // in the order declared, so with "text" absent and "extra" given, "text" is reported;
    // ArgType::any accepts every type but still needs the key. The cut-off message {"cmd":"echo"
    // is 13 characters long, which is why its error points to column 14. "42" is a number and not
    // a string literal, so it holds no JSON text to parse.
    for (const Case& c : std::initializer_list<Case>{
             {test::call_message("Echo", {{"text", "a"}}), "unknown command: Echo"},
             {test::call_message("echo ", {{"text", "a"}}), "unknown command: echo "},
             {test::call_message("", json::object()), "unknown command: "},
             {test::call_message("echo", {{"extra", 1}}), "echo: missing key text"},
             {test::call_message("echo", {{"text", 1}, {"extra", 1}}), "echo: key text must be a string"},
             {test::call_message("echo", {{"text", "a"}}), "echo: missing key extra"},
             {json(R"({"cmd":"echo","args":[]})").dump(), "bridge: the arguments of echo must be an object"},
             {json(R"({"args":{}})").dump(), "bridge: the call needs a command name"},
             {json(R"({"cmd":"echo","args":{"text":)" + deep + "}}").dump(),
              "bridge: the arguments of echo nest deeper than 256 levels"},
             {json(R"({"cmd":"echo")").dump(),
              "bridge: the call is not valid JSON text (parse error at line 1, column 14: syntax error while "
              "parsing object - unexpected end of input; expected '}')"},
             {"42", "bridge: the call must be JSON text"},
         }) {
        EXPECT_EQ(send(c.message), (Answer{Kind::error, c.error})) << c.message.substr(0, 80);
    }
    // Every message above is turned down before dispatch; a handler that had run would have left
    // an entry here.
    EXPECT_TRUE(runs.empty());
}

TEST_F(Routes, RunsTheHandlerWithTheCheckedArguments) {
    // A null value is present; keys the route does not declare pass through untouched.
    const json args = {{"text", "日本"}, {"extra", nullptr}, {"more", 1}};
    // The answer holds the value as JSON text, so the string keeps its quotes.
    EXPECT_EQ(call("echo", args), (Answer{Kind::value, R"("日本")"}));
    EXPECT_EQ(runs, std::vector<json>{args});
}

TEST_F(Routes, AHandlerMayAnswerLater) {
    const auto answer = std::make_shared<Answer>();
    // Calls handle() directly, since the test must watch the same Answer before and after the
    // reply is used; send() would return only a copy.
    routes.handle(test::call_message("later", json::object()), std::make_unique<test::RecordingReply>(answer));
    EXPECT_EQ(answer->kind, Kind::none) << "not answered while the handler keeps the reply";
    ASSERT_EQ(kept.size(), 1u);
    kept[0]->error("closed");
    EXPECT_EQ(*answer, (Answer{Kind::error, "closed"}));
}

TEST_F(Routes, DeclaredWithoutHandlerIsNotAvailable) {
    routes.declare("pending", ArgWording::operation, {{"title", ArgType::string}});
    // Arguments are checked before the missing handler is noticed, so a bad call gets the same
    // refusal it would get from a finished route.
    EXPECT_EQ(call("pending"), (Answer{Kind::error, "pending: title must be a string"}));
    EXPECT_EQ(call("pending", {{"title", "t"}}), (Answer{Kind::error, "pending: not available"}));
    EXPECT_EQ(call("undeclared"), (Answer{Kind::error, "unknown command: undeclared"}));
}

TEST_F(Routes, ListenAndUnlisten) {
    const Answer null_answer{Kind::value, "null"};
    EXPECT_FALSE(routes.is_listened("menu:open-folder"));
    EXPECT_EQ(call("platform:listen", {{"event", "menu:open-folder"}}), null_answer);
    EXPECT_EQ(call("platform:listen", {{"event", "menu:open-folder"}}), null_answer) << "twice is once";
    EXPECT_EQ(call("platform:listen", {{"event", "更新/確認_1"}}), null_answer);
    EXPECT_TRUE(routes.is_listened("menu:open-folder"));
    EXPECT_TRUE(routes.is_listened("更新/確認_1"));
    EXPECT_FALSE(routes.is_listened("MENU:OPEN-FOLDER"));

    EXPECT_EQ(call("platform:unlisten", {{"event", "menu:open-folder"}}), null_answer);
    // Unlistening is as forgiving as listening: an event that was never registered still answers
    // null.
    EXPECT_EQ(call("platform:unlisten", {{"event", "never-listened"}}), null_answer);
    EXPECT_FALSE(routes.is_listened("menu:open-folder"));
    EXPECT_TRUE(routes.is_listened("更新/確認_1"));

    // Letters beyond ASCII, digits, ":", "-", "/" and "_" passed above; the empty name, blanks,
    // "." and angle brackets do not, nor does a value that is not a string.
    for (const json& event : {json(""), json("a b"), json("a.b"), json("<x>"), json(5), json(nullptr)}) {
        EXPECT_EQ(call("platform:listen", {{"event", event}}),
                  (Answer{Kind::error, "platform:listen: event must be an event name"}))
            << event;
    }
    routes.forget_listeners();
    EXPECT_FALSE(routes.is_listened("更新/確認_1"));
}

// An event sent while the page starts, before it listens for it, reaches the page once it does.
TEST_F(Routes, EventsBeforeTheFirstListenAreHeld) {
    std::vector<std::string> delivered;
    routes.deliver_held_with([&](const std::string& event, const std::string& payload) {
        delivered.push_back(event + " " + payload);
    });
    // False tells the caller not to deliver now; the event was held instead. The second call for
    // the same event replaces the payload, so the first listen delivers one entry with "1" and not
    // two.
    EXPECT_FALSE(routes.listened_or_held("menu:open-folder", "null"));
    EXPECT_FALSE(routes.listened_or_held("menu:open-folder", "1")) << "held once, the latest payload";
    EXPECT_FALSE(routes.listened_or_held("menu:reload", "null"));
    call("platform:listen", {{"event", "menu:open-folder"}});
    EXPECT_EQ(delivered, std::vector<std::string>{"menu:open-folder 1"});
    // Once listened to, the answer is true and nothing is stored: sending is up to the caller, so
    // delivered does not grow.
    EXPECT_TRUE(routes.listened_or_held("menu:open-folder", "null"));
    call("platform:listen", {{"event", "menu:open-folder"}});
    EXPECT_EQ(delivered.size(), 1u) << "delivered once";

    // Stopped listening: dropped, not kept for a later listen.
    call("platform:unlisten", {{"event", "menu:open-folder"}});
    // False again, but this time nothing is held. The return value does not tell the two cases
    // apart; only the next listen shows that no delivery follows.
    EXPECT_FALSE(routes.listened_or_held("menu:open-folder", "null"));
    call("platform:listen", {{"event", "menu:open-folder"}});
    EXPECT_EQ(delivered.size(), 1u);

    // A new page: what was held for the old one is gone.
    routes.forget_listeners();
    // "menu:reload" was held near the start and never listened for, so it would be delivered here
    // if forget_listeners() cleared only the listeners.
    call("platform:listen", {{"event", "menu:reload"}});
    EXPECT_EQ(delivered.size(), 1u);
}

}  // namespace
}  // namespace korvane
