#pragma once
// Reading JSON text that comes from outside the host (settings.json, calls from the page).
// nlohmann's parser itself does not recurse, but copying and destroying a value does, so a
// value nested a hundred thousand levels deep would overflow the stack later; nesting is
// therefore bounded while parsing, before such a value exists.
#include <optional>
#include <string>
#include <string_view>
#include <nlohmann/json.hpp>

namespace korvane {

// The most levels of objects and arrays inside one another; the outermost counts as one.
inline constexpr int kMaxJsonDepth = 256;

struct JsonInput {
    enum class Status {
        ok,        // `value` holds the parsed value
        too_deep,  // the text nests deeper than kMaxJsonDepth; `value` holds what lies within
                   // the limit (deeper containers left out), fit only to name things in a
                   // message, or null when the text is not valid JSON either
        invalid,   // not JSON text; `problem` says why
    };
    Status status = Status::invalid;
    nlohmann::json value;
    std::string problem;  // valid UTF-8 and short, fit to show in a message
};

// Parses `text`. A number too large for a double (1e999) reads as the largest double of its
// sign instead of failing the whole text.
JsonInput parse_json_input(std::string_view text);

// `text` with every \u escape of a lone surrogate inside a string (a high one not followed by
// the escape of a low one, or a low one on its own) written as \ufffd; none when the text holds
// no such escape. JSON text that only these escapes made invalid becomes valid.
std::optional<std::string> replace_lone_surrogate_escapes(std::string_view text);

}  // namespace korvane
