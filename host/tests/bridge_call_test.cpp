/*
 * Checks how a bridge message becomes a command with arguments, and which error text a refused one
 * gives. A message is JSON twice over: a string literal whose content is again JSON text. Both
 * tests run a table of cases through the parser, and the failing cases cover each layer
 * separately.
 */
#include <gtest/gtest.h>

#include "lib/bridge_call.h"

namespace korvane {
namespace {

using nlohmann::json;

// Nested empty arrays: a depth of 2 gives "[[]]".
std::string arrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// The page's message as the bridge hands it over: a JSON string literal.
std::string literal(const std::string& text) { return json(text).dump(); }

TEST(BridgeCall, DecodesCommandAndArguments) {
    struct Case {
        std::string text;
        std::string cmd;
        json args;
    };
    // The second case shows that missing arguments become an empty object, the third that an
    // escaped surrogate pair arrives as one four-byte UTF-8 character.
    for (const Case& c : std::initializer_list<Case>{
             {R"({"cmd":"md_read_folder","args":{"folder":"/a"}})", "md_read_folder", {{"folder", "/a"}}},
             {R"({"cmd":"db_get_settings"})", "db_get_settings", json::object()},
             {R"({"cmd":"db_save_settings","args":{"patch":{"s":"\ud83d\ude00"}}})", "db_save_settings",
              {{"patch", {{"s", "\xF0\x9F\x98\x80"}}}}},
             // The call itself is level 1 and its arguments level 2: 254 more fit inside them.
             {R"({"cmd":"x","args":{"a":)" + arrays(254) + "}}", "x", {{"a", json::parse(arrays(254))}}},
         }) {
        std::string error;
        const std::optional<BridgeCall> call = parse_bridge_call(literal(c.text), error);
        // Stops here on failure, since the lines below dereference the call.
        ASSERT_TRUE(call) << c.text.substr(0, 60) << ": " << error;
        EXPECT_EQ(call->cmd, c.cmd);
        EXPECT_EQ(call->args, c.args);
    }
}

TEST(BridgeCall, RejectionsNameTheRealCause) {
    struct Case {
        std::string text;
        std::string error;  // the whole text, or its beginning when it ends with "…"
        // When false, the text is wrapped by `literal` first. Empty text therefore appears twice:
        // once as an empty string literal and once as no message at all.
        bool literal = false;  // `text` is the message literal itself
    };
    // The two surrogate cases differ in the layer that fails. Wrapped, the escape survives the
    // outer decoding and the inner text fails at column 55, the "x" after the escape. Given raw,
    // the outer literal fails at the same "x", now at column 67: one opening quote and 11
    // backslashes before inner quotes come first. For depth, 255 arrays below the call and its
    // arguments make 257 levels, one too many; the message names the command, unless the call
    // itself is only arrays and has none.
    for (const Case& c : std::initializer_list<Case>{
             {R"({"cmd":"db_save_settings","args":{"patch":{"s":"\ud800x"}}})",
              "bridge: the call is not valid JSON text (parse error at line 1, column 55: syntax error while "
              "parsing value - invalid string: surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF; "
              "last read: '\"\\ud800x')"},
             // A lone surrogate in the message itself, and bytes that are not UTF-8.
             {R"("{\"cmd\":\"db_save_settings\",\"args\":{\"patch\":{\"s\":\"\ud800x\"}}}")",
              "bridge: the call is not valid JSON text (parse error at line 1, column 67: syntax error while "
              "parsing value - invalid string: surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF; "
              "last read: '\"{\\\"cmd\\\"…", true},
             {"\"{\\\"cmd\\\":\\\"x\xED\xA0\x80\\\"}\"", "bridge: the call is not valid JSON text (…", true},
             {"", "bridge: the call is not valid JSON text (…"},
             {"", "bridge: the call is not valid JSON text (…", true},
             {"{}", "bridge: the call must be JSON text", true},
             {R"({"cmd":"db_save_settings","args":{"patch":)" + arrays(100000) + "}}",
              "bridge: the arguments of db_save_settings nest deeper than 256 levels"},
             {R"({"cmd":"x","args":{"a":)" + arrays(255) + "}}", "bridge: the arguments of x nest deeper than 256 levels"},
             {arrays(100000), "bridge: the call nests deeper than 256 levels"},
             {R"({"args":{}})", "bridge: the call needs a command name"},
             {R"({"cmd":5})", "bridge: the call needs a command name"},
             {R"(["db_get_settings"])", "bridge: the call needs a command name"},
             {R"({"cmd":"md_read_folder","args":[1]})", "bridge: the arguments of md_read_folder must be an object"},
         }) {
        std::string error;
        EXPECT_FALSE(parse_bridge_call(c.literal ? c.text : literal(c.text), error)) << c.text.substr(0, 60);
        // The "…" mark takes three bytes in UTF-8, so three are cut off before the beginning is
        // compared.
        if (c.error.ends_with("…"))
            EXPECT_TRUE(error.starts_with(c.error.substr(0, c.error.size() - 3))) << error;
        else
            EXPECT_EQ(error, c.error);
    }
}

}  // namespace
}  // namespace korvane
