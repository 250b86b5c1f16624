#pragma once
// The page's files, compiled into the executable as Brotli-compressed bytes, and the resolver
// that answers a request of the page-file scheme from them.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace korvane {

struct PageFile {
    const char* path;             // absolute URL path, such as "/index.html"
    const unsigned char* data;    // Brotli-compressed bytes
    std::size_t size;             // compressed size
};

// The table produced at build time by host/tools/embed_assets (generated page_files_data.cpp).
std::span<const PageFile> page_files();

struct PageResponse {
    std::string path;          // the table entry that answered
    std::string content_type;  // by the found file's extension
    std::string body;          // uncompressed bytes
};

// Content type by the extension of `path` ("text/html; charset=utf-8" for .html, ...);
// application/octet-stream for an unknown one.
std::string content_type_for_path(std::string_view path);

// Percent-decodes `request_path`, drops one trailing "/", then looks up the path, the path +
// ".html", the path + "/index.html" and finally "/index.html". None only when even index.html
// is missing (or cannot be decompressed).
std::optional<PageResponse> resolve_page_file(std::string_view request_path,
                                              std::span<const PageFile> table);

}  // namespace korvane
