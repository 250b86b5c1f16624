/*
 * Checks the functions that decide where things lie and what may be opened: the user's data
 * folder, the folder of the application, its resources, the manual, and which addresses may leave
 * the program. The first two and the address check work on plain text and paths given in tables;
 * the resource and manual searches need real folders, which the tests build step by step in a
 * temporary folder.
 */
#include <gtest/gtest.h>

#include "lib/external_url.h"
#include "lib/locations.h"
#include "lib/manual.h"
#include "test_support.h"

namespace korvane {
namespace {

using test::TempDir;

// The first argument wins if it is an absolute path; a relative one is passed over, and the home
// folder with ".local/share" is used instead. A null pointer means that the variable is unset.
// With neither usable there is no folder at all, and the caller has to cope with that.
TEST(Locations, UserDataDir) {
    struct Case {
        const char* xdg;
        const char* home;
        std::optional<fs::path> expected;
    };
    const Case cases[] = {
        {"/data", "/home/u", fs::path("/data/zuz.eravevu.vudozoz")},
        {"relative/data", "/home/u", fs::path("/home/u/.local/share/zuz.eravevu.vudozoz")},
        {"", "/home/u", fs::path("/home/u/.local/share/zuz.eravevu.vudozoz")},
        {nullptr, "/home/u", fs::path("/home/u/.local/share/zuz.eravevu.vudozoz")},
        {"/data", nullptr, fs::path("/data/zuz.eravevu.vudozoz")},
        {nullptr, nullptr, std::nullopt},
        {"relative", "", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(user_data_dir(c.xdg, c.home), c.expected)
            << (c.xdg ? c.xdg : "(unset)") << " / " << (c.home ? c.home : "(unset)");
    }
}

// The .app folder counts only if the executable lies in its Contents/MacOS; in other cases the
// answer is the executable's own folder. For "/a/Outer.app/Inner.app/Contents/MacOS/korvane" the
// nearest bundle is Inner.app, and the answer is the folder around it, "/a/Outer.app".
TEST(Locations, AppFolderForExecutable) {
    const std::pair<const char*, std::optional<fs::path>> cases[] = {
        {"/Applications/Korvane.app/Contents/MacOS/korvane", fs::path("/Applications")},
        {"/opt/korvane/bin/korvane", fs::path("/opt/korvane/bin")},
        // Not in Contents/MacOS: the executable's own folder, even below a .app folder.
        {"/opt/Korvane.app/bin/korvane", fs::path("/opt/Korvane.app/bin")},
        // Contents/MacOS without any .app folder above it.
        {"/opt/Contents/MacOS/korvane", fs::path("/opt/Contents/MacOS")},
        // The extension is compared exactly, in lower case.
        {"/Applications/Korvane.APP/Contents/MacOS/korvane", fs::path("/Applications/Korvane.APP/Contents/MacOS")},
        // A folder merely ending in the letters MacOS does not count.
        {"/Applications/Korvane.app/Contents/NotMacOS/korvane", fs::path("/Applications/Korvane.app/Contents/NotMacOS")},
        // The nearest .app folder wins; a .app folder at the top of a relative path has none around it.
        {"/a/Outer.app/Inner.app/Contents/MacOS/korvane", fs::path("/a/Outer.app")},
        {"/Korvane.app/Contents/MacOS/korvane", fs::path("/")},
        {"Korvane.app/Contents/MacOS/korvane", fs::path("Korvane.app/Contents/MacOS")},
        {"korvane", std::nullopt},
    };
    for (const auto& [exe, expected] : cases) EXPECT_EQ(app_folder_for_executable(exe), expected) << exe;
}

// The folders are added from the least to the most preferred: Resources beside bin is found first,
// then share/korvane takes its place although Resources still exists. The answers are canonical
// paths, so the expected ones are resolved too; otherwise a temporary folder behind a link would
// not compare equal.
TEST(Locations, ResourceDirPrefersTheInstalledLayout) {
    TempDir dir;
    fs::create_directories(dir / "bin");
    const fs::path exe = dir / "bin" / "korvane";
    EXPECT_EQ(resource_dir_for_executable(exe), std::nullopt);
    fs::create_directories(dir / "Resources");
    EXPECT_EQ(resource_dir_for_executable(exe), fs::canonical(dir / "Resources"));
    fs::create_directories(dir / "share" / "korvane");
    EXPECT_EQ(resource_dir_for_executable(exe), fs::canonical(dir / "share" / "korvane"));
}

// The order of preference is _up_/docs and docs in the resource folder, then ../docs, then docs in
// the current folder. The test creates them from the last to the first, so each new folder must
// displace the one found before.
TEST(Manual, FindsTheFirstExistingCandidate) {
    TempDir dir;
    const fs::path resources = dir / "Resources";
    fs::create_directories(dir / "work" / "cwd");
    // The current folder lies two levels down so that "../docs" still falls inside the temporary
    // folder.
    const test::ScopedCurrentDir cwd(dir / "work" / "cwd");

    EXPECT_EQ(find_manual_folder(resources), std::nullopt);
    EXPECT_EQ(find_manual_folder(std::nullopt), std::nullopt);

    fs::create_directories(dir / "work" / "cwd" / "docs");
    EXPECT_EQ(find_manual_folder(resources), fs::path("docs"));
    EXPECT_EQ(find_manual_folder(std::nullopt), fs::path("docs"));

    fs::create_directories(dir / "work" / "docs");
    EXPECT_EQ(find_manual_folder(resources), fs::path("../docs"));

    // A regular file named docs is no folder; the search goes on.
    fs::create_directories(resources / "_up_");
    test::write_file(resources / "_up_" / "docs", "not a folder");
    fs::create_directories(resources / "docs");
    EXPECT_EQ(find_manual_folder(resources), resources / "docs");

    // A link to a folder counts as a folder, and the answer is the path of the link, not of its
    // target.
    fs::remove(resources / "_up_" / "docs");
    fs::create_directory(dir / "elsewhere");
    fs::create_directory_symlink(dir / "elsewhere", resources / "_up_" / "docs");
    EXPECT_EQ(find_manual_folder(resources), resources / "_up_" / "docs");
}

TEST(ExternalUrl, AllowsWebMailAndTelephoneOnly) {
    const std::pair<const char*, bool> cases[] = {
        {"https://example.com/path?q=1", true},
        {"http://localhost:8080", true},
        {"https://例え.jp/", true},
        {"mailto:someone@example.com", true},
        {"tel:0123456789", true},
        {"https://x", false},        // a word character and then at least one more character
        {"https://xy", true},
        {"https://", false},
        {"https://-x.com", false},   // the host must begin with a word character
        {"https:// x.com", false},
        {"https://x\n", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"ftp://example.com", false},
        {" https://example.com", false},
        {"", false},
        {"https://\xFF\xFE", false},
    };
    for (const auto& [url, allowed] : cases) EXPECT_EQ(is_allowed_external_url(url), allowed) << url;
}

}  // namespace
}  // namespace korvane
