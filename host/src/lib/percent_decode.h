#pragma once
// Percent-decoding of URL paths, shared by the schemes that map a request path to a file.
#include <string>
#include <string_view>

namespace korvane {

// "%41" becomes "A"; a "%" that is not followed by two hex digits stays as it is. Decodes once:
// "%2541" becomes "%41".
std::string percent_decode(std::string_view text);

}  // namespace korvane
