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

TEST(ExternalUrl, RefusesControlAndBidiCharactersAnywhere) {
    const std::string base = "https://example.com/a";
    // Each character inside the host, in the path and at the very end.
    const std::pair<std::string, const char*> hiding[] = {
        {std::string(1, '\0'), "NUL"},  {"\x01", "U+0001"},  {"\t", "tab"},
        {"\n", "line feed"},           {"\r", "carriage return"}, {"\x1B", "escape"},
        {"\x1F", "U+001F"},            {"\x7F", "DEL"},
        {"\u202A", "U+202A"},          {"\u202B", "U+202B"},  {"\u202C", "U+202C"},
        {"\u202D", "U+202D"},          {"\u202E", "U+202E"},
        {"\u2066", "U+2066"},          {"\u2067", "U+2067"},  {"\u2068", "U+2068"},
        {"\u2069", "U+2069"},
    };
    for (const auto& [ch, name] : hiding) {
        EXPECT_FALSE(is_allowed_external_url("https://exa" + ch + "mple.com/")) << name << " in the host";
        EXPECT_FALSE(is_allowed_external_url(base + ch + "b")) << name << " in the path";
        EXPECT_FALSE(is_allowed_external_url(base + ch)) << name << " at the end";
        EXPECT_FALSE(is_allowed_external_url("mailto:a" + ch + "b@example.com")) << name << " in a mail address";
    }
    // Neighbours of the refused ranges stay allowed.
    const char* neighbours[] = {
        "https://example.com/a b",          // space, the first character after the controls
        "https://example.com/~",            // U+007E, before DEL
        "https://example.com/\u00A0",        // a no-break space, after DEL
        "https://example.com/\u2029",        // before U+202A
        "https://example.com/\u202F",        // after U+202E
        "https://example.com/\u2065",        // before U+2066
        "https://example.com/\u206A",        // after U+2069
    };
    for (const char* url : neighbours) EXPECT_TRUE(is_allowed_external_url(url)) << url;
}

}  // namespace
}  // namespace korvane
