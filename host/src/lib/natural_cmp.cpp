#include "lib/natural_cmp.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <unordered_map>

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include "lib/utf8.h"

namespace korvane {
namespace {

struct Mapping {
    std::array<char32_t, 3> chars{};
    std::uint8_t length = 0;
};

// The full lower-case mapping of one code point (İ gives i + U+0307, ẞ gives ß), with the root
// locale so that no language's special rules apply.
Mapping full_lower_uncached(char32_t c) {
    UChar source[2];
    int32_t source_length = 0;
    UBool error = false;
    U16_APPEND(source, source_length, 2, static_cast<UChar32>(c), error);
    UChar lowered[8];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t lowered_length = u_strToLower(lowered, 8, source, source_length, "", &status);
    Mapping mapping;
    if (error || U_FAILURE(status)) {
        mapping.chars[0] = c;
        mapping.length = 1;
        return mapping;
    }
    for (int32_t i = 0; i < lowered_length && mapping.length < 3;) {
        UChar32 out;
        U16_NEXT(lowered, i, lowered_length, out);
        mapping.chars[mapping.length++] = static_cast<char32_t>(out);
    }
    return mapping;
}

// Sorting asks for the same few characters over and over; ICU is asked once per character.
Mapping full_lower(char32_t c) {
    if (c < 0x80) {
        Mapping mapping;
        mapping.chars[0] = (c >= 'A' && c <= 'Z') ? c + 32 : c;
        mapping.length = 1;
        return mapping;
    }
    static std::mutex mutex;
    static std::unordered_map<char32_t, Mapping> cache;
    std::lock_guard lock(mutex);
    auto [it, inserted] = cache.try_emplace(c);
    if (inserted) it->second = full_lower_uncached(c);
    return it->second;
}

int three_way(std::uint64_t a, std::uint64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

NaturalKey::NaturalKey(std::string_view name) {
    tokens_.reserve(name.size());
    std::size_t pos = 0;
    while (pos < name.size()) {
        Token token;
        const char c = name[pos];
        if (c >= '0' && c <= '9') {
            // ASCII digits are one byte each, so the run can be read straight off the bytes.
            token.is_number = true;
            bool overflow = false;
            std::uint64_t value = 0;
            const std::size_t start = pos;
            for (; pos < name.size() && name[pos] >= '0' && name[pos] <= '9'; ++pos) {
                const std::uint64_t digit = static_cast<std::uint64_t>(name[pos] - '0');
                if (value > (UINT64_MAX - digit) / 10) overflow = true;
                value = value * 10 + digit;
            }
            token.value = overflow ? 0 : value;
            token.mapping[0] = static_cast<char32_t>(name[start]);  // its first digit, as a character
            token.length = 1;
            char_count_ += pos - start;
        } else {
            const Mapping mapping = full_lower(next_code_point(name, pos));
            std::copy_n(mapping.chars.begin(), 3, token.mapping);
            token.length = mapping.length;
            ++char_count_;
        }
        tokens_.push_back(token);
    }
}

int compare(const NaturalKey& a, const NaturalKey& b) {
    const std::size_t count = std::min(a.tokens_.size(), b.tokens_.size());
    for (std::size_t i = 0; i < count; ++i) {
        const NaturalKey::Token& x = a.tokens_[i];
        const NaturalKey::Token& y = b.tokens_[i];
        if (x.is_number && y.is_number) {
            if (int order = three_way(x.value, y.value)) return order;
            continue;
        }
        // A digit facing anything else compares as the character it is; the lower-case
        // mapping of a non-digit is never an ASCII digit, so such a pair always decides.
        const std::size_t shared = std::min(x.length, y.length);
        for (std::size_t k = 0; k < shared; ++k) {
            if (x.mapping[k] != y.mapping[k]) return x.mapping[k] < y.mapping[k] ? -1 : 1;
        }
        if (int order = three_way(x.length, y.length)) return order;
    }
    return three_way(a.char_count_, b.char_count_);
}

int natural_cmp(std::string_view a, std::string_view b) {
    return compare(NaturalKey(a), NaturalKey(b));
}

}  // namespace korvane
