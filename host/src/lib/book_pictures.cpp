#include "lib/book_pictures.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lib/open_below.h"
#include "lib/percent_decode.h"
#include "lib/picture_type.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0) close(fd);
    }
};

// The components of the decoded request path with "." and ".." applied, or none when ".."
// would leave the folder or the path names the folder itself. No link is followed on the way,
// so applying ".." to the text is what the file system would do. A trailing "/" asks for a
// folder and is refused.
std::optional<std::vector<std::string>> components_below(const std::string& relative) {
    if (relative.empty() || relative.back() == '/') return std::nullopt;
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        const std::string part = relative.substr(start, end - start);
        if (part == "..") {
            if (parts.empty()) return std::nullopt;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    if (parts.empty()) return std::nullopt;
    return parts;
}

bool is_regular_within_cap(const struct stat& st) {
    return S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) <= kMaxPictureBytes;
}

// Reads to the end, but gives up once more than `limit` bytes arrive (the file grew).
std::optional<std::string> read_capped(int fd, std::uint64_t expected, std::uint64_t limit) {
    std::string bytes(static_cast<std::size_t>(std::min(expected, limit)) + 1, '\0');  // a spare byte shows growth
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (used > limit) return std::nullopt;
            bytes.resize(std::min<std::size_t>(bytes.size() * 2, limit + 1));
        }
        const ssize_t got = read(fd, bytes.data() + used, bytes.size() - used);
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (got == 0) break;
        used += static_cast<std::size_t>(got);
    }
    if (used > limit) return std::nullopt;
    bytes.resize(used);
    return bytes;
}

}  // namespace

BookPictures::BookPictures(const std::optional<fs::path>& folder) {
    if (folder) folder_fd_ = open(folder->c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

BookPictures::~BookPictures() {
    if (folder_fd_ >= 0) close(folder_fd_);
}

std::optional<BookPicture> BookPictures::read(std::string_view request_path) {
    if (folder_fd_ < 0) return std::nullopt;
    const std::string relative = percent_decode(request_path);
    if (relative.find('\0') != std::string::npos) return std::nullopt;
    // A leading "/" never makes the path absolute: the folder is always the root.
    const auto parts = components_below(relative);
    if (!parts) return std::nullopt;

    // O_NONBLOCK keeps a FIFO from blocking the open; it is refused right after.
    const int fd = open_below(folder_fd_, *parts, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    const FdCloser closer{fd};
    struct stat st;
    if (fstat(fd, &st) != 0 || !is_regular_within_cap(st)) return std::nullopt;

    const FileKey key{st.st_dev, st.st_ino, st.st_size, st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
    std::shared_ptr<const std::string> bytes;
    if (const auto seen = seen_.find(key); seen != seen_.end()) {
        if (!seen->second) return std::nullopt;  // read once already and not kept
        bytes = seen->second;
    } else {
        const auto size = static_cast<std::uint64_t>(st.st_size);
        if (bytes_read_ + size > kMaxBookPictureBytes) return std::nullopt;
        // Never more than the budget left, even when the file grows while it is read.
        auto read_bytes = read_capped(fd, size, std::min(kMaxPictureBytes, kMaxBookPictureBytes - bytes_read_));
        if (!read_bytes) return std::nullopt;
        bytes_read_ += read_bytes->size();
        bytes = std::make_shared<const std::string>(std::move(*read_bytes));
        const bool keep = bytes_kept_ + bytes->size() <= kMaxKeptPictureBytes;
        if (keep) bytes_kept_ += bytes->size();
        seen_.emplace(key, keep ? bytes : nullptr);
    }

    // The name the page asked for decides the extension, and its bytes must be a picture.
    auto type = picture_type(parts->back(), *bytes);
    if (!type) return std::nullopt;
    return BookPicture{std::move(*type), std::move(bytes)};
}

std::optional<BookPicture> read_book_picture(const std::optional<fs::path>& folder, std::string_view request_path) {
    BookPictures pictures(folder);
    return pictures.read(request_path);
}

}  // namespace korvane
