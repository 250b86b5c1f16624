#include <random>

#include <gtest/gtest.h>

#include "lib/json_text.h"
#include "lib/utf8.h"

namespace korvane {
namespace {

const std::string kBad = "\xEF\xBF\xBD";

TEST(Utf8, LossyReplacesEachIllFormedPrefixOnce) {
    struct Case {
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {"plain ascii", "plain ascii"},
        {"日本語 ✓ 😀", "日本語 ✓ 😀"},
        {"a\xFF" "b", "a" + kBad + "b"},
        {"\xE3\x81", kBad},                                  // a character cut at the end
        {"\xF0\x9F\x98", kBad},
        {"\xE3\x81" "a", kBad + "a"},
        {"\xC0\xAF", kBad + kBad},                           // overlong
        {"\xE0\x80\x80", kBad + kBad + kBad},
        {"\xED\xA0\x80", kBad + kBad + kBad},                // surrogate
        {"\xF4\x90\x80\x80", kBad + kBad + kBad + kBad},     // above U+10FFFF
        {"\x80\x80", kBad + kBad},                           // stray continuation bytes
    };
    for (const Case& c : cases) {
        std::string appended;
        append_utf8_lossy(appended, c.input);
        EXPECT_EQ(appended, c.expected);
        std::string in_place = c.input;
        make_utf8_lossy(in_place);
        EXPECT_EQ(in_place, c.expected);
        EXPECT_EQ(is_valid_utf8(c.input), c.input == c.expected);
    }
}

// The vectorised check works on 32- and 64-byte blocks with state carried between them; the
// byte-at-a-time check is the reference. Tricky sequences are put at every offset around the
// block edges, and random texts drawn from the bytes that matter are compared as a whole.
TEST(Utf8, VectorisedCheckAgreesWithTheReference) {
    const std::string pieces[] = {
        "\xC2\x80", "\xDF\xBF", "\xC1\xBF", "\xE0\xA0\x80", "\xE0\x9F\xBF", "\xED\x9F\xBF",
        "\xED\xA0\x80", "\xEF\xBF\xBF", "\xF0\x90\x80\x80", "\xF0\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF",
        "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xFF", "\x80", "\xE3\x81", "\xF0\x9F\x98", "\xC3",
    };
    for (const std::string& piece : pieces) {
        for (std::size_t offset = 0; offset < 140; ++offset) {
            for (std::size_t length : {offset + piece.size(), std::size_t(160)}) {
                std::string text(length, 'a');
                text.replace(offset, piece.size(), piece);
                ASSERT_EQ(is_valid_utf8(text), is_valid_utf8_scalar(text))
                    << "piece " << testing::PrintToString(piece) << " at " << offset << " of " << length;
            }
        }
    }
    const unsigned char alphabet[] = {'a', 0x00, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0,
                                      0xC2, 0xDF, 0xE0, 0xE3, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
    std::mt19937 random(12345);
    int valid_seen = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const std::size_t length = random() % 200;
        while (text.size() < length) {
            // Mostly well-formed characters, so that long valid runs and late faults occur.
            switch (random() % 6) {
                case 0: text += alphabet[random() % sizeof alphabet]; break;
                case 1: text += "é"; break;
                case 2: text += "あ"; break;
                case 3: text += "😀"; break;
                default: text += static_cast<char>('a' + random() % 26);
            }
        }
        const bool expected = is_valid_utf8_scalar(text);
        valid_seen += expected;
        ASSERT_EQ(is_valid_utf8(text), expected) << testing::PrintToString(text);
    }
    EXPECT_GT(valid_seen, 100) << "the random texts should include valid ones";
}

TEST(Utf8, NextCodePointAndPaths) {
    const std::string text = "aé😀\xFF";
    std::size_t pos = 0;
    EXPECT_EQ(next_code_point(text, pos), U'a');
    EXPECT_EQ(next_code_point(text, pos), U'é');
    EXPECT_EQ(next_code_point(text, pos), U'😀');
    EXPECT_EQ(next_code_point(text, pos), U'\uFFFD');
    EXPECT_EQ(pos, text.size());
    EXPECT_EQ(path_to_utf8("/tmp/d\xE9j\xE0"), "/tmp/d" + kBad + "j" + kBad);
    EXPECT_EQ(path_to_utf8("/tmp/取扱説明書"), "/tmp/取扱説明書");
}

TEST(JsonText, EscapesLikeTheStandardWriter) {
    std::string control;
    for (int c = 0; c < 0x20; ++c) control += static_cast<char>(c);
    EXPECT_EQ(json_string(control),
              "\"\\u0000\\u0001\\u0002\\u0003\\u0004\\u0005\\u0006\\u0007\\b\\t\\n\\u000b\\f\\r"
              "\\u000e\\u000f\\u0010\\u0011\\u0012\\u0013\\u0014\\u0015\\u0016\\u0017\\u0018\\u0019"
              "\\u001a\\u001b\\u001c\\u001d\\u001e\\u001f\"");
    // Long enough for the vectorised scan, with specials right at and after its 16-byte steps.
    EXPECT_EQ(json_string("0123456789abcde\"/日本\\\x7F" "0123456789abcdef\n"),
              "\"0123456789abcde\\\"/日本\\\\\x7F" "0123456789abcdef\\n\"");
}

}  // namespace
}  // namespace korvane
