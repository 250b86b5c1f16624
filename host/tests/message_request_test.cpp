#include <gtest/gtest.h>

#include "lib/message_request.h"

namespace korvane {
namespace {

// Texts of a message come from outside (an update manifest): what could reorder or hide the
// words goes, the text's line feeds stay.
TEST(MessageRequest, TitleAndTextLoseHiddenCharacters) {
    struct Case {
        std::string given;
        std::string title;
        std::string text;
    };
    const Case cases[] = {
        {"新しいバージョン 9.9.9 があります", "新しいバージョン 9.9.9 があります", "新しいバージョン 9.9.9 があります"},
        {"1.\u202E0.2\u202C", "1.0.2", "1.0.2"},
        {"1.0\u200B\u200E\u2066\uFEFF\u00AD\U000E0041.2", "1.0.2", "1.0.2"},
        {"a\nb\tc\rd\u0085e\u2028f\x1B", "abcdef", "a\nbcdef"},
        {"bad \xFF byte", "bad \uFFFD byte", "bad \uFFFD byte"},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto request = message_request({{"text", c.given}, {"title", c.given}}, error);
        ASSERT_TRUE(request.has_value()) << error;
        EXPECT_EQ(request->title, c.title) << c.given;
        EXPECT_EQ(request->text, c.text) << c.given;
    }
}

}  // namespace
}  // namespace korvane
