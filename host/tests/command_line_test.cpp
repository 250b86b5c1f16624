#include <regex>

#include <gtest/gtest.h>

#include "lib/application_id.h"
#include "lib/command_line.h"
#include "lib/open_request.h"
#include "test_support.h"

namespace korvane {
namespace {

using Action = CommandLine::Action;

TEST(CommandLine, Parsing) {
    struct Case {
        std::vector<std::string> args;
        Action action;
        std::optional<std::string> folder;
        std::string error;
    };
    const Case cases[] = {
        {{}, Action::run, std::nullopt, ""},
        {{"book"}, Action::run, "book", ""},
        {{"/a/b c/"}, Action::run, "/a/b c/", ""},
        {{"--help"}, Action::help, std::nullopt, ""},
        {{"-h"}, Action::help, std::nullopt, ""},
        {{"--version"}, Action::version, std::nullopt, ""},
        // The first of the two answers wins, also after a folder and before a bad option.
        {{"book", "--version", "--help"}, Action::version, std::nullopt, ""},
        {{"--help", "--nonsense"}, Action::help, std::nullopt, ""},
        {{"--nonsense"}, Action::refuse, std::nullopt, "korvane: unknown option '--nonsense' (see korvane --help)"},
        {{"-v"}, Action::refuse, std::nullopt, "korvane: unknown option '-v' (see korvane --help)"},
        {{"--help=yes"}, Action::refuse, std::nullopt, "korvane: unknown option '--help=yes' (see korvane --help)"},
        // After "--" everything is a name; "-" alone is a name anyway.
        {{"--", "--help"}, Action::run, "--help", ""},
        {{"-"}, Action::run, "-", ""},
        {{"a", "b"}, Action::refuse, std::nullopt, "korvane: only one folder can be opened (see korvane --help)"},
        {{""}, Action::refuse, std::nullopt, "korvane: the folder name is empty (see korvane --help)"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& arg : c.args) shown += "[" + arg + "]";
        const CommandLine line = parse_command_line(c.args);
        EXPECT_EQ(line.action, c.action) << shown;
        EXPECT_EQ(line.folder, c.folder) << shown;
        EXPECT_EQ(line.error, c.error) << shown;
        EXPECT_EQ(line.error.find('\n'), std::string::npos) << "one line: " << shown;
    }
}

TEST(CommandLine, UsageAndVersionTexts) {
    EXPECT_EQ(version_text(), "Korvane 1.0.0\n");
    const std::string usage = usage_text();
    EXPECT_EQ(usage.rfind("Usage: korvane [FOLDER]\n", 0), 0u);
    EXPECT_NE(usage.find("使い方: korvane [フォルダ]"), std::string::npos);
    for (const char* option : {"--help", "--version"}) EXPECT_NE(usage.find(option), std::string::npos) << option;
}

TEST(OpenRequest, MarkdownFileOpensItsFolderAtThatFile) {
    test::TempDir dir;
    fs::create_directories(dir / "book" / "sub.md");
    test::write_file(dir / "book" / "intro.MD", "# Intro\n");
    test::write_file(dir / "book" / "notes.txt", "text");
    const std::string book = (dir / "book").string();
    struct Case {
        fs::path path;
        std::string folder;
        std::optional<std::string> file;
    };
    const Case cases[] = {
        {dir / "book", book, std::nullopt},
        {dir / "book" / "intro.MD", book, "intro.MD"},
        // A folder with a Markdown-like name is a folder; other files and missing paths go to
        // the reader as folders, which answers its own error.
        {dir / "book" / "sub.md", book + "/sub.md", std::nullopt},
        {dir / "book" / "notes.txt", book + "/notes.txt", std::nullopt},
        {dir / "gone" / "missing.md", (dir / "gone" / "missing.md").string(), std::nullopt},
        {dir / "book" / "missing", book + "/missing", std::nullopt},
        // A missing Markdown file in a folder that exists opens that folder.
        {dir / "book" / "missing.md", book, std::nullopt},
    };
    for (const Case& c : cases) {
        const OpenRequest request = open_request_for(c.path);
        EXPECT_EQ(request.folder, c.folder) << c.path;
        EXPECT_EQ(request.file, c.file) << c.path;
        EXPECT_EQ(is_missing_markdown_file(c.path), c.path.filename() == "missing.md" && c.folder == book) << c.path;
    }
    EXPECT_EQ(open_request_json({book, "intro.MD"}).dump(), R"({"file":"intro.MD","folder":")" + book + "\"}");
    EXPECT_EQ(open_request_json({book, std::nullopt}).dump(), R"({"file":null,"folder":")" + book + "\"}");
}

// One program per data folder: the same folder always gives the same id, another folder
// another, and every id is a valid application id (dot-separated elements of letters, digits
// and "_", none beginning with a digit).
TEST(ApplicationId, KeyedByTheDataFolder) {
    const std::string home = application_id_for("/home/u/.local/share/zuz.eravevu.vudozoz");
    EXPECT_EQ(home, application_id_for("/home/u/.local/share/zuz.eravevu.vudozoz"));
    EXPECT_EQ(home, "zuz.eravevu.vudozoz.u" + home.substr(home.size() - 16));
    EXPECT_NE(home, application_id_for("/tmp/korvane-e2e-1/data/zuz.eravevu.vudozoz"));
    EXPECT_NE(application_id_for("/tmp/a"), application_id_for("/tmp/b"));
    const std::regex valid(R"([A-Za-z_][A-Za-z0-9_]*(\.[A-Za-z_][A-Za-z0-9_]*)+)");
    EXPECT_TRUE(std::regex_match(home, valid)) << home;
}

}  // namespace
}  // namespace korvane
