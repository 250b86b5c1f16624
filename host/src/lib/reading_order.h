#pragma once
// The order a book is read in. A folder that holds a table of contents (SUMMARY.md, a list of
// links to its chapter files) is read in the order of those links; the files it does not name
// follow in natural order, and the table itself is not a chapter. Without one, natural order
// stands, except that a README.md or index.md (any letter case) opens the book.
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

inline constexpr const char* kSummaryName = "SUMMARY.md";

struct Chapter {
    std::string name;
    // The text of the table's link to this file; empty when the table does not name it.
    std::string title;
};

// One link that starts a line of a table of contents: its target as written and its text.
struct SummaryLink {
    std::string target;
    std::string text;
};

// The links that start a line (after an optional list marker "-", "*", "+", "1." or "1)"),
// in document order. Links elsewhere in a line, and lines that are not links, are skipped.
std::vector<SummaryLink> summary_links(std::string_view text);

// The reading order of `names` (every candidate, already in natural order). `summary` is the
// text of SUMMARY.md, empty when the folder has none. A table that names none of the files
// counts as none and stays a chapter itself.
std::vector<Chapter> reading_order(const std::vector<std::string>& names, std::string_view summary);

}  // namespace korvane
