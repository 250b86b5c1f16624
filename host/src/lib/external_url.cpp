#include "lib/external_url.h"

#include <unicode/uchar.h>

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

}  // namespace

bool is_allowed_external_url(std::string_view url) {
    if (!is_valid_utf8(url)) return false;
    std::size_t pos;
    if (url.starts_with("mailto:")) pos = 7;
    else if (url.starts_with("tel:")) pos = 4;
    else if (url.starts_with("http://")) pos = 7;
    else if (url.starts_with("https://")) pos = 8;
    else return false;
    // The prefix, one or more word characters, then at least one more character that is not
    // a line break: after the first word character any further character will do.
    if (pos >= url.size() || !is_word_char(next_code_point(url, pos))) return false;
    return pos < url.size() && url[pos] != '\n';
}

}  // namespace korvane
