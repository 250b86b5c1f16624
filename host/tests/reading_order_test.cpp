/*
 * Covers how the chapters of a Markdown folder get their order and titles. summary_links pulls the
 * links out of the text of a table of contents, and reading_order matches them against the
 * folder's file names and puts the rest behind them. read_markdown_folder applies that order to
 * files on disk before it cuts the list to its limit, and book_to_json writes the result out. The
 * tests take these steps in the same sequence, from plain text to the finished record.
 */
#include <gtest/gtest.h>

#include "lib/folder_reader.h"
#include "lib/reading_order.h"
#include "test_support.h"

namespace korvane {
namespace {

using test::TempDir;
using test::write_file;

std::vector<std::string> names_of(const std::vector<Chapter>& chapters) {
    std::vector<std::string> names;
    for (const Chapter& chapter : chapters) names.push_back(chapter.name);
    return names;
}

TEST(ReadingOrder, SummaryLinksAreTheLinksThatStartALine) {
    // A link counts when only indentation and an optional list marker with a blank after it come
    // before its "[". Bullets and numbers with "." or ")" are all markers here. Brackets may nest
    // inside the link text, and a link whose ")" is missing is skipped.
    const std::string summary =
        "# Summary\n"
        "\n"
        "[Title page](title-page.md)\n"
        "- [Intro `code`](./ch00.md#top \"tip\")\n"
        "    * [Nested [brackets]](<ch01 one.md>)\n"
        "\t1. [Numbered](ch%2002.md)\n"
        "2) [Draft]()\n"
        "Some prose with a [link](prose.md) inside.\n"
        "-[no blank after marker](x.md)\n"
        "- [unclosed](y.md\n";
    const std::vector<SummaryLink> links = summary_links(summary);
    std::vector<std::pair<std::string, std::string>> got;
    for (const SummaryLink& link : links) got.emplace_back(link.target, link.text);
    // Targets come back as written, with fragment, angle brackets and percent escapes still in
    // place; resolving them to file names is left to reading_order. The quoted tip is dropped, and
    // backticks are removed from the text. An empty target is still reported.
    EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{
                       {"title-page.md", "Title page"},
                       {"./ch00.md#top", "Intro code"},
                       {"<ch01 one.md>", "Nested [brackets]"},
                       {"ch%2002.md", "Numbered"},
                       {"", "Draft"},
                   }));
}

TEST(ReadingOrder, OrderOfTheBook) {
    struct Case {
        const char* what;
        // The caller must pass the names already sorted: files the table does not mention keep the
        // order they have here.
        std::vector<std::string> names;  // in natural order
        std::string summary;
        std::vector<std::string> order;
    };
    // In the long table case "./ch01.md#x" matches ch01.md once "./" and the fragment are gone,
    // the second link to ch00.md adds nothing, and links that match no file are skipped.
    // SUMMARY.md leaves the list only when at least one link matched; otherwise it stays as an
    // ordinary chapter. "sub/a.md" does not match a.md, because the folder part counts.
    const Case cases[] = {
        {"no table, no opening file: natural order as it is",
         {"a.md", "b.md", "c.md"}, "", {"a.md", "b.md", "c.md"}},
        {"README opens the book in any letter case",
         {"a.md", "b.md", "readme.MD"}, "", {"readme.MD", "a.md", "b.md"}},
        {"index and README both open it, in natural order",
         {"a.md", "index.md", "README.md"}, "", {"index.md", "README.md", "a.md"}},
        {"table: its links in order, the rest after in natural order, the table itself gone",
         {"appendix-00.md", "ch00.md", "ch01.md", "foreword.md", "notes.md", "SUMMARY.md", "title-page.md"},
         "[Title](title-page.md)\n[Foreword](foreword.md)\n- [Intro](ch00.md)\n  - [One](./ch01.md#x)\n"
         "- [Appendix](appendix-00.md)\n- [Again](ch00.md)\n- [Missing](gone.md)\n- [Web](https://x.org/a.md)\n",
         {"title-page.md", "foreword.md", "ch00.md", "ch01.md", "appendix-00.md", "notes.md"}},
        {"a table naming no file of the book changes nothing, README still first",
         {"a.md", "README.md", "SUMMARY.md"}, "- [Gone](gone.md)\n- [Sub](sub/a.md)\n",
         {"README.md", "a.md", "SUMMARY.md"}},
        {"a table that is prose changes nothing",
         {"a.md", "b.md", "SUMMARY.md"}, "We read [b](b.md) after a.\n", {"a.md", "b.md", "SUMMARY.md"}},
        {"letter case alone differs: matched when it is the only such file",
         {"Intro.md", "b.md", "SUMMARY.md"}, "- [B](b.md)\n- [I](intro.md)\n", {"b.md", "Intro.md"}},
        {"a percent-escaped name and one in angle brackets",
         {"a b.md", "c d.md", "e.md", "SUMMARY.md"}, "- [E](e.md)\n- [AB](a%20b.md)\n- [CD](<c d.md>)\n",
         {"e.md", "a b.md", "c d.md"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(names_of(reading_order(c.names, c.summary)), c.order) << c.what;
    }
}

TEST(ReadingOrder, TitlesAreTheTablesLinkTexts) {
    const std::vector<Chapter> chapters =
        reading_order({"a.md", "b.md", "SUMMARY.md"}, "- [第一章 はじめに](b.md)\n");
    ASSERT_EQ(chapters.size(), 2u);
    EXPECT_EQ(chapters[0].title, "第一章 はじめに");
    // A chapter that the table does not link gets an empty title, not one made from its file name.
    EXPECT_EQ(chapters[1].title, "");
}

TEST(ReadingOrder, TheFolderReaderFollowsTheTableWithinItsLimits) {
    TempDir dir;
    // Two files more than the limit of 200, so that the cut and the table's order affect each
    // other.
    for (int i = 1; i <= 202; ++i) write_file(dir / ("f" + std::to_string(i) + ".md"), "");
    write_file(dir / "SUMMARY.md", "# Contents\n\n- [Last](f202.md)\n- [First](f1.md)\n");
    std::string error;
    const std::optional<BookRecord> book = read_markdown_folder(dir.path(), error);
    ASSERT_TRUE(book) << error;
    // The table is no chapter: 202 files, of which the table's two come first and are kept.
    EXPECT_EQ(book->warnings, (std::vector<std::string>{
                                  "ファイル数が 200 を超えるため、先頭 200 件のみ読み込みました（全 202 件中）"}));
    ASSERT_EQ(book->files.size(), 200u);
    // Ordering comes before the cut. The full order is f202, f1, f2 and so on up to f201, so the
    // first 200 are f202 and f1 to f199, and f200 and f201 drop out. Cutting first would have lost
    // f202, which the table puts at the front.
    EXPECT_EQ(book->files[0].name, "f202.md");
    EXPECT_EQ(book->files[0].title, "Last");
    EXPECT_EQ(book->files[1].name, "f1.md");
    // f2 right after f1 also shows that numbers are compared by value; plain character order would
    // put f10 here.
    EXPECT_EQ(book->files[2].name, "f2.md");
    EXPECT_EQ(book->files[2].title, "");
    EXPECT_EQ(book->files.back().name, "f199.md");
}

TEST(ReadingOrder, TitlesTravelInTheRecordOnlyWhenThereIsOne) {
    BookRecord book;
    book.folder = "/b";
    book.files.push_back({"x.md", "/b/x.md", "x", false, "第 \"1\" 章"});
    book.files.push_back({"y.md", "/b/y.md", "y", true, ""});
    // "title" is left out when empty and "truncated" when false, so a reader of this JSON must
    // treat a missing key as that default. The comparison is on the exact text, so the order of
    // the keys and the escaping of quotes are fixed too.
    EXPECT_EQ(book_to_json(book),
              R"({"folder":"/b","files":[)"
              R"({"name":"x.md","path":"/b/x.md","content":"x","title":"第 \"1\" 章"},)"
              R"({"name":"y.md","path":"/b/y.md","content":"y","truncated":true}],"warnings":[]})");
}

}  // namespace
}  // namespace korvane
