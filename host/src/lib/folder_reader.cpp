#include "lib/folder_reader.h"

#include <algorithm>
#include <cerrno>
#include <numeric>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lib/json_text.h"
#include "lib/natural_cmp.h"
#include "lib/os_error.h"
#include "lib/utf8.h"

namespace korvane {
namespace {

// Closes the listing on every way out.
struct DirCloser {
    DIR* dir;
    ~DirCloser() { closedir(dir); }
};

struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0) close(fd);
    }
};

bool is_regular_entry(DIR* dir, const dirent* entry) {
    if (entry->d_type == DT_REG) return true;
    if (entry->d_type != DT_UNKNOWN) return false;
    struct stat st;
    if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    return S_ISREG(st.st_mode);
}

// Reads up to EOF into `out`, which is sized for `expected` bytes first. Returns 0 or errno.
int read_whole(int fd, std::uint64_t expected, std::string& out) {
    out.resize(static_cast<std::size_t>(expected) + 1);  // one spare byte reveals growth
    std::size_t used = 0;
    for (;;) {
        if (used == out.size()) out.resize(out.size() * 2);
        const ssize_t got = read(fd, out.data() + used, out.size() - used);
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (got == 0) break;
        used += static_cast<std::size_t>(got);
    }
    out.resize(used);
    return 0;
}

// One read request for the beginning of a large file; a short read is accepted, a failed one
// leaves the beginning empty.
std::string read_beginning(int fd) {
    std::string head(kMaxFileBytes, '\0');
    ssize_t got;
    do {
        got = read(fd, head.data(), head.size());
    } while (got < 0 && errno == EINTR);
    head.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return head;
}

std::string read_error(std::string_view detail) {
    std::string text = kReadErrorPrefix;
    text += detail;
    return text;
}

std::string replace_placeholders(std::string_view pattern, std::initializer_list<std::uint64_t> values) {
    std::string out;
    auto value = values.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern.compare(i, 2, "{}") == 0 && value != values.end()) {
            out += std::to_string(*value++);
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

}  // namespace

bool has_markdown_extension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || name.size() - dot != 3) return false;
    const char m = name[dot + 1];
    const char d = name[dot + 2];
    return (m == 'm' || m == 'M') && (d == 'd' || d == 'D');
}

std::optional<BookRecord> read_markdown_folder(const std::string& folder, std::string& error) {
    // A NUL byte would cut the path short and name another folder.
    struct stat folder_stat;
    if (folder.find('\0') != std::string::npos || stat(folder.c_str(), &folder_stat) != 0 || !S_ISDIR(folder_stat.st_mode)) {
        error = kFolderNotFound;
        return std::nullopt;
    }
    const int folder_fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = folder_fd >= 0 ? fdopendir(folder_fd) : nullptr;
    if (dir == nullptr) {
        const int err = errno;
        if (folder_fd >= 0) close(folder_fd);
        error = "フォルダを読み込めません: " + os_error_text(err);
        return std::nullopt;
    }
    DirCloser closer{dir};

    // Candidates in listing order.
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (!has_markdown_extension(name)) continue;  // cheapest test first; "." entries fail it
        if (!is_regular_entry(dir, entry)) continue;
        if (!is_valid_utf8(name)) continue;
        names.emplace_back(name);
    }

    // Stable natural order: equal names keep their listing order.
    std::vector<NaturalKey> keys;
    keys.reserve(names.size());
    for (const std::string& name : names) keys.emplace_back(name);
    std::vector<std::size_t> order(names.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return compare(keys[a], keys[b]) < 0; });

    BookRecord book;
    book.folder = folder;
    const std::uint64_t total_names = names.size();
    if (total_names > kMaxFiles) {
        book.warnings.push_back(replace_placeholders(
            "ファイル数が {} を超えるため、先頭 {} 件のみ読み込みました（全 {} 件中）",
            {kMaxFiles, kMaxFiles, total_names}));
        order.resize(kMaxFiles);
    }
    const std::uint64_t kept = order.size();

    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    book.files.reserve(order.size());
    std::uint64_t total = 0;
    for (std::size_t index : order) {
        BookFile file;
        file.name = std::move(names[index]);
        file.path = prefix + file.name;

        // Open first and take the size from the open file; only when the open fails is the
        // status queried by name, so the budget and the error text stay as they would be.
        const int fd = openat(dirfd(dir), file.name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        const int open_error = fd < 0 ? errno : 0;
        FdCloser fd_closer{fd};
        struct stat st;
        const int stat_result = fd >= 0 ? fstat(fd, &st) : fstatat(dirfd(dir), file.name.c_str(), &st, 0);
        if (stat_result != 0) {
            file.content = read_error(os_error_text(errno));
            book.files.push_back(std::move(file));
            continue;
        }

        const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
        const std::uint64_t counted = std::min(size, kMaxFileBytes);
        if (total + counted > kMaxTotalBytes) {
            book.warnings.push_back(replace_placeholders(
                "合計サイズが {}MB を超えたため、{}/{} ファイルで打ち切りました",
                {kMaxTotalMb, book.files.size(), kept}));
            break;
        }
        total += counted;

        if (size <= kMaxFileBytes) {
            int err = open_error;
            if (fd >= 0) err = read_whole(fd, size, file.content);
            if (err != 0) {
                file.content = read_error(os_error_text(err));
            } else if (!is_valid_utf8(file.content)) {
                file.content = read_error(kInvalidUtf8);
            }
        } else {
            if (fd >= 0) {
                file.content = read_beginning(fd);
                make_utf8_lossy(file.content);
            }
            file.content += kTruncationNotice;
            file.truncated = true;
        }
        book.files.push_back(std::move(file));
    }
    return book;
}

std::string book_to_json(const BookRecord& book) {
    std::size_t estimate = book.folder.size() + 64;
    for (const BookFile& file : book.files) {
        // Escapes grow the text a little; a few percent spare avoids a reallocation.
        estimate += file.name.size() + file.path.size() + file.content.size() +
                    file.content.size() / 16 + 64;
    }
    for (const std::string& warning : book.warnings) estimate += warning.size() + 4;

    std::string out;
    out.reserve(estimate);
    out += "{\"folder\":";
    append_json_string(out, book.folder);
    out += ",\"files\":[";
    for (std::size_t i = 0; i < book.files.size(); ++i) {
        const BookFile& file = book.files[i];
        if (i != 0) out += ',';
        out += "{\"name\":";
        append_json_string(out, file.name);
        out += ",\"path\":";
        append_json_string(out, file.path);
        out += ",\"content\":";
        append_json_string(out, file.content);
        if (file.truncated) out += ",\"truncated\":true";
        out += '}';
    }
    out += "],\"warnings\":[";
    for (std::size_t i = 0; i < book.warnings.size(); ++i) {
        if (i != 0) out += ',';
        append_json_string(out, book.warnings[i]);
    }
    out += "]}";
    return out;
}

}  // namespace korvane
