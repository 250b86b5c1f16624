#include "lib/reading_order.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "lib/percent_decode.h"

namespace korvane {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string ascii_lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), ascii_lower);
    return out;
}

// Skips a list marker and the blanks after it; the line unchanged when it has none.
std::string_view without_list_marker(std::string_view line) {
    std::size_t i = 0;
    if (!line.empty() && (line[0] == '-' || line[0] == '*' || line[0] == '+')) {
        i = 1;
    } else {
        while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
        if (i == 0 || i > 9 || i >= line.size() || (line[i] != '.' && line[i] != ')')) return line;
        ++i;
    }
    if (i >= line.size() || !is_blank(line[i])) return line;
    while (i < line.size() && is_blank(line[i])) ++i;
    return line.substr(i);
}

// The position after the bracket that closes the one at `open`, counting nested pairs and
// skipping backslash escapes; npos when it is never closed on this line.
std::size_t after_closing(std::string_view line, std::size_t open, char opening, char closing) {
    int depth = 0;
    for (std::size_t i = open; i < line.size(); ++i) {
        if (line[i] == '\\') {
            ++i;
        } else if (line[i] == opening) {
            ++depth;
        } else if (line[i] == closing && --depth == 0) {
            return i + 1;
        }
    }
    return std::string_view::npos;
}

// A link's text as a title: code spans and escapes lose their marks, blanks are trimmed.
std::string plain_text(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) out += text[++i];
        else if (text[i] != '`') out += text[i];
    }
    const std::size_t first = out.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return out.substr(first, out.find_last_not_of(" \t") - first + 1);
}

// The file name a target names in the book's own folder, or empty: "./ch01.md#x" names
// "ch01.md"; a target with a folder part, a scheme or a root names none.
std::string named_file(std::string_view target) {
    if (target.size() >= 2 && target.front() == '<' && target.back() == '>') target = target.substr(1, target.size() - 2);
    target = target.substr(0, std::min(target.find('#'), target.find('?')));
    std::string path = percent_decode(target);
    while (path.rfind("./", 0) == 0) path.erase(0, 2);
    if (path.empty() || path.find('/') != std::string::npos || path.find(':') != std::string::npos) return "";
    return path;
}

bool opens_the_book(std::string_view name) {
    const std::string lower = ascii_lowered(name);
    return lower == "readme.md" || lower == "index.md";
}

}  // namespace

std::vector<SummaryLink> summary_links(std::string_view text) {
    std::vector<SummaryLink> links;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;

        while (!line.empty() && is_blank(line.front())) line.remove_prefix(1);
        line = without_list_marker(line);
        if (line.empty() || line.front() != '[') continue;
        const std::size_t text_end = after_closing(line, 0, '[', ']');
        if (text_end == std::string_view::npos || text_end >= line.size() || line[text_end] != '(') continue;
        const std::size_t target_end = after_closing(line, text_end, '(', ')');
        if (target_end == std::string_view::npos) continue;
        std::string_view target = line.substr(text_end + 1, target_end - text_end - 2);
        while (!target.empty() && is_blank(target.front())) target.remove_prefix(1);
        // A link title ("…") follows the address after a blank; "<…>" may hold blanks.
        if (!target.empty() && target.front() == '<' && target.find('>') != std::string_view::npos) {
            target = target.substr(0, target.find('>') + 1);
        } else {
            target = target.substr(0, std::min(target.find(' '), target.find('\t')));
        }
        links.push_back({std::string(target), plain_text(line.substr(1, text_end - 2))});
    }
    return links;
}

std::vector<Chapter> reading_order(const std::vector<std::string>& names, std::string_view summary) {
    std::vector<Chapter> chapters;
    chapters.reserve(names.size());

    if (!summary.empty()) {
        // Exact names first; a name that differs in letter case alone matches when it is the
        // only such file (the table was written on a file system that ignores case).
        std::unordered_map<std::string, std::size_t> exact;
        std::unordered_map<std::string, std::vector<std::size_t>> by_lower;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i] == kSummaryName) continue;
            exact.emplace(names[i], i);
            by_lower[ascii_lowered(names[i])].push_back(i);
        }
        std::unordered_set<std::size_t> taken;
        for (const SummaryLink& link : summary_links(summary)) {
            const std::string name = named_file(link.target);
            if (name.empty()) continue;
            std::size_t index;
            if (auto found = exact.find(name); found != exact.end()) {
                index = found->second;
            } else if (auto alike = by_lower.find(ascii_lowered(name)); alike != by_lower.end() && alike->second.size() == 1) {
                index = alike->second.front();
            } else {
                continue;
            }
            if (taken.insert(index).second) chapters.push_back({names[index], link.text});
        }
        if (!chapters.empty()) {
            for (std::size_t i = 0; i < names.size(); ++i) {
                if (names[i] != kSummaryName && !taken.count(i)) chapters.push_back({names[i], ""});
            }
            return chapters;
        }
    }

    for (const std::string& name : names) {
        if (opens_the_book(name)) chapters.push_back({name, ""});
    }
    for (const std::string& name : names) {
        if (!opens_the_book(name)) chapters.push_back({name, ""});
    }
    return chapters;
}

}  // namespace korvane
