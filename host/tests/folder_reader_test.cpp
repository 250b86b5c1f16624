/*
 * Checks how a folder of Markdown files becomes a book record: which entries are taken, in what
 * order, how much of each is read and what replaces content that cannot be read. Most tests fill a
 * temporary folder, read it whole and compare names, contents and warnings; one calls the inner
 * reading step directly with names of its own. The limits build on each other: names are sorted,
 * the count limit cuts the list, then the size budget stops the reading, and the expected numbers
 * follow from that order. Cases that need missing permissions or a private mount do their reading
 * through helpers that hand back text.
 */
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include <gtest/gtest.h>

#include "lib/folder_reader.h"
#include "test_support.h"

namespace korvane {
namespace {

using test::TempDir;
using test::write_file;
using test::write_sized_file;

// A failed read is recorded as a test failure and the caller goes on with an empty record, because
// the fatal ASSERT macros work only in functions that return void.
BookRecord read_ok(const std::string& folder) {
    std::string error;
    std::optional<BookRecord> book = read_markdown_folder(folder, error);
    if (!book) ADD_FAILURE() << "read failed: " << error;
    return book.value_or(BookRecord{});
}

std::vector<std::string> names_of(const BookRecord& book) {
    std::vector<std::string> names;
    for (const BookFile& file : book.files) names.push_back(file.name);
    return names;
}

// The two line feeds end the cut text's last line and leave a blank one, so the notice stands as a
// Markdown quote of its own.
const std::string kNotice = "\n\n> *（ファイルが大きいため先頭 1MB のみ表示）*";

// Only the last extension counts, in any letter case: x.MD is taken, c.md.txt and z.markdown are
// not, and ".md" alone is a name without an extension. Entries left out cause no warning.
TEST(FolderReader, TakesOnlyRegularMarkdownFilesDirectlyInTheFolder) {
    TempDir dir;
    for (const char* name : {"x.MD", "y.Md", "z.markdown", ".md", "notes", "end.", ".notes.md",
                             "a..md", "c.md.txt"}) {
        write_file(dir / name, "text");
    }
    fs::create_directory(dir / "more.md");
    write_file(dir / "more.md" / "inner.md", "never read");
    // The link leads to a file that is itself taken, so its absence from the result shows that
    // links are not followed.
    fs::create_symlink(dir / "x.MD", dir / "link.md");
    ASSERT_EQ(mkfifo((dir / "pipe.md").c_str(), 0644), 0);
    write_file(dir / "bad\xff.md", "name is not UTF-8");

    const BookRecord book = read_ok(dir.path());
    EXPECT_EQ(names_of(book), (std::vector<std::string>{".notes.md", "a..md", "x.MD", "y.Md"}));
    EXPECT_TRUE(book.warnings.empty());
}

// Runs of digits compare by value, so a2.md precedes a10.md, which byte order would reverse.
// chapter1.md and chapter01.md tie on value, and the one without the leading zero goes first.
TEST(FolderReader, SortsNaturallyAndBuildsPaths) {
    TempDir dir;
    for (const char* name : {"b.md", "A.md", "a10.md", "a2.md", "chapter01.md", "chapter1.md"}) {
        // Each file holds its own name, so the content check below also shows that name and
        // content stay together through the sort.
        write_file(dir / name, name);
    }
    // The trailing slash is kept in the book's folder but must not be doubled in the file paths.
    const BookRecord book = read_ok(dir.path().string() + "/");
    EXPECT_EQ(names_of(book), (std::vector<std::string>{"A.md", "a2.md", "a10.md", "b.md",
                                                        "chapter1.md", "chapter01.md"}));
    EXPECT_EQ(book.folder, dir.path().string() + "/");
    EXPECT_EQ(book.files[0].path, dir.path().string() + "/A.md");
    EXPECT_EQ(book.files[0].content, "A.md");
}

// The byte-order mark and the CR LF ending survive unchanged. In c-invalid.md, C3 opens a two-byte
// character but 28 cannot continue it, and that one fault replaces the whole content with the
// error.
TEST(FolderReader, ContentIsTakenByteForByteOrReplacedByAnError) {
    TempDir dir;
    write_file(dir / "a-empty.md", "");
    write_file(dir / "b-bom.md", "\xEF\xBB\xBF# 見出し\r\n");
    write_file(dir / "c-invalid.md", "ok \xC3\x28 not");
    const BookRecord book = read_ok(dir.path());
    ASSERT_EQ(book.files.size(), 3u);
    EXPECT_EQ(book.files[0].content, "");
    EXPECT_EQ(book.files[1].content, "\xEF\xBB\xBF# 見出し\r\n");
    EXPECT_EQ(book.files[2].content, "> ⚠ 読み込みエラー: stream did not contain valid UTF-8");
    for (const BookFile& file : book.files) EXPECT_FALSE(file.truncated);
}

// A folder without Markdown files is a successful read, not an error.
TEST(FolderReader, EmptyFolderGivesAnEmptyBook) {
    TempDir dir;
    write_file(dir / "readme.txt", "not markdown");
    const BookRecord book = read_ok(dir.path());
    EXPECT_TRUE(book.files.empty());
    EXPECT_TRUE(book.warnings.empty());
}

TEST(FolderReader, CountLimit) {
    struct Case {
        int files;
        std::size_t read;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {200, 200, {}},
        {201, 200, {"ファイル数が 200 を超えるため、先頭 200 件のみ読み込みました（全 201 件中）"}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // The numbers are not padded, so the order matters: by value f201.md is last and is cut,
        // while in byte order f99.md would be last. Empty files keep the size budget out of this
        // test.
        for (int i = 1; i <= c.files; ++i) write_file(dir / ("f" + std::to_string(i) + ".md"), "");
        const BookRecord book = read_ok(dir.path());
        EXPECT_EQ(book.files.size(), c.read) << c.files;
        EXPECT_EQ(book.warnings, c.warnings) << c.files;
        EXPECT_EQ(book.files.back().name, "f200.md") << "the last name in natural order is left out";
    }
}

TEST(FolderReader, FileSizeLimitAtTheBoundary) {
    TempDir dir;
    // Exactly the limit is still whole; one byte more is cut.
    write_sized_file(dir / "a.md", kMaxFileBytes);
    write_sized_file(dir / "b.md", kMaxFileBytes + 1);
    // A three-byte character whose first byte is the file's last byte within the limit.
    write_file(dir / "c.md", std::string(kMaxFileBytes - 1, 'x') + "あいう");

    const BookRecord book = read_ok(dir.path());
    ASSERT_EQ(book.files.size(), 3u);
    EXPECT_FALSE(book.files[0].truncated);
    EXPECT_EQ(book.files[0].content.size(), kMaxFileBytes);

    EXPECT_TRUE(book.files[1].truncated);
    // The notice is added after the cut, so a truncated content is longer than the limit itself.
    EXPECT_EQ(book.files[1].content.size(), kMaxFileBytes + kNotice.size());
    EXPECT_EQ(book.files[1].content.substr(kMaxFileBytes), kNotice);
    EXPECT_EQ(kNotice.size(), 65u);

    EXPECT_TRUE(book.files[2].truncated);
    // The cut leaves only the first byte of "あ", which becomes one U+FFFD. A character broken by
    // the cut is thus repaired, while invalid bytes in a whole file turn it into an error entry.
    EXPECT_EQ(book.files[2].content, std::string(kMaxFileBytes - 1, 'x') + "\uFFFD" + kNotice);
}

// A file is read only if its share, at most 1 MiB, still fits the 10 MiB budget of 10,485,760
// bytes. With 88,000 bytes each, 119 files make 10,472,000 and one more would make 10,560,000. The
// total in the size warning is the number left after the count limit, hence 119/200 and not
// 119/250.
TEST(FolderReader, SizeBudget) {
    struct Case {
        const char* what;
        std::vector<std::uint64_t> sizes;  // in name order
        std::size_t read;
        std::vector<std::string> warnings;
    };
    const std::uint64_t mib = kMaxFileBytes;
    std::vector<Case> cases = {
        {"ten files of 1 MiB fill the budget exactly", std::vector<std::uint64_t>(10, mib), 10, {}},
        {"an eleventh non-empty file is over", std::vector<std::uint64_t>(10, mib), 10,
         {"合計サイズが 10MB を超えたため、10/11 ファイルで打ち切りました"}},
        {"large files count 1 MiB each", std::vector<std::uint64_t>(12, 2 * mib), 10,
         {"合計サイズが 10MB を超えたため、10/12 ファイルで打ち切りました"}},
        // 119 files of 88,000 bytes fit, the 120th does not; the count limit cut 250 to 200.
        {"both limits", std::vector<std::uint64_t>(250, 88000), 119,
         {"ファイル数が 200 を超えるため、先頭 200 件のみ読み込みました（全 250 件中）",
          "合計サイズが 10MB を超えたため、119/200 ファイルで打ち切りました"}},
    };
    // One byte is enough: the ten files before it have used the whole budget.
    cases[1].sizes.push_back(1);
    for (const Case& c : cases) {
        TempDir dir;
        for (std::size_t i = 0; i < c.sizes.size(); ++i) {
            char name[16];
            // Padding keeps the name order equal to the order of the sizes in the case.
            std::snprintf(name, sizeof name, "f%03zu.md", i);
            write_sized_file(dir / name, c.sizes[i]);
        }
        const BookRecord book = read_ok(dir.path());
        EXPECT_EQ(book.files.size(), c.read) << c.what;
        EXPECT_EQ(book.warnings, c.warnings) << c.what;
    }
}

// Reading stops at the first file that does not fit, f10.md, and does not go on to look for
// smaller ones. So f99.md is dropped although it needs no bytes, giving 10/12.
TEST(FolderReader, EmptyFileAfterTheBudgetIsLeftOutToo) {
    TempDir dir;
    for (int i = 0; i < 11; ++i) write_sized_file(dir / ("f" + std::to_string(i) + ".md"), kMaxFileBytes);
    write_file(dir / "f99.md", "");
    const BookRecord book = read_ok(dir.path());
    EXPECT_EQ(book.files.size(), 10u);
    EXPECT_EQ(book.warnings, std::vector<std::string>{"合計サイズが 10MB を超えたため、10/12 ファイルで打ち切りました"});
}

TEST(FolderReader, UnreadableFilesBecomeErrorEntriesAndStillCount) {
    TempDir dir;
    write_file(dir / "a.md", "fine");
    write_file(dir / "b.md", "secret");
    write_sized_file(dir / "c.md", 3 * kMaxFileBytes);
    fs::permissions(dir / "b.md", fs::perms::none);
    fs::permissions(dir / "c.md", fs::perms::none);
    // Nine more 1 MiB files would fit only if the unreadable large file counted nothing.
    for (int i = 0; i < 9; ++i) write_sized_file(dir / ("d" + std::to_string(i) + ".md"), kMaxFileBytes);

    // Root may read files whatever their permission bits say, so the read has to run without
    // privileges for the two locked files to fail.
    const std::string json = test::run_unprivileged([&] {
        std::string error;
        auto book = read_markdown_folder(dir.path(), error);
        if (!book) return error;
        // Only what the test checks, to keep the hand-back small.
        BookRecord small;
        small.warnings = book->warnings;
        for (std::size_t i = 0; i < 3 && i < book->files.size(); ++i) small.files.push_back(book->files[i]);
        // The folder field is reused to carry the number of files, which is why the expected text
        // begins with "11".
        small.folder = std::to_string(book->files.size());
        return book_to_json(small);
    });
    // The shares are 4 and 6 bytes for a.md and b.md and 1 MiB for c.md, which leaves room for
    // eight of the nine d files: 3 + 8 = 11 of 12. The small b.md shows the system's error, while
    // the oversized c.md is an empty cut text with the notice.
    const std::string expected =
        "{\"folder\":\"11\",\"files\":["
        "{\"name\":\"a.md\",\"path\":\"\",\"content\":\"fine\"},"
        "{\"name\":\"b.md\",\"path\":\"\",\"content\":\"> ⚠ 読み込みエラー: Permission denied (os error 13)\"},"
        "{\"name\":\"c.md\",\"path\":\"\",\"content\":\"\\n\\n> *（ファイルが大きいため先頭 1MB のみ表示）*\",\"truncated\":true}],"
        "\"warnings\":[\"合計サイズが 10MB を超えたため、11/12 ファイルで打ち切りました\"]}";
    // Paths are not compared (they hold the temporary folder); blank them in the answer.
    std::string answer = json;
    // Eight is the length of the text "path":" with its quotes. Each round erases up to the next
    // quote and continues from there, so "path":"/tmp/x/a.md" becomes "path":"". This needs paths
    // without quotes in them.
    for (std::size_t at = 0; (at = answer.find("\"path\":\"", at)) != std::string::npos;) {
        const std::size_t start = at + 8;
        answer.erase(start, answer.find('"', start) - start);
        at = start;
    }
    EXPECT_EQ(answer, expected);
}

// Between the listing and the read an entry can be swapped for something that is not a
// regular file; reading must neither wait on a FIFO nor read a device without end.
TEST(FolderReader, ListedNamesThatAreNoLongerRegularFilesBecomeErrorEntries) {
    TempDir dir;
    write_file(dir / "regular.md", "# R");
    // Nothing ever writes to this FIFO, so an ordinary blocking open for reading would hang the
    // test.
    ASSERT_EQ(mkfifo((dir / "fifo.md").c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", dir / "zero.md");
    fs::create_symlink(dir / "regular.md", dir / "link.md");
    fs::create_directory(dir / "folder.md");

    const int folder_fd = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder_fd, 0);
    BookRecord book;
    book.folder = dir.path();
    // Called directly because the listing would already have left out everything here but
    // regular.md. The descriptor stays the test's own to close.
    read_listed_files(folder_fd, {"fifo.md", "zero.md", "link.md", "folder.md", "regular.md", "gone.md"}, book);
    close(folder_fd);

    const std::string not_regular = "> ⚠ 読み込みエラー: not a regular file";
    // Entries keep the order of the names passed in, without sorting. link.md is refused although
    // its target is a good regular file, so the link itself is what gets judged.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"fifo.md", not_regular}, {"zero.md", not_regular}, {"link.md", not_regular},
        {"folder.md", not_regular}, {"regular.md", "# R"},
        {"gone.md", "> ⚠ 読み込みエラー: No such file or directory (os error 2)"},
    };
    ASSERT_EQ(book.files.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(book.files[i].name, expected[i].first);
        EXPECT_EQ(book.files[i].content, expected[i].second) << expected[i].first;
        EXPECT_FALSE(book.files[i].truncated) << expected[i].first;
    }
    EXPECT_TRUE(book.warnings.empty());
}

// Runs `work` in a child process with a private view of the mounts in which `source` is
// mounted over `target`, and hands back what it returns. None when the system does not allow
// this (not root, or a container without the right to mount).
std::optional<std::string> with_file_mounted_over(const fs::path& source, const fs::path& target,
                                                  const std::function<std::string()>& work) {
    return test::run_in_child(
        [&] {
            // The order matters: first a mount namespace of its own, then every mount in it made
            // private so that nothing spreads back to the system, and only then the bind mount.
            // The chain stops at the first step that fails.
            return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                   mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0;
        },
        work);
}

// Files in /proc are regular files of size 0 that hold text all the same, standing in for a
// file that has grown since its status was taken. It is read only up to its share.
TEST(FolderReader, AFileLargerThanItsStatusIsReadOnlyWithinItsShare) {
    struct Case {
        std::string what;
        fs::path source;                    // mounted over z.md
        std::vector<std::uint64_t> before;  // sizes of the files read before it
        std::string expected;               // files, truncated flags and warnings
    };
    // In both rows z.md has size 0 by its status, so only the reading can find the excess. In the
    // second row the files before it leave 100 bytes of the budget; the mounted text is longer, so
    // z.md is left out and 10/11 is reported.
    for (const Case& c : std::initializer_list<Case>{
             {"its own limit", "/proc/kallsyms", {5}, "2 files; z.md truncated; warnings:"},
             {"the size budget", "/proc/self/maps",
              {kMaxFileBytes, kMaxFileBytes, kMaxFileBytes, kMaxFileBytes, kMaxFileBytes,
               kMaxFileBytes, kMaxFileBytes, kMaxFileBytes, kMaxFileBytes, kMaxFileBytes - 100},
              "10 files; warnings: 合計サイズが 10MB を超えたため、10/11 ファイルで打ち切りました"},
         }) {
        // A shorter file would not reach the limit, and the row could not show a cut.
        if (c.source == "/proc/kallsyms" && test::read_file(c.source).size() <= kMaxFileBytes)
            GTEST_SKIP() << c.source << " holds less than 1 MiB here";
        TempDir dir;
        for (std::size_t i = 0; i < c.before.size(); ++i) write_sized_file(dir / ("a" + std::to_string(i) + ".md"), c.before[i]);
        // A file can only be mounted over an existing file, so z.md is created empty. Its name
        // sorts after the a files, so it is read last.
        write_file(dir / "z.md", "");
        const std::optional<std::string> summary = with_file_mounted_over(c.source, dir / "z.md", [&] {
            const BookRecord book = read_ok(dir.path());
            std::string text = std::to_string(book.files.size()) + " files;";
            for (const BookFile& file : book.files) {
                if (file.truncated) text += " " + file.name + " truncated;";
                // The mounted text differs between systems, so only its length is checked. The
                // length enters the summary just when it is wrong, which then breaks the
                // comparison.
                if (file.truncated && file.content.size() != kMaxFileBytes + kNotice.size())
                    text += " " + file.name + " holds " + std::to_string(file.content.size()) + " bytes;";
            }
            text += " warnings:";
            for (const std::string& warning : book.warnings) text += " " + warning;
            return text;
        });
        if (!summary) GTEST_SKIP() << "mounting over a file is not allowed here";
        EXPECT_EQ(*summary, c.expected) << c.what;
    }
}

// A folder that exists but cannot be listed answers with the system's reason, not with the "not
// found" message of the next test.
TEST(FolderReader, UnlistableFolder) {
    TempDir dir;
    fs::create_directory(dir / "locked");
    fs::permissions(dir / "locked", fs::perms::none);
    const std::string error = test::run_unprivileged([&] {
        std::string text;
        return read_markdown_folder(dir / "locked", text) ? std::string("read") : text;
    });
    EXPECT_EQ(error, "フォルダを読み込めません: Permission denied (os error 13)");
}

TEST(FolderReader, PathsThatNameNoFolder) {
    TempDir dir;
    write_file(dir / "file.md", "x");
    fs::create_directory(dir / "real");
    fs::create_symlink(dir / "real", dir / "link");
    // The explicit length keeps the NUL byte in the string. Read as a C string, the path would end
    // at "real", an existing folder, so the whole name has to be judged.
    for (const std::string folder : {(dir / "missing").string(), (dir / "file.md").string(),
                                     std::string(), std::string("(取扱説明書)"),
                                     (dir / "real").string() + std::string("\0x", 2)}) {
        std::string error;
        EXPECT_FALSE(read_markdown_folder(folder, error)) << folder;
        EXPECT_EQ(error, "フォルダが見つかりません") << folder;
    }
    std::string error;
    // Unlike a link to a file inside the book, a link given as the folder is followed.
    EXPECT_TRUE(read_markdown_folder(dir / "link", error)) << "a link to a folder is a folder";
}

TEST(FolderReader, JsonKeepsKeyOrderAndEscapes) {
    BookRecord book;
    book.folder = "/a \"b\"";
    book.files.push_back({"x.md", "/a \"b\"/x.md", "line\nタブ\t\\ \x01 / end", false});
    book.files.push_back({"y.md", "/a \"b\"/y.md", "cut", true});
    book.warnings = {"w1", "w2"};
    EXPECT_EQ(book_to_json(book),
              R"({"folder":"/a \"b\"","files":[)"
              R"({"name":"x.md","path":"/a \"b\"/x.md","content":"line\nタブ\t\\ \u0001 / end"},)"
              R"({"name":"y.md","path":"/a \"b\"/y.md","content":"cut","truncated":true}],)"
              R"("warnings":["w1","w2"]})");
    // Empty lists are written as [] and not left out.
    EXPECT_EQ(book_to_json(BookRecord{"", {}, {}}), R"({"folder":"","files":[],"warnings":[]})");
}

}  // namespace
}  // namespace korvane
