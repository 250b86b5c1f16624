/*
 * Writes JSON in two ways: whole values go through nlohmann's dump, while single strings are
 * escaped by hand. For those, next_special finds the next byte that needs an escape, and
 * append_json_string copies the run before it in one piece, then writes the escape.
 */
#include "lib/json_text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korvane {
namespace {

// Index of the first byte at or after `i` that needs an escape, or text.size().
std::size_t next_special(std::string_view text, std::size_t i) {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    // A byte is below 0x20 exactly when its top three bits are clear: 0x0A & 0xE0 is 0, 0x41 &
    // 0xE0 is 0x40. A signed compare would also catch UTF-8 bytes from 0x80 up.
    const __m128i control_bits = _mm_set1_epi8(static_cast<char>(0xE0));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= text.size(); i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
        const __m128i hit = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)),
            _mm_cmpeq_epi8(_mm_and_si128(v, control_bits), zero));
        const int mask = _mm_movemask_epi8(hit);
        // Bit n stands for byte i + n, so the lowest set bit is the first hit: mask 0b1000 gives i
        // + 3. __builtin_ctz is undefined for 0, hence the test.
        if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
    }
#endif
    // Handles the last bytes, fewer than 16, or the whole text without SSE2.
    for (; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == '"' || c == '\\') return i;
    }
    return text.size();
}

}  // namespace

std::string compact_json(const nlohmann::json& value) { return indented_json(value, -1); }

std::string indented_json(const nlohmann::json& value, int indent) {
    // An indent of -1 means compact output; the false leaves non-ASCII characters unescaped.
    return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

void append_json_string(std::string& out, std::string_view text) {
    static const char* hex = "0123456789abcdef";
    out += '"';
    std::size_t run_start = 0;
    for (std::size_t i = next_special(text, 0); i < text.size(); i = next_special(text, i + 1)) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        out.append(text.data() + run_start, i - run_start);
        run_start = i + 1;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default:
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 0xF];
        }
    }
    out.append(text.data() + run_start, text.size() - run_start);
    out += '"';
}

std::string json_string(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    append_json_string(out, text);
    return out;
}

}  // namespace korvane
