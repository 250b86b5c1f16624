#pragma once
// Characters a reader cannot see but that change what a text says or where it goes: controls
// (Unicode category Cc, tab and line breaks among them), format characters (Cf: bidirectional
// marks, embeddings, overrides and isolates, zero-width characters, the byte-order mark, the soft
// hyphen, tag characters…) and the line and paragraph separators (Zl, Zp).
#include <string>
#include <string_view>

namespace korvane {

bool is_hidden_char(char32_t c);

// `text` (UTF-8; ill-formed sequences become U+FFFD) without its hidden characters; with
// `keep_line_feeds`, "\n" stays.
std::string without_hidden_chars(std::string_view text, bool keep_line_feeds);

}  // namespace korvane
