/*
 * Tells visible characters from hidden ones by their ICU category, and copies a text without the
 * hidden ones after making it valid UTF-8.
 */
#include "lib/hidden_chars.h"

#include <unicode/uchar.h>

#include "lib/utf8.h"

namespace korvane {

bool is_hidden_char(char32_t c) {
    // ASCII is settled without ICU; 0x7F (DEL) is its only control above 0x1F.
    if (c < 0x20 || c == 0x7F) return true;
    if (c < 0x80) return false;
    switch (u_charType(static_cast<UChar32>(c))) {
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR:
            return true;
        default:
            return false;
    }
}

std::string without_hidden_chars(std::string_view text, bool keep_line_feeds) {
    std::string valid;
    append_utf8_lossy(valid, text);
    std::string out;
    out.reserve(valid.size());
    for (std::size_t pos = 0; pos < valid.size();) {
        const std::size_t start = pos;
        const char32_t c = next_code_point(valid, pos);
        // pos is already past the character, so start to pos spans its bytes.
        if (!is_hidden_char(c) || (keep_line_feeds && c == '\n')) out.append(valid, start, pos - start);
    }
    return out;
}

}  // namespace korvane
