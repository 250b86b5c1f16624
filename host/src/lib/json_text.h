#pragma once
// Writing JSON text.
#include <string>
#include <string_view>
#include <nlohmann/json.hpp>

namespace korvane {

// JSON text of a value, compact or with `indent` spaces per level; invalid UTF-8 in strings
// becomes U+FFFD instead of throwing.
std::string compact_json(const nlohmann::json& value);
std::string indented_json(const nlohmann::json& value, int indent);

// Appends `text` (valid UTF-8) as a quoted JSON string, written directly where building a JSON
// value first would copy megabytes: \" \\ \b \t \n \f \r by name, other control characters as
// \u00xx, everything else as it is.
void append_json_string(std::string& out, std::string_view text);

// The quoted JSON string alone.
std::string json_string(std::string_view text);

}  // namespace korvane
