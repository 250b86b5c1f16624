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
#include "lib/reading_order.h"
#include "lib/regular_file.h"
#include "lib/utf8.h"

namespace korvane {
namespace {

// Closes the listing on every way out.
struct DirCloser {
    DIR* dir;
    ~DirCloser() { closedir(dir); }
};

bool is_regular_entry(DIR* dir, const dirent* entry) {
    if (entry->d_type == DT_REG) return true;
    if (entry->d_type != DT_UNKNOWN) return false;
    struct stat st;
    if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    return S_ISREG(st.st_mode);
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

std::string size_warning(std::uint64_t read_so_far, std::uint64_t kept) {
    return replace_placeholders("合計サイズが {}MB を超えたため、{}/{} ファイルで打ち切りました",
                                {kMaxTotalMb, read_so_far, kept});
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

    std::vector<std::string> sorted;
    sorted.reserve(names.size());
    for (std::size_t index : order) sorted.push_back(std::move(names[index]));

    // The book's own table of contents decides the order when it names files of the book.
    std::string summary;
    if (std::find(sorted.begin(), sorted.end(), kSummaryName) != sorted.end()) {
        RegularFile table(dirfd(dir), kSummaryName, RegularFile::FinalLink::refuse);
        if (table.is_open() && (table.read_up_to(kMaxFileBytes, summary) != 0 || !is_valid_utf8(summary))) summary.clear();
    }
    std::vector<Chapter> chapters = reading_order(sorted, summary);

    BookRecord book;
    book.folder = folder;
    if (chapters.size() > kMaxFiles) {
        book.warnings.push_back(replace_placeholders(
            "ファイル数が {} を超えるため、先頭 {} 件のみ読み込みました（全 {} 件中）",
            {kMaxFiles, kMaxFiles, chapters.size()}));
        chapters.resize(kMaxFiles);
    }
    std::vector<std::string> listed;
    listed.reserve(chapters.size());
    for (Chapter& chapter : chapters) listed.push_back(std::move(chapter.name));
    read_listed_files(dirfd(dir), std::move(listed), book);
    for (std::size_t i = 0; i < book.files.size(); ++i) book.files[i].title = std::move(chapters[i].title);
    return book;
}

void read_listed_files(int folder_fd, std::vector<std::string> names, BookRecord& book) {
    const std::string& folder = book.folder;
    const std::uint64_t kept = names.size();
    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    book.files.reserve(names.size());
    std::uint64_t total = 0;
    for (std::string& name : names) {
        BookFile file;
        file.name = std::move(name);
        file.path = prefix + file.name;

        // The name was listed as a regular file, but the folder may have changed since: the
        // open neither follows a link nor waits, and what it opened is checked again.
        RegularFile opened(folder_fd, file.name.c_str(), RegularFile::FinalLink::refuse);
        if (opened.not_regular()) {
            file.content = read_error(kNotRegularFile);
            book.files.push_back(std::move(file));
            continue;
        }
        // The size comes from the open file; only when the open fails is the status queried
        // by name, so the budget and the error text stay as they would be.
        std::uint64_t size = opened.size();
        if (!opened.is_open()) {
            struct stat st;
            if (fstatat(folder_fd, file.name.c_str(), &st, 0) != 0) {
                file.content = read_error(os_error_text(errno));
                book.files.push_back(std::move(file));
                continue;
            }
            size = static_cast<std::uint64_t>(st.st_size);
        }

        const std::uint64_t counted = std::min(size, kMaxFileBytes);
        if (total + counted > kMaxTotalBytes) {
            book.warnings.push_back(size_warning(book.files.size(), kept));
            break;
        }
        const std::uint64_t before = total;
        total += counted;

        if (size <= kMaxFileBytes) {
            if (!opened.is_open()) {
                file.content = read_error(os_error_text(opened.error()));
                book.files.push_back(std::move(file));
                continue;
            }
            // What this file may take: its own limit and what is left of the budget. One byte
            // more is asked for, so that a file that has grown since its status was taken
            // shows it, and nothing endless is read to its end.
            const std::uint64_t allowed = std::min(kMaxFileBytes, kMaxTotalBytes - before);
            if (const int err = opened.read_up_to(allowed + 1, file.content); err != 0) {
                file.content = read_error(os_error_text(err));
            } else if (file.content.size() > allowed) {
                // Grown past its share: it is taken at the size it has now.
                if (allowed < kMaxFileBytes) {
                    book.warnings.push_back(size_warning(book.files.size(), kept));
                    break;
                }
                file.content.resize(kMaxFileBytes);
                make_utf8_lossy(file.content);
                file.content += kTruncationNotice;
                file.truncated = true;
                total = before + kMaxFileBytes;
            } else {
                total = before + std::max<std::uint64_t>(counted, file.content.size());
                if (!is_valid_utf8(file.content)) file.content = read_error(kInvalidUtf8);
            }
        } else {
            if (opened.is_open()) {
                file.content = opened.read_once(kMaxFileBytes);
                make_utf8_lossy(file.content);
            }
            file.content += kTruncationNotice;
            file.truncated = true;
        }
        book.files.push_back(std::move(file));
    }
}

std::string book_to_json(const BookRecord& book) {
    std::size_t estimate = book.folder.size() + 64;
    for (const BookFile& file : book.files) {
        // Escapes grow the text a little; a few percent spare avoids a reallocation.
        estimate += file.name.size() + file.path.size() + file.title.size() + file.content.size() +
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
        if (!file.title.empty()) {
            out += ",\"title\":";
            append_json_string(out, file.title);
        }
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
