/*
 * Checks how text from outside is turned into a JSON value: how deep it may nest, what happens to
 * numbers too large for a double, and how invalid text is described. Each test runs a table of
 * texts through the parser and compares the status, then the value or the problem that comes with
 * it.
 */
#include <cfloat>

#include <gtest/gtest.h>

#include "lib/json_input.h"
#include "lib/utf8.h"

namespace korvane {
namespace {

using nlohmann::json;
using Status = JsonInput::Status;

// Builds "[[...]]", an array nested to the given depth with nothing inside.
std::string arrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// The limit is 256 levels, and a surrounding object counts as one of them: arrays(255) inside an
// object makes 256 and passes, arrays(256) inside one makes 257 and fails. Unfinished text that is
// too deep is reported as too deep, because the limit is met before the end of the text.
TEST(JsonInput, NestingIsBoundedBeforeAValueIsBuilt) {
    struct Case {
        std::string text;
        Status status;
    };
    for (const Case& c : std::initializer_list<Case>{
             {arrays(256), Status::ok},
             {arrays(257), Status::too_deep},
             {"{\"a\":" + arrays(255) + "}", Status::ok},
             {"{\"a\":1,\"b\":" + arrays(256) + "}", Status::too_deep},
             {"{\"d\":" + arrays(100000) + "}", Status::too_deep},
             {std::string(100000, '['), Status::too_deep},  // deep and unfinished
         }) {
        const JsonInput input = parse_json_input(c.text);
        EXPECT_EQ(input.status, c.status) << c.text.substr(0, 30) << " (" << c.text.size() << " bytes)";
    }
    // What lies within the limit stays, so that a message can name it.
    EXPECT_EQ(parse_json_input("{\"cmd\":\"x\",\"args\":" + arrays(300) + "}").value.at("cmd"), "x");
    // If the outermost value itself runs too deep, nothing of it is kept and the value is null.
    EXPECT_TRUE(parse_json_input(std::string(100000, '[')).value.is_null());
}

// Numbers too large become plus or minus DBL_MAX and those too small become 0, while 1e308 still
// fits and stays. A whole number of 401 digits is clamped as well, without any exponent. Text in
// quotes that looks like such a number, as key or value, must stay untouched, even after an
// escaped quote.
TEST(JsonInput, NumbersBeyondTheRangeOfADoubleAreClampedNotFatal) {
    struct Case {
        std::string text;
        json value;
    };
    for (const Case& c : std::initializer_list<Case>{
             {R"({"a": 1, "big": 1e999})", {{"a", 1}, {"big", DBL_MAX}}},
             {R"([-1E+999, 1e-999, 0.5e400, 1e308])", {-DBL_MAX, 0.0, DBL_MAX, 1e308}},
             {"[1" + std::string(400, '0') + "]", {DBL_MAX}},
             {R"({"1e999": "1e999 \" 1e999", "n": 2e999})", {{"1e999", "1e999 \" 1e999"}, {"n", DBL_MAX}}},
         }) {
        const JsonInput input = parse_json_input(c.text);
        EXPECT_EQ(input.status, Status::ok) << c.text;
        EXPECT_EQ(input.value, c.value) << c.text;
    }
    // Clamping never makes invalid text valid.
    for (const char* text : {"[01e999]", "[1e999,]", "[+1e999]", "[1e999", "[1.e999]"}) {
        EXPECT_EQ(parse_json_input(text).status, Status::invalid) << text;
    }
}

TEST(JsonInput, InvalidTextNamesItsProblemInShortValidText) {
    struct Case {
        std::string text;
        std::string problem_part;
    };
    // The bytes ED A0 80 would encode a surrogate, which UTF-8 forbids. The string of 5000 letters
    // checks that a long input is not quoted in full in the problem.
    for (const Case& c : std::initializer_list<Case>{
             {R"({"s": "\ud800x"})", "surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF"},
             {"{\"s\": \"\xED\xA0\x80\"}", "ill-formed UTF-8 byte"},
             {"{\"s\": \"" + std::string(5000, 'x') + "\xFF\"}", "ill-formed UTF-8 byte"},
             {"{\"cmd\": ", "unexpected end of input"},
         }) {
        const JsonInput input = parse_json_input(c.text);
        EXPECT_EQ(input.status, Status::invalid) << c.problem_part;
        EXPECT_NE(input.problem.find(c.problem_part), std::string::npos) << input.problem;
        // The library's own prefix with its exception name must be gone. The bound of 210 bytes
        // and the UTF-8 check matter because the problem may quote part of the faulty input, and a
        // cut through a character would make the message itself invalid.
        EXPECT_FALSE(input.problem.starts_with("[json.exception")) << input.problem;
        EXPECT_TRUE(is_valid_utf8(input.problem)) << input.problem;
        EXPECT_LE(input.problem.size(), 210u) << input.problem;
    }
}

}  // namespace
}  // namespace korvane
