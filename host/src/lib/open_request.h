#pragma once
// A folder to open, as given on the command line or by the file manager: a folder, or a
// Markdown file, which opens its folder at that file.
#include <filesystem>
#include <optional>
#include <string>
#include <nlohmann/json.hpp>

namespace korvane {

struct OpenRequest {
    std::string folder;               // as the page passes it to md_read_folder
    std::optional<std::string> file;  // a file name in `folder` to show first
};

// The request for `path` (absolute): an existing regular file with a Markdown extension gives
// its folder and its name; a missing one whose folder exists gives that folder; anything else
// is taken as a folder, and the folder reader judges it (a missing folder shows the reader's
// error).
OpenRequest open_request_for(const std::filesystem::path& path);

// True when `path` names a Markdown file that does not exist in a folder that does: the
// program opens the folder and says the file is missing.
bool is_missing_markdown_file(const std::filesystem::path& path);

// The page's form: {"folder": "...", "file": "..." or null}.
nlohmann::json open_request_json(const OpenRequest& request);

}  // namespace korvane
