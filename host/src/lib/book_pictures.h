#pragma once
// Answers requests for the pictures of the shown book: files inside the book's folder, read
// only when they are regular picture files of bounded size. Everything else is simply not found.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace korvane {

inline constexpr std::uint64_t kMaxPictureBytes = 50 * 1024 * 1024;
// The most one book load may make the host read for pictures, all files together.
inline constexpr std::uint64_t kMaxBookPictureBytes = 512 * 1024 * 1024;
// Pictures read are kept for later requests of the same file while the kept bytes stay within
// this; a picture read once that could not be kept is not served a second time in that load.
inline constexpr std::uint64_t kMaxKeptPictureBytes = 64 * 1024 * 1024;

struct BookPicture {
    std::string content_type;
    std::shared_ptr<const std::string> bytes;
};

// The pictures of one book load, served from the folder the book was read from.
//
// The folder is opened once, when the book is read, and every picture is opened relative to
// that descriptor without following any symbolic link on the way (openat2 with RESOLVE_BENEATH
// and RESOLVE_NO_SYMLINKS, or a walk of O_NOFOLLOW opens where the kernel lacks it). So a
// folder renamed or swapped for a link later still serves only what lies below the folder that
// was read, and what is checked is what is read. Links inside the folder are not followed, even
// those that stay inside.
//
// Each file is read at most once per book load, however its address is spelled (the query is
// not part of the path; "a.png", "./a.png" and "%61.png" are one file): it is known by its
// device and inode. Repeated requests are answered from the kept bytes.
class BookPictures {
public:
    // Opens `folder` (following links in its own path); with none, or a folder that cannot be
    // opened, every request is not found.
    explicit BookPictures(const std::optional<std::filesystem::path>& folder);
    ~BookPictures();
    BookPictures(const BookPictures&) = delete;
    BookPictures& operator=(const BookPictures&) = delete;

    // The picture named by `request_path` (a URL path: percent-encoded, "/"-separated, always
    // taken relative to the folder, without query or fragment), or none. None unless all hold:
    // the decoded path, after "." and "..", stays inside the folder and names a regular file
    // strictly below it through no symbolic link; the file holds at most kMaxPictureBytes, and
    // reading it keeps the load within kMaxBookPictureBytes (or it was read before and kept);
    // picture_type accepts the requested name and the file's bytes.
    std::optional<BookPicture> read(std::string_view request_path);

    // Bytes read from files so far in this load.
    std::uint64_t bytes_read() const { return bytes_read_; }

private:
    // A file as it was read: same device, inode, size and change time.
    using FileKey = std::tuple<std::uint64_t, std::uint64_t, std::int64_t, std::int64_t, std::int64_t>;
    int folder_fd_ = -1;
    std::uint64_t bytes_read_ = 0;
    std::uint64_t bytes_kept_ = 0;
    std::map<FileKey, std::shared_ptr<const std::string>> seen_;  // null: read, not kept
};

// One request answered from a fresh load of `folder` (tests and one-off reads).
std::optional<BookPicture> read_book_picture(const std::optional<std::filesystem::path>& folder,
                                             std::string_view request_path);

}  // namespace korvane
