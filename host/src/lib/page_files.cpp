/*
 * Answers a request path from a table of Brotli-compressed files held in memory. resolve_page_file
 * normalises the path, tries a few table keys in order, then takes the content type from the entry
 * it found and decompresses that entry into the response. Nothing is cached, so each request
 * decompresses its file again. The table's entries are only read, and the response holds its own
 * copies.
 */
#include "lib/page_files.h"

#include <array>
#include <utility>

#include <brotli/decode.h>

#include "lib/percent_decode.h"

namespace korvane {
namespace {

const PageFile* find_entry(std::span<const PageFile> table, std::string_view path) {
    for (const PageFile& entry : table) {
        if (entry.path != nullptr && std::string_view(entry.path) == path) return &entry;
    }
    return nullptr;
}

// Decompresses into a buffer that grows as needed, since the table does not record the
// uncompressed size. An entry of 1000 bytes starts with 4256 bytes of room, then 8512, and so on.
// On false, out may hold a partial result.
bool brotli_decode(const PageFile& file, std::string& out) {
    BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    if (state == nullptr) return false;
    out.clear();
    out.resize(file.size * 4 + 256);
    std::size_t available_in = file.size;
    const uint8_t* next_in = file.data;
    std::size_t produced = 0;
    BrotliDecoderResult result;
    for (;;) {
        std::size_t available_out = out.size() - produced;
        // Worked out afresh on each pass, because resize may move the buffer. The input pointer
        // and count carry over between passes.
        uint8_t* next_out = reinterpret_cast<uint8_t*>(out.data()) + produced;
        result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out,
                                               &next_out, nullptr);
        produced = out.size() - available_out;
        if (result != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) break;
        out.resize(out.size() * 2);
    }
    BrotliDecoderDestroyInstance(state);
    out.resize(produced);
    // Bytes left after the end of the stream count as a failure too.
    return result == BROTLI_DECODER_RESULT_SUCCESS && available_in == 0;
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Folds the case of ext alone, so wanted must already be lower case.
bool extension_is(std::string_view ext, std::string_view wanted) {
    if (ext.size() != wanted.size()) return false;
    for (std::size_t i = 0; i < ext.size(); ++i) {
        if (ascii_lower(ext[i]) != wanted[i]) return false;
    }
    return true;
}

}  // namespace

std::string content_type_for_path(std::string_view path) {
    std::size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    std::size_t dot = name.rfind('.');
    std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);

    static constexpr std::array<std::pair<std::string_view, std::string_view>, 15> kTypes{{
        {"html", "text/html; charset=utf-8"},
        {"js", "text/javascript; charset=utf-8"},
        {"mjs", "text/javascript; charset=utf-8"},
        {"css", "text/css; charset=utf-8"},
        {"json", "application/json; charset=utf-8"},
        {"map", "application/json; charset=utf-8"},
        {"svg", "image/svg+xml; charset=utf-8"},
        {"txt", "text/plain; charset=utf-8"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"woff2", "font/woff2"},
        {"woff", "font/woff"},
        {"ttf", "font/ttf"},
        {"ico", "image/x-icon"},
    }};
    for (const auto& [known, type] : kTypes) {
        if (extension_is(ext, known)) return std::string(type);
    }
    return "application/octet-stream";
}

std::optional<PageResponse> resolve_page_file(std::string_view request_path,
                                              std::span<const PageFile> table) {
    std::string path = percent_decode(request_path);
    // "/guide/" becomes "/guide" and is looked up as "/guide", "/guide.html" and
    // "/guide/index.html". "/" becomes empty and goes straight to "/index.html".
    if (!path.empty() && path.back() == '/') path.pop_back();
    if (!path.empty() && path.front() != '/') path.insert(path.begin(), '/');

    const PageFile* found = nullptr;
    if (!path.empty()) {
        found = find_entry(table, path);
        if (found == nullptr) found = find_entry(table, path + ".html");
        if (found == nullptr) found = find_entry(table, path + "/index.html");
    }
    if (found == nullptr) found = find_entry(table, "/index.html");
    if (found == nullptr) return std::nullopt;

    PageResponse response;
    response.path = found->path;
    // Uses the found entry, not the request: "/guide" answered by "/guide.html" is sent as HTML,
    // and so is an unknown "/x.png" that falls back to the index.
    response.content_type = content_type_for_path(response.path);
    if (!brotli_decode(*found, response.body)) return std::nullopt;
    return response;
}

}  // namespace korvane
