#pragma once
// Writing JSON text by hand where building a JSON value first would copy megabytes.
#include <string>
#include <string_view>

namespace korvane {

// Appends `text` (valid UTF-8) as a quoted JSON string: \" \\ \b \t \n \f \r by name, other
// control characters as \u00xx, everything else as it is.
void append_json_string(std::string& out, std::string_view text);

// The quoted JSON string alone.
std::string json_string(std::string_view text);

}  // namespace korvane
