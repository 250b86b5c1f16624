#pragma once
// The program's own JSON files in the data folder (settings.json, reading-places.json): read
// within a size limit, and replaced as a whole so that a crash never leaves a cut file.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <nlohmann/json.hpp>

namespace korvane {

enum class ReadOutcome {
    read,         // `text` holds the file's bytes
    missing,      // no file of that name (a dangling link counts as missing)
    not_regular,  // a folder, a FIFO, a link to a device: never read, never written
    unreadable,   // a file that exists but cannot be opened or read, or is larger than allowed
};

// Reads the file at `path`, at most `max_bytes`; a link to a regular file is followed.
ReadOutcome read_json_file_text(const std::filesystem::path& path, std::uint64_t max_bytes, std::string& text);

// The JSON object the text holds, or none. A string escape of a lone surrogate (which other
// programs write) reads as U+FFFD instead of costing every other key.
std::optional<nlohmann::json> json_object_from_text(const std::string& text);

// Replaces `path` with `text` as a whole: a temporary file beside the target, then a rename.
// When the folder does not let the temporary file be made but the file itself is writable, the
// file is rewritten in place instead. An existing file that is not writable stays as it is; a
// file without any write bit counts as read-only even for root. Anything that is not a regular
// file is never written.
void write_file_atomically(const std::filesystem::path& path, const std::string& text);

}  // namespace korvane
