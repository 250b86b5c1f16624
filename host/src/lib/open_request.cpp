#include "lib/open_request.h"

#include <system_error>

#include "lib/folder_reader.h"
#include "lib/utf8.h"

namespace korvane {

OpenRequest open_request_for(const std::filesystem::path& path) {
    std::error_code ignored;
    const std::filesystem::path name = path.filename();
    if (std::filesystem::is_regular_file(path, ignored) && has_markdown_extension(path_to_utf8(name)))
        return {path_to_utf8(path.parent_path()), path_to_utf8(name)};
    return {path_to_utf8(path), std::nullopt};
}

nlohmann::json open_request_json(const OpenRequest& request) {
    return {{"folder", request.folder},
            {"file", request.file ? nlohmann::json(*request.file) : nlohmann::json(nullptr)}};
}

}  // namespace korvane
