/*
 * Checks, repairs and decodes UTF-8. sequence_length holds the byte rules for the scalar check,
 * the lossy append and the decoder, so these agree on where an ill-formed prefix ends.
 * is_valid_utf8 picks between the scalar check and the AVX2 one, which carries its state from
 * block to block in a Checker. make_utf8_lossy and path_to_utf8 validate first and repair only
 * ill-formed input.
 */
#include "lib/utf8.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace korvane {
namespace {

// Length of the well-formed sequence at `p` (1..4), or 0 with `bad_len` set to the length of
// the ill-formed prefix that a decoder replaces by one U+FFFD.
std::size_t sequence_length(const unsigned char* p, std::size_t left, std::size_t& bad_len) {
    // Reads the lead unconditionally, so the caller must have at least one byte left.
    const unsigned char lead = p[0];
    if (lead < 0x80) return 1;
    std::size_t need;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    // C0 and C1 could only start overlong forms of ASCII, so they fall through to the one-byte
    // error, as do stray continuation bytes and F5 to FF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 3;
        // E0 followed by less than A0 would be overlong, and ED followed by more than 9F would be
        // a surrogate (D800 to DFFF).
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 4;
        // F0 followed by less than 90 would be overlong, and F4 followed by more than 8F would
        // pass U+10FFFF.
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        bad_len = 1;
        return 0;
    }
    std::size_t i = 1;
    for (; i < need; ++i) {
        if (i >= left) break;
        const unsigned char c = p[i];
        const unsigned char lo = i == 1 ? low : 0x80;
        const unsigned char hi = i == 1 ? high : 0xBF;
        if (c < lo || c > hi) break;
    }
    if (i == need) return need;
    // i counts the bytes accepted so far, lead included: E2 82 41 gives 2, so 41 is decoded
    // afresh, while E0 80 gives 1.
    bad_len = i;
    return 0;
}

// Tests eight bytes at once for a set top bit. The caller must guarantee that all eight are
// readable; memcpy lets p have any alignment.
bool ascii_word(const unsigned char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return (word & 0x8080808080808080ULL) == 0;
}

#if defined(__x86_64__)

// Vectorised check after Keiser and Lemire, "Validating UTF-8 in less than one instruction per
// byte": three nibble look-ups classify every pair of adjacent bytes, and a saturating subtract
// finds the bytes that must be the 3rd or 4th of a sequence.
#pragma GCC push_options
#pragma GCC target("avx2")
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
namespace avx2 {

// Each bit is a kind of error in a pair of adjacent bytes. It survives only when the three
// look-ups (high and low nibble of the first byte, high nibble of the second) all set it.
constexpr std::uint8_t kTooShort = 1 << 0;
constexpr std::uint8_t kTooLong = 1 << 1;
constexpr std::uint8_t kOverlong3 = 1 << 2;
constexpr std::uint8_t kTooLarge = 1 << 3;
constexpr std::uint8_t kSurrogate = 1 << 4;
constexpr std::uint8_t kOverlong2 = 1 << 5;
constexpr std::uint8_t kTooLarge1000 = 1 << 6;
// Shares a bit with kTooLarge1000 without confusion: under lead nibble F, low nibble 0 means
// overlong and 5 or more means too large, both with a second byte of 80 to 8F.
constexpr std::uint8_t kOverlong4 = 1 << 6;
// Two continuations in a row are not wrong in themselves; check_block weighs this bit against what
// the earlier leads require.
constexpr std::uint8_t kTwoConts = 1 << 7;
// These kinds do not depend on the low nibble of the first byte, so every entry of kByte1Low must
// include them.
constexpr std::uint8_t kCarry = kTooShort | kTooLong | kTwoConts;

inline __m256i table16(const std::uint8_t (&t)[16]) {
    // The AVX2 byte shuffle looks up within each 128-bit half separately, so both halves need a
    // copy of the table.
    __m128i half = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t));
    return _mm256_broadcastsi128_si256(half);
}

// The bytes of `input` shifted by `n` positions, with the end of `prev` coming in.
template <int n>
inline __m256i previous(__m256i input, __m256i prev) {
    // alignr also works per half, so the upper half of prev is first placed beside the lower half
    // of input. With n = 1, byte 0 of the result is the last byte of prev.
    __m256i joined = _mm256_permute2x128_si256(prev, input, 0x21);
    return _mm256_alignr_epi8(input, joined, 16 - n);
}

struct Checker {
    __m256i error;
    __m256i prev_input;
    __m256i prev_incomplete;

    void reset() {
        // Zero bytes count as ASCII, so the text starts as if on a character boundary.
        error = _mm256_setzero_si256();
        prev_input = _mm256_setzero_si256();
        prev_incomplete = _mm256_setzero_si256();
    }

    void check_block(__m256i input) {
        static constexpr std::uint8_t kByte1High[16] = {
            kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,
            kTwoConts, kTwoConts, kTwoConts, kTwoConts,
            kTooShort | kOverlong2,
            kTooShort,
            kTooShort | kOverlong3 | kSurrogate,
            kTooShort | kTooLarge | kTooLarge1000 | kOverlong4,
        };
        static constexpr std::uint8_t kByte1Low[16] = {
            kCarry | kOverlong3 | kOverlong2 | kOverlong4,
            kCarry | kOverlong2,
            kCarry,
            kCarry,
            kCarry | kTooLarge,
            kCarry | kTooLarge | kTooLarge1000,
            kCarry | kTooLarge | kTooLarge1000,
            kCarry | kTooLarge | kTooLarge1000,
            kCarry | kTooLarge | kTooLarge1000,
            kCarry | kTooLarge | kTooLarge1000,
            kCarry | kTooLarge | kTooLarge1000,
            kCarry | kTooLarge | kTooLarge1000,
            kCarry | kTooLarge | kTooLarge1000,
            kCarry | kTooLarge | kTooLarge1000 | kSurrogate,
            kCarry | kTooLarge | kTooLarge1000,
            kCarry | kTooLarge | kTooLarge1000,
        };
        static constexpr std::uint8_t kByte2High[16] = {
            kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
            kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge1000 | kOverlong4,
            kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge,
            kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
            kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
            kTooShort, kTooShort, kTooShort, kTooShort,
        };
        const __m256i low_nibble = _mm256_set1_epi8(0x0F);

        if (_mm256_movemask_epi8(input) == 0) {
            // All ASCII: only a sequence left open at the end of the last block can be wrong.
            error = _mm256_or_si256(error, prev_incomplete);
            prev_input = input;
            prev_incomplete = _mm256_setzero_si256();
            return;
        }
        const __m256i prev1 = previous<1>(input, prev_input);
        // The shift works on 16-bit units and drags in bits of the neighbouring byte; the mask
        // removes them.
        const __m256i byte_1_high = _mm256_shuffle_epi8(
            table16(kByte1High), _mm256_and_si256(_mm256_srli_epi16(prev1, 4), low_nibble));
        const __m256i byte_1_low =
            _mm256_shuffle_epi8(table16(kByte1Low), _mm256_and_si256(prev1, low_nibble));
        const __m256i byte_2_high = _mm256_shuffle_epi8(
            table16(kByte2High), _mm256_and_si256(_mm256_srli_epi16(input, 4), low_nibble));
        // C0 80 leaves kOverlong2 set in all three look-ups, while C3 A9 leaves nothing.
        const __m256i special =
            _mm256_and_si256(_mm256_and_si256(byte_1_high, byte_1_low), byte_2_high);

        const __m256i prev2 = previous<2>(input, prev_input);
        const __m256i prev3 = previous<3>(input, prev_input);
        // Saturating subtraction leaves the top bit set only for leads of at least E0 (E0 gives
        // 80, DF gives 7F); the next line does the same from F0.
        const __m256i third = _mm256_subs_epu8(prev2, _mm256_set1_epi8(0xE0 - 0x80));
        const __m256i fourth = _mm256_subs_epu8(prev3, _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)));
        const __m256i must_be_continuation =
            _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(static_cast<char>(0x80)));
        // The xor cancels kTwoConts where a third or fourth byte is due. In E2 82 AC both sides
        // are 80 at AC, giving 0; a missing or surplus continuation leaves 80.
        error = _mm256_or_si256(error, _mm256_xor_si256(must_be_continuation, special));

        // The last three bytes may open a sequence that the next block has to finish.
        const __m256i max_complete = _mm256_setr_epi8(
            -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
            -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
            static_cast<char>(0xF0 - 1), static_cast<char>(0xE0 - 1), static_cast<char>(0xC0 - 1));
        // Nonzero where a lead is too near the end: E2 as the last byte gives E2 - BF = 23, but an
        // E2 three from the end is complete and gives 0.
        prev_incomplete = _mm256_subs_epu8(input, max_complete);
        prev_input = input;
    }
};

// Errors only accumulate in the checker, so the verdict comes after the whole text has been read.
bool validate(const unsigned char* p, std::size_t n) {
    Checker checker;
    checker.reset();
    std::size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 32));
        // Skipping an ASCII pair must still settle a sequence left open by the block before it.
        if (_mm256_movemask_epi8(_mm256_or_si256(a, b)) == 0) {
            checker.error = _mm256_or_si256(checker.error, checker.prev_incomplete);
            checker.prev_input = b;
            checker.prev_incomplete = _mm256_setzero_si256();
            continue;
        }
        checker.check_block(a);
        checker.check_block(b);
    }
    // The tail, padded with zero bytes (ASCII), which also reveals a sequence cut at the end.
    alignas(32) unsigned char tail[64] = {};
    // At most 63 bytes remain, so at least one zero follows the text, and a lead at the very end
    // meets it as kTooShort.
    std::memcpy(tail, p + i, n - i);
    checker.check_block(_mm256_load_si256(reinterpret_cast<const __m256i*>(tail)));
    checker.check_block(_mm256_load_si256(reinterpret_cast<const __m256i*>(tail + 32)));
    checker.error = _mm256_or_si256(checker.error, checker.prev_incomplete);
    return _mm256_testz_si256(checker.error, checker.error) != 0;
}

}  // namespace avx2
#pragma GCC diagnostic pop
#pragma GCC pop_options

// Calls made during static initialisation, before this is set, see false and take the scalar path.
const bool kHaveAvx2 = __builtin_cpu_supports("avx2");

#endif

}  // namespace

bool is_valid_utf8_scalar(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        if (i + 8 <= n && ascii_word(p + i)) {
            i += 8;
            continue;
        }
        std::size_t bad = 0;
        const std::size_t len = sequence_length(p + i, n - i, bad);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

bool is_valid_utf8(std::string_view text) {
#if defined(__x86_64__)
    if (kHaveAvx2) return avx2::validate(reinterpret_cast<const unsigned char*>(text.data()), text.size());
#endif
    return is_valid_utf8_scalar(text);
}

// Copies well-formed runs whole and breaks them only at a replacement: 61 E2 82 62 becomes 61, one
// U+FFFD, 62. bytes must not view out, whose buffer may move as it grows.
void append_utf8_lossy(std::string& out, std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t run_start = 0;
    std::size_t i = 0;
    while (i < n) {
        std::size_t bad = 0;
        const std::size_t len = sequence_length(p + i, n - i, bad);
        if (len != 0) {
            i += len;
            continue;
        }
        out.append(bytes.data() + run_start, i - run_start);
        out += "\xEF\xBF\xBD";
        i += bad;
        run_start = i;
    }
    out.append(bytes.data() + run_start, n - run_start);
}

void make_utf8_lossy(std::string& bytes) {
    if (is_valid_utf8(bytes)) return;
    // Most often only the last character was cut: find where it starts and check the rest.
    std::size_t start = bytes.size();
    // A cut character leaves at most three bytes, a lead of four-byte length and two
    // continuations, so three steps back suffice.
    for (int back = 0; back < 3 && start > 0; ++back) {
        const unsigned char c = static_cast<unsigned char>(bytes[start - 1]);
        --start;
        if ((c & 0xC0) != 0x80) break;  // reached a lead byte (or ASCII)
    }
    if (is_valid_utf8(std::string_view(bytes).substr(0, start))) {
        // The tail is copied because the resize and append overwrite the place it came from.
        std::string tail = bytes.substr(start);
        bytes.resize(start);
        append_utf8_lossy(bytes, tail);
        return;
    }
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

// pos must be below text.size(), since a byte is read there at once. As an ill-formed prefix is at
// least one byte long, a loop over the text always advances.
char32_t next_code_point(std::string_view text, std::size_t& pos) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + pos;
    std::size_t bad = 0;
    const std::size_t len = sequence_length(p, text.size() - pos, bad);
    if (len == 0) {
        pos += bad;
        return 0xFFFD;
    }
    pos += len;
    switch (len) {
        case 1: return p[0];
        case 2: return (char32_t(p[0] & 0x1F) << 6) | (p[1] & 0x3F);
        // Payload bits are joined from the top: E2 82 AC gives 2 << 12, 2 << 6 and 2C, which is
        // U+20AC.
        case 3: return (char32_t(p[0] & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
        default:
            return (char32_t(p[0] & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12) |
                   (char32_t(p[2] & 0x3F) << 6) | (p[3] & 0x3F);
    }
}

}  // namespace korvane
