#pragma once
// Tells whether a file is a picture the page may show, by its name and by its first bytes.
#include <optional>
#include <string>
#include <string_view>

namespace korvane {

// The content type of a picture file named `name` whose bytes begin with `head`, or none when
// it is not one. The name must carry a picture extension (png, apng, jpg, jpeg, jpe, jfif, gif,
// webp, avif, bmp, ico, svg; any ASCII case) and the bytes must begin like a PNG, JPEG, GIF,
// WebP, AVIF, BMP or ICO file; the type follows the bytes, so a JPEG saved as .png still shows.
// SVG is text: only a name ending in .svg may be one, and then its markup must open with an
// <svg> element, after an optional byte order mark, XML declaration, comments and doctype.
std::optional<std::string> picture_type(std::string_view name, std::string_view head);

}  // namespace korvane
