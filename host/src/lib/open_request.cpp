/*
 * Turns a path into the folder to read and, for an existing Markdown file, the name to show first.
 * File system errors raise no exception here: a path that cannot be examined falls through and is
 * taken as a folder.
 */
#include "lib/open_request.h"

#include <system_error>

#include "lib/folder_reader.h"
#include "lib/utf8.h"

namespace korvane {

bool is_missing_markdown_file(const std::filesystem::path& path) {
    // symlink_status does not follow the last link, so a dangling link counts as present, not
    // missing.
    std::error_code ignored;
    return has_markdown_extension(path_to_utf8(path.filename())) &&
           std::filesystem::symlink_status(path, ignored).type() == std::filesystem::file_type::not_found &&
           std::filesystem::is_directory(path.parent_path(), ignored);
}

OpenRequest open_request_for(const std::filesystem::path& path) {
    std::error_code ignored;
    const std::filesystem::path name = path.filename();
    if (std::filesystem::is_regular_file(path, ignored) && has_markdown_extension(path_to_utf8(name)))
        return {path_to_utf8(path.parent_path()), path_to_utf8(name)};
    if (is_missing_markdown_file(path)) return {path_to_utf8(path.parent_path()), std::nullopt};
    return {path_to_utf8(path), std::nullopt};
}

nlohmann::json open_request_json(const OpenRequest& request) {
    return {{"folder", request.folder},
            {"file", request.file ? nlohmann::json(*request.file) : nlohmann::json(nullptr)}};
}

}  // namespace korvane
