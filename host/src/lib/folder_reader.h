#pragma once
// Reads the Markdown files that lie directly in a folder into one book record, in natural name
// order and within fixed limits on count and size.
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
inline constexpr const char* kTruncationNotice = "\n\n> *（ファイルが大きいため先頭 1MB のみ表示）*";

struct BookFile {
    std::string name;
    std::string path;
    std::string content;
    bool truncated = false;
};

struct BookRecord {
    std::string folder;
    std::vector<BookFile> files;
    std::vector<std::string> warnings;
};

// The book record of `folder`, or none with `error` set to the text shown to the user.
std::optional<BookRecord> read_markdown_folder(const std::string& folder, std::string& error);

// True for a name whose extension (after the last ".", which must not be the first character)
// is "md" in any ASCII case.
bool has_markdown_extension(std::string_view name);

// The record as compact JSON: folder, files (name, path, content, truncated only when true),
// warnings, in that order.
std::string book_to_json(const BookRecord& book);

}  // namespace korvane
