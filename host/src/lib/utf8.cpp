#include "lib/utf8.h"

#include <cstdint>

#include <unicode/utf8.h>

namespace korvane {
namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

// ICU's decoder: the next code point at `i`, advancing `i` past it, or a negative value for
// an ill-formed sequence, past which `i` is advanced by its longest prefix that could still
// have been valid (or one byte), the unit a lossy decoder replaces by one U+FFFD.
UChar32 next(const uint8_t* bytes, int64_t& i, int64_t length) {
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    return c;
}

const uint8_t* bytes_of(std::string_view text) { return reinterpret_cast<const uint8_t*>(text.data()); }

}  // namespace

bool is_valid_utf8(std::string_view text) {
    const uint8_t* bytes = bytes_of(text);
    const auto length = static_cast<int64_t>(text.size());
    for (int64_t i = 0; i < length;) {
        if (next(bytes, i, length) < 0) return false;
    }
    return true;
}

void append_utf8_lossy(std::string& out, std::string_view text) {
    const uint8_t* bytes = bytes_of(text);
    const auto length = static_cast<int64_t>(text.size());
    int64_t run_start = 0;
    for (int64_t i = 0; i < length;) {
        const int64_t start = i;
        if (next(bytes, i, length) >= 0) continue;
        out.append(text.data() + run_start, static_cast<std::size_t>(start - run_start));
        out += kReplacement;
        run_start = i;
    }
    out.append(text.data() + run_start, static_cast<std::size_t>(length - run_start));
}

void make_utf8_lossy(std::string& bytes) {
    if (is_valid_utf8(bytes)) return;
    std::string fixed;
    fixed.reserve(bytes.size() + 16);
    append_utf8_lossy(fixed, bytes);
    bytes.swap(fixed);
}

std::string path_to_utf8(const std::filesystem::path& path) {
    const std::string& native = path.native();
    if (is_valid_utf8(native)) return native;
    std::string out;
    out.reserve(native.size() + 8);
    append_utf8_lossy(out, native);
    return out;
}

char32_t next_code_point(std::string_view text, std::size_t& pos) {
    auto i = static_cast<int64_t>(pos);
    const UChar32 c = next(bytes_of(text), i, static_cast<int64_t>(text.size()));
    pos = static_cast<std::size_t>(i);
    return c < 0 ? U'\uFFFD' : static_cast<char32_t>(c);
}

}  // namespace korvane
