#include <gtest/gtest.h>

#include "lib/natural_cmp.h"

namespace korvane {
namespace {

int sign(int v) { return (v > 0) - (v < 0); }

TEST(NaturalCmp, Table) {
    struct Case {
        const char* a;
        const char* b;
        int expected;  // -1: a first, 0: equal, 1: b first
    };
    const Case cases[] = {
        {"a2.md", "a10.md", -1},
        {"A.md", "a.md", 0},
        {"A.md", "a2.md", -1},
        {"b.md", "a10.md", 1},
        {"chapter1.md", "chapter01.md", -1},  // same value, fewer characters first
        {"007", "7", 1},
        {"x007y", "x7z", -1},                  // leading zeros do not decide while text follows
        {"a", "a1", -1},
        {"1", "a", -1},                        // '1' (U+0031) before 'a'
        {"a1b", "ab", -1},                     // a digit facing a letter compares as a character
        // Digit runs above the largest 64-bit value count as 0.
        {"18446744073709551615", "18446744073709551614", 1},
        {"18446744073709551616", "1", -1},
        {"99999999999999999999", "0", 1},      // equal value 0, then more characters
        // Full-width digits are characters, not numbers: U+FF12 > U+FF11, so "２" after "１０".
        {"１０", "２", -1},
        {"file２.md", "file10.md", 1},
        // Full lower-case mappings: İ is i + U+0307, so it follows a plain i.
        {"İ", "i", 1},
        {"ẞ", "ß", 0},
        {"Σ", "σ", 0},
        {"É.md", "é.md", 0},
        {"ä", "z", 1},                         // by code point, not by any language's rules
        {"", "", 0},
        {"", "a", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sign(natural_cmp(c.a, c.b)), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(sign(natural_cmp(c.b, c.a)), -c.expected) << c.b << " vs " << c.a;
    }
}

}  // namespace
}  // namespace korvane
