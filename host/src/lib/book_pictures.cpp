#include "lib/book_pictures.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lib/percent_decode.h"
#include "lib/picture_type.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

struct FdCloser {
    int fd;
    ~FdCloser() { close(fd); }
};

// The path with every ".", ".." and symbolic link resolved, or none when any part is missing.
std::optional<fs::path> real_path(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
    if (!resolved) return std::nullopt;
    return fs::path(resolved.get());
}

// Compares whole components, so "/book-other" is not inside "/book". Both paths are real.
bool lies_strictly_inside(const fs::path& folder, const fs::path& path) {
    auto inner = path.begin();
    for (const fs::path& component : folder) {
        if (inner == path.end() || *inner != component) return false;
        ++inner;
    }
    return inner != path.end();
}

bool is_regular_within_cap(const struct stat& st) {
    return S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) <= kMaxPictureBytes;
}

// Reads to the end, but gives up once more than kMaxPictureBytes arrive (the file grew).
std::optional<std::string> read_capped(int fd, std::uint64_t expected) {
    std::string bytes(static_cast<std::size_t>(expected) + 1, '\0');  // a spare byte shows growth
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (used > kMaxPictureBytes) return std::nullopt;
            bytes.resize(std::min<std::size_t>(bytes.size() * 2, kMaxPictureBytes + 1));
        }
        const ssize_t got = read(fd, bytes.data() + used, bytes.size() - used);
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (got == 0) break;
        used += static_cast<std::size_t>(got);
    }
    if (used > kMaxPictureBytes) return std::nullopt;
    bytes.resize(used);
    return bytes;
}

}  // namespace

std::optional<BookPicture> read_book_picture(const std::optional<fs::path>& folder,
                                             std::string_view request_path) {
    if (!folder) return std::nullopt;
    std::string relative = percent_decode(request_path);
    if (relative.find('\0') != std::string::npos) return std::nullopt;
    // A leading "/" never makes the path absolute: the folder is always the root.
    const std::size_t start = relative.find_first_not_of('/');
    if (start == std::string::npos) return std::nullopt;
    relative.erase(0, start);

    const auto real_folder = real_path(folder->string());
    if (!real_folder) return std::nullopt;
    const auto real_file = real_path(real_folder->string() + "/" + relative);
    if (!real_file || !lies_strictly_inside(*real_folder, *real_file)) return std::nullopt;

    // Look before opening, so that no pipe or device inside the folder is ever opened; the
    // opened descriptor is checked again in case the file was swapped in between.
    struct stat st;
    if (stat(real_file->c_str(), &st) != 0 || !is_regular_within_cap(st)) return std::nullopt;
    const int fd = open(real_file->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    const FdCloser closer{fd};
    if (fstat(fd, &st) != 0 || !is_regular_within_cap(st)) return std::nullopt;
    auto bytes = read_capped(fd, static_cast<std::uint64_t>(st.st_size));
    if (!bytes) return std::nullopt;

    // The name the page asked for decides the extension: a link "logo.png" to a file without
    // one still shows, and its bytes must still be a picture.
    const std::size_t slash = relative.rfind('/');
    const std::string_view requested_name =
        slash == std::string::npos ? std::string_view(relative) : std::string_view(relative).substr(slash + 1);
    auto type = picture_type(requested_name, *bytes);
    if (!type) return std::nullopt;
    return BookPicture{std::move(*type), std::move(*bytes)};
}

}  // namespace korvane
