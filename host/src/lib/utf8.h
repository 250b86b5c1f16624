#pragma once
// UTF-8 checks and conversions used on the hot path of reading a folder and for path texts.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace korvane {

// True when `text` is well-formed UTF-8 (no overlongs, surrogates or values above U+10FFFF).
// Vectorised where the processor allows; reading 10 MiB of text calls this on every byte.
bool is_valid_utf8(std::string_view text);

// The reference byte-at-a-time check; is_valid_utf8 must always agree with it.
bool is_valid_utf8_scalar(std::string_view text);

// Appends `bytes` to `out`, replacing each ill-formed sequence (the longest prefix of a
// sequence that could still have been valid, or one byte) with U+FFFD.
void append_utf8_lossy(std::string& out, std::string_view bytes);

// Turns `bytes` into valid UTF-8 in place with the replacements of append_utf8_lossy. Cheap
// when the text is valid or only its last character was cut.
void make_utf8_lossy(std::string& bytes);

// The path's bytes read as UTF-8, with ill-formed sequences replaced by U+FFFD.
std::string path_to_utf8(const std::filesystem::path& path);

// Decodes the code point at `pos` of valid UTF-8 and advances `pos` past it. Ill-formed
// input gives U+FFFD and advances by the ill-formed prefix.
char32_t next_code_point(std::string_view text, std::size_t& pos);

}  // namespace korvane
