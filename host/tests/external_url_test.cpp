#include <gtest/gtest.h>

#include <string>

#include "lib/external_url.h"

namespace korvane {
namespace {

TEST(ExternalUrl, SchemeInAnyLetterCase) {
    const std::pair<const char*, bool> cases[] = {
        {"HTTPS://EXAMPLE.COM/", true},
        {"Http://example.com/page", true},
        {"hTtPs://example.com", true},
        {"MAILTO:someone@example.com", true},
        {"Tel:0123456789", true},
        // Only the scheme is case-insensitive: the rest of the pattern is unchanged.
        {"HTTPS://-x.com", false},
        {"HTTPS://x", false},
        {"HTTPS:/example.com", false},
        {"HTTPSS://example.com", false},
        {"FTP://example.com", false},
        {"JAVASCRIPT:alert(1)", false},
        {"FILE:///etc/passwd", false},
    };
    for (const auto& [url, allowed] : cases) EXPECT_EQ(is_allowed_external_url(url), allowed) << url;
}

TEST(ExternalUrl, RefusesControlFormatAndSeparatorCharactersAnywhere) {
    const std::string base = "https://example.com/a";
    // Each character inside the host, in the path and at the very end.
    const std::pair<std::string, const char*> hiding[] = {
        // Cc: C0, DEL and C1
        {std::string(1, '\0'), "NUL"},  {"\x01", "U+0001"},  {"\t", "tab"},
        {"\n", "line feed"},           {"\r", "carriage return"}, {"\x1B", "escape"},
        {"\x1F", "U+001F"},            {"\x7F", "DEL"},      {"\u0080", "U+0080"},
        {"\u0085", "next line"},       {"\u009F", "U+009F"},
        // Cf: bidirectional marks, embeddings, overrides and isolates
        {"\u200E", "left-to-right mark"}, {"\u200F", "right-to-left mark"}, {"\u061C", "Arabic letter mark"},
        {"\u202A", "U+202A"},          {"\u202B", "U+202B"},  {"\u202C", "U+202C"},
        {"\u202D", "U+202D"},          {"\u202E", "U+202E"},
        {"\u2066", "U+2066"},          {"\u2067", "U+2067"},  {"\u2068", "U+2068"},
        {"\u2069", "U+2069"},
        // Cf: invisible characters
        {"\u200B", "zero width space"}, {"\u200D", "zero width joiner"}, {"\u2060", "word joiner"},
        {"\uFEFF", "byte-order mark"}, {"\u00AD", "soft hyphen"},    {"\u206A", "U+206A"},
        {"\uFFF9", "interlinear annotation"}, {"\U000E0001", "language tag"}, {"\U000E0041", "tag A"},
        {"\U000E007F", "cancel tag"},
        // Zl, Zp
        {"\u2028", "line separator"},  {"\u2029", "paragraph separator"},
    };
    for (const auto& [ch, name] : hiding) {
        EXPECT_FALSE(is_allowed_external_url("https://exa" + ch + "mple.com/")) << name << " in the host";
        EXPECT_FALSE(is_allowed_external_url(base + ch + "b")) << name << " in the path";
        EXPECT_FALSE(is_allowed_external_url(base + ch)) << name << " at the end";
        EXPECT_FALSE(is_allowed_external_url("mailto:a" + ch + "b@example.com")) << name << " in a mail address";
    }
    // Visible characters next to the refused ones stay allowed, and percent-encoded forms are
    // text the reader sees.
    const char* visible[] = {
        "https://example.com/a b",          // space, the first character after the controls
        "https://example.com/~",            // U+007E, before DEL
        "https://example.com/\u00A0",       // a no-break space (Zs), after the C1 controls
        "https://example.com/\u00AE",       // after the soft hyphen
        "https://example.com/\u2027",       // before U+2028
        "https://example.com/\u202F",       // a narrow no-break space (Zs), after U+202E
        "https://example.com/\u3000",       // the ideographic space (Zs)
        "https://example.com/日本語",
        "https://example.com/%E2%80%AE%E2%80%8B%0A",
    };
    for (const char* url : visible) EXPECT_TRUE(is_allowed_external_url(url)) << url;
}

}  // namespace
}  // namespace korvane
