#include "lib/external_url.h"

#include <unicode/uchar.h>

#include "lib/hidden_chars.h"
#include "lib/utf8.h"

namespace korvane {
namespace {

// A regular-expression word character in the Unicode sense: letters, marks, decimal digits,
// connector punctuation (the underscore among them) and the joiners.
bool is_word_char(char32_t c) {
    if (c < 0x80) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    }
    if (c == 0x200C || c == 0x200D) return true;
    if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC)) return true;
    switch (u_charType(static_cast<UChar32>(c))) {
        case U_NON_SPACING_MARK:
        case U_ENCLOSING_MARK:
        case U_COMBINING_SPACING_MARK:
        case U_DECIMAL_DIGIT_NUMBER:
        case U_CONNECTOR_PUNCTUATION:
            return true;
        default:
            return false;
    }
}

bool has_hiding_char(std::string_view url) {
    for (std::size_t pos = 0; pos < url.size();)
        if (is_hidden_char(next_code_point(url, pos))) return true;
    return false;
}

// The length of the allowed scheme prefix that `url` starts with, in any letter case; 0 if none.
std::size_t scheme_prefix_length(std::string_view url) {
    for (std::string_view prefix : {"mailto:", "tel:", "http://", "https://"}) {
        if (url.size() < prefix.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < prefix.size() && same; ++i) {
            char c = url[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            same = c == prefix[i];
        }
        if (same) return prefix.size();
    }
    return 0;
}

}  // namespace

bool is_allowed_external_url(std::string_view url) {
    if (!is_valid_utf8(url) || has_hiding_char(url)) return false;
    std::size_t pos = scheme_prefix_length(url);
    if (pos == 0) return false;
    // The prefix, one or more word characters, then at least one more character: after the
    // first word character any further character will do (line breaks are refused above).
    if (pos >= url.size() || !is_word_char(next_code_point(url, pos))) return false;
    return pos < url.size();
}

}  // namespace korvane
