#include "lib/picture_type.h"

#include <array>
#include <cstdint>

namespace korvane {
namespace {

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The extension after the name's last ".", lower-cased; empty when there is none or the dot
// starts the name (".png" is a hidden file without extension).
std::string lower_extension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    std::string ext(name.substr(dot + 1));
    for (char& c : ext) c = ascii_lower(c);
    return ext;
}

bool is_picture_extension(std::string_view ext) {
    static constexpr std::array<std::string_view, 11> kRaster = {
        "png", "apng", "jpg", "jpeg", "jpe", "jfif", "gif", "webp", "avif", "bmp", "ico"};
    for (std::string_view known : kRaster) {
        if (ext == known) return true;
    }
    return false;
}

std::uint32_t big_endian_32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

std::uint32_t little_endian(std::string_view bytes, std::size_t at, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t i = count; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// An ISO media file whose "ftyp" box names the AVIF brand (still image or sequence) as its
// major brand or among its compatible brands.
bool is_avif(std::string_view head) {
    if (head.size() < 16 || head.substr(4, 4) != "ftyp") return false;
    const std::uint32_t box_size = big_endian_32(head, 0);
    if (box_size < 16 || box_size > head.size()) return false;
    for (std::size_t at = 8; at + 4 <= box_size; at += 4) {
        if (at == 12) continue;  // the minor version, not a brand
        const std::string_view brand = head.substr(at, 4);
        if (brand == "avif" || brand == "avis") return true;
    }
    return false;
}

// "BM" alone is too weak a mark; the size of the header that follows must be one of the known
// header sizes.
bool is_bmp(std::string_view head) {
    if (head.size() < 18 || head.substr(0, 2) != "BM") return false;
    switch (little_endian(head, 14, 4)) {
    case 12: case 16: case 40: case 52: case 56: case 64: case 108: case 124:
        return true;
    default:
        return false;
    }
}

bool is_ico(std::string_view head) {
    return head.size() >= 6 + 16 && head.substr(0, 4) == std::string_view("\0\0\1\0", 4) &&
           little_endian(head, 4, 2) > 0;
}

std::optional<std::string> raster_type(std::string_view head) {
    if (head.starts_with("\x89PNG\r\n\x1a\n")) return "image/png";
    if (head.starts_with("\xff\xd8\xff")) return "image/jpeg";
    if (head.starts_with("GIF87a") || head.starts_with("GIF89a")) return "image/gif";
    if (head.size() >= 12 && head.starts_with("RIFF") && head.substr(8, 4) == "WEBP") return "image/webp";
    if (is_avif(head)) return "image/avif";
    if (is_bmp(head)) return "image/bmp";
    if (is_ico(head)) return "image/x-icon";
    return std::nullopt;
}

bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Moves `pos` past `close`, searched from `pos`; false when it never comes.
bool skip_past(std::string_view text, std::size_t& pos, std::string_view close) {
    const std::size_t end = text.find(close, pos);
    if (end == std::string_view::npos) return false;
    pos = end + close.size();
    return true;
}

// Moves `pos` past the ">" that ends a doctype, whose internal subset in [...] may hold ">".
bool skip_doctype(std::string_view text, std::size_t& pos) {
    int depth = 0;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c == '[') ++depth;
        else if (c == ']' && depth > 0) --depth;
        else if (c == '>' && depth == 0) {
            ++pos;
            return true;
        }
    }
    return false;
}

bool is_svg_markup(std::string_view text) {
    std::size_t pos = text.starts_with("\xef\xbb\xbf") ? 3 : 0;
    for (;;) {
        while (pos < text.size() && is_xml_space(text[pos])) ++pos;
        const std::string_view rest = text.substr(pos);
        bool skipped = true;
        if (rest.starts_with("<?")) skipped = skip_past(text, pos, "?>");
        else if (rest.starts_with("<!--")) skipped = skip_past(text, pos, "-->");
        else if (rest.starts_with("<!DOCTYPE")) skipped = skip_doctype(text, pos);
        else break;
        if (!skipped) return false;
    }
    const std::string_view rest = text.substr(pos);
    if (!rest.starts_with("<svg") || rest.size() == 4) return false;
    const char after = rest[4];
    return is_xml_space(after) || after == '>' || after == '/';
}

}  // namespace

std::optional<std::string> picture_type(std::string_view name, std::string_view head) {
    const std::string ext = lower_extension(name);
    if (ext == "svg") {
        if (auto raster = raster_type(head)) return raster;
        if (is_svg_markup(head)) return "image/svg+xml";
        return std::nullopt;
    }
    if (!is_picture_extension(ext)) return std::nullopt;
    return raster_type(head);
}

}  // namespace korvane
