#pragma once
// Answers a request for a picture of the shown book: a file inside the book's folder, read
// only when it is a regular picture file of bounded size. Everything else is simply not found.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace korvane {

inline constexpr std::uint64_t kMaxPictureBytes = 50 * 1024 * 1024;

struct BookPicture {
    std::string content_type;
    std::string bytes;
};

// The picture named by `request_path` (a URL path: percent-encoded, "/"-separated, always taken
// relative to `folder`, without query or fragment), or none. None unless all hold: `folder` is
// known; the decoded path, with "." and ".." and symbolic links resolved, names something
// strictly inside the folder (itself resolved); that is a regular file of at most
// kMaxPictureBytes; picture_type accepts the requested name and the file's bytes. Nothing
// outside the folder is opened, and nothing that is not a regular file.
std::optional<BookPicture> read_book_picture(const std::optional<std::filesystem::path>& folder,
                                             std::string_view request_path);

}  // namespace korvane
