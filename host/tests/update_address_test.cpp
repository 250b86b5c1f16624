#include <gtest/gtest.h>

#include "lib/update_address.h"

namespace korvane {
namespace {

TEST(UpdateAddress, AllowlistPatternCoversTheBasePathOnItsHost) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"https://updates.example/setup/korvane", "https://updates.example/setup/korvane/*"},
        {"https://updates.example/setup/korvane/", "https://updates.example/setup/korvane/*"},
        {"HTTPS://Updates.Example/setup/Korvane", "https://updates.example/setup/Korvane/*"},
        // The web view matches hosts without their port, so the port is left out.
        {"http://127.0.0.1:8080/setup/korvane", "http://127.0.0.1/setup/korvane/*"},
        {"http://[::1]:8080/setup/korvane", "http://[::1]/setup/korvane/*"},
        {"https://user:secret@updates.example/u", "https://updates.example/u/*"},
        {"https://updates.example/u?x=1#top", "https://updates.example/u/*"},
        {"https://updates.example", "https://updates.example/*"},
        {"https://updates.example:443", "https://updates.example/*"},
        {"ftp://updates.example/u", std::nullopt},
        {"file:///setup/korvane", std::nullopt},
        {"https:///setup/korvane", std::nullopt},
        {"https://:8080/u", std::nullopt},
        {"updates.example/setup/korvane", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [base, expected] : cases) EXPECT_EQ(update_allowlist_pattern(base), expected) << base;
}

}  // namespace
}  // namespace korvane
