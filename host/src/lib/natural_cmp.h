#pragma once
// Natural name order: runs of ASCII digits compare by value, other characters by their full
// Unicode lower-case mapping, and on a tie the shorter name (in characters) comes first.
#include <cstdint>
#include <string_view>
#include <vector>

namespace korvane {

// Negative when a orders before b, zero when they compare equal, positive otherwise.
int natural_cmp(std::string_view a, std::string_view b);

// A name prepared once for many comparisons (sorting): its tokens and character count.
class NaturalKey {
public:
    explicit NaturalKey(std::string_view name);
    friend int compare(const NaturalKey& a, const NaturalKey& b);

private:
    struct Token {
        // A run of ASCII digits (`is_number`) with its value, or one character with its
        // lower-case mapping of one to three code points.
        bool is_number = false;
        std::uint8_t length = 0;
        char32_t mapping[3] = {0, 0, 0};
        std::uint64_t value = 0;
    };
    std::vector<Token> tokens_;
    std::size_t char_count_ = 0;
};

}  // namespace korvane
