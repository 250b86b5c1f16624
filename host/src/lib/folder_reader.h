#pragma once
// Reads the Markdown files that lie directly in a folder into one book record, in the book's
// reading order (reading_order.h) and within fixed limits on count and size.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

inline constexpr std::uint64_t kMaxFiles = 200;
inline constexpr std::uint64_t kMaxFileBytes = 1024 * 1024;
inline constexpr std::uint64_t kMaxTotalMb = 10;
inline constexpr std::uint64_t kMaxTotalBytes = kMaxTotalMb * 1024 * 1024;

inline constexpr const char* kFolderNotFound = "フォルダが見つかりません";
inline constexpr const char* kReadErrorPrefix = "> ⚠ 読み込みエラー: ";
inline constexpr const char* kInvalidUtf8 = "stream did not contain valid UTF-8";
inline constexpr const char* kNotRegularFile = "not a regular file";
inline constexpr const char* kTruncationNotice = "\n\n> *（ファイルが大きいため先頭 1MB のみ表示）*";

struct BookFile {
    std::string name;
    std::string path;
    std::string content;
    bool truncated = false;
    // The book's table of contents names the file with this text; empty when it does not.
    std::string title;
};

struct BookRecord {
    std::string folder;
    std::vector<BookFile> files;
    std::vector<std::string> warnings;
};

// The book record of `folder`, or none with `error` set to the text shown to the user.
std::optional<BookRecord> read_markdown_folder(const std::string& folder, std::string& error);

// The reading half of read_markdown_folder: the files `names` (in reading order, already cut to
// kMaxFiles) of the folder open as `folder_fd` are read into `book` within the size limits.
// The names were listed as regular files, but the folder may have changed since then: a name
// that now leads to a symbolic link, a FIFO, a device or a folder becomes an error entry.
void read_listed_files(int folder_fd, std::vector<std::string> names, BookRecord& book);

// True for a name whose extension (after the last ".", which must not be the first character)
// is "md" in any ASCII case.
bool has_markdown_extension(std::string_view name);

// The record as compact JSON: folder, files (name, path, content, truncated only when true,
// title only when there is one), warnings, in that order.
std::string book_to_json(const BookRecord& book);

}  // namespace korvane
