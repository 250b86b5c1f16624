#include <cfloat>
#include <functional>
#include <set>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "settings/settings_store.h"
#include "test_support.h"

namespace korvane {
namespace {

using nlohmann::json;
using test::read_file;
using test::TempDir;
using test::write_file;

// A data folder with settings loaded from it (nested one level, so the load must create it).
struct Store {
    TempDir dir;
    AppState state;
    fs::path data() const { return dir / "share" / "zuz.eravevu.vudozoz"; }
    fs::path file() const { return data() / "settings.json"; }
    void load() { load_settings(state, data()); }
};

const char* kPageRecord = R"({
  "theme": "default", "darkMode": true, "sidebarMinified": false, "lastFolder": "/home/u/本",
  "restoreLastFolder": true, "hasOpenedFolder": true, "bodyFontFamily": "Noto Sans JP",
  "bodyFontSize": 16, "headingFontFamily": "", "headingFontScale": 1.25,
  "codeFontFamily": "monospace", "codeFontSize": 13.5, "tocScale": 1
})";

TEST(SettingsStore, FirstStartAndFirstSave) {
    Store store;
    store.load();
    EXPECT_TRUE(fs::is_directory(store.data()));
    EXPECT_FALSE(fs::exists(store.file())) << "nothing is written at start-up";
    EXPECT_EQ(db_get_settings(store.state), json::object());

    const json answer = db_save_settings(store.state, json::parse(kPageRecord));
    EXPECT_EQ(answer, json::parse(kPageRecord));
    EXPECT_EQ(read_file(store.file()),
              "{\n"
              "  \"bodyFontFamily\": \"Noto Sans JP\",\n"
              "  \"bodyFontSize\": 16,\n"
              "  \"codeFontFamily\": \"monospace\",\n"
              "  \"codeFontSize\": 13.5,\n"
              "  \"darkMode\": true,\n"
              "  \"hasOpenedFolder\": true,\n"
              "  \"headingFontFamily\": \"\",\n"
              "  \"headingFontScale\": 1.25,\n"
              "  \"lastFolder\": \"/home/u/本\",\n"
              "  \"restoreLastFolder\": true,\n"
              "  \"sidebarMinified\": false,\n"
              "  \"theme\": \"default\",\n"
              "  \"tocScale\": 1\n"
              "}");
}

TEST(SettingsStore, FormatOfStringsNumbersAndNesting) {
    json settings = {
        {"text", "line\nbreak\ttab \"quoted\" back\\slash \x01\x1f solidus/ 日本語 \x7f"},
        {"numbers", {0, -7, 0.1, 1e300, 1.0, 18446744073709551615ULL, 2.5e-8}},
        {"nested", {{"b", json::array()}, {"a", json::object()}, {"Z", {{"deep", nullptr}}}}},
        {"\xC3\xA9", 1}, {"B", 2}, {"a", 3},
    };
    EXPECT_EQ(format_settings(settings),
              "{\n"
              "  \"B\": 2,\n"
              "  \"a\": 3,\n"
              "  \"nested\": {\n"
              "    \"Z\": {\n"
              "      \"deep\": null\n"
              "    },\n"
              "    \"a\": {},\n"
              "    \"b\": []\n"
              "  },\n"
              "  \"numbers\": [\n"
              "    0,\n"
              "    -7,\n"
              "    0.1,\n"
              "    1e+300,\n"
              "    1.0,\n"
              "    18446744073709551615,\n"
              "    2.5e-08\n"
              "  ],\n"
              "  \"text\": \"line\\nbreak\\ttab \\\"quoted\\\" back\\\\slash \\u0001\\u001f solidus/ 日本語 \x7f\",\n"
              "  \"\xC3\xA9\": 1\n"
              "}");
    // Every number reads back as the same value and kind.
    EXPECT_EQ(json::parse(format_settings(settings)), settings);
    EXPECT_EQ(format_settings(json::object()), "{}");
    EXPECT_NO_THROW(format_settings(json{{"bad", "\xFF"}})) << "invalid UTF-8 is replaced";
}

TEST(SettingsStore, NestedValuesSurviveALoadAndSave) {
    Store store;
    fs::create_directories(store.data());
    const std::string text = format_settings(json{
        {"list", {1, "two", {{"three", 3}}, json::array()}},
        {"object", {{"inner", {{"x", 1.5}}}, {"empty", json::object()}}},
    });
    write_file(store.file(), text);
    store.load();
    db_save_settings(store.state, nullptr);
    EXPECT_EQ(read_file(store.file()), text);
}

TEST(SettingsStore, MergeIsShallowAndKeepsEverything) {
    Store store;
    store.load();
    db_save_settings(store.state, {{"theme", "a"}, {"font", {{"size", 1}, {"family", "x"}}}, {"extra", 1}});
    const json answer = db_save_settings(store.state, {{"theme", nullptr}, {"font", {{"size", 2}}}});
    const json expected = {{"extra", 1}, {"font", {{"size", 2}}}, {"theme", nullptr}};
    EXPECT_EQ(answer, expected);
    EXPECT_EQ(json::parse(read_file(store.file())), expected);

    // Patches that are not objects change nothing, yet the file is written again.
    for (const json& patch : {json(nullptr), json::array({1, 2}), json("theme"), json(5)}) {
        write_file(store.file(), "stale");
        EXPECT_EQ(db_save_settings(store.state, patch), expected) << patch;
        EXPECT_EQ(read_file(store.file()), format_settings(expected)) << patch;
    }
}

// {"d": [[[…]]]} with `depth` levels in all, the outer object included.
std::string nested(int depth) {
    return "{\"d\": " + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
}

// The files kept aside in the data folder ("settings.json.unreadable-…").
std::vector<fs::path> kept_files(const fs::path& data) {
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(data)) {
        if (entry.path().filename().string().starts_with("settings.json.unreadable-")) kept.push_back(entry.path());
    }
    return kept;
}

// A file the program cannot use is moved aside before anything can be saved over it, and the
// start-up notice names where it went; the next save writes a new settings.json beside it.
TEST(SettingsStore, UnreadableFilesAreKeptAsideAndTheUserIsTold) {
    for (const std::string damaged : {std::string("[1, 2]"), std::string("true"), std::string("{\"a\": "),
                                      std::string("{\"a\": 1,}"), std::string("{\"a\": \"caf\xE9\"}"),
                                      std::string("{\"a\": \"\xFF\xFE\"}"), std::string(),
                                      std::string("\"text\""), std::string("null"),
                                      nested(257), nested(100000)}) {
        const std::string label = damaged.substr(0, 40);
        Store store;
        fs::create_directories(store.data());
        write_file(store.file(), damaged);
        store.load();
        EXPECT_EQ(db_get_settings(store.state), json::object()) << label;
        const std::vector<fs::path> kept = kept_files(store.data());
        ASSERT_EQ(kept.size(), 1u) << label;
        EXPECT_EQ(read_file(kept[0]), damaged) << label;
        EXPECT_EQ(store.state.settings_notice,
                  "設定ファイルを読み込めませんでした。元のファイルは " + kept[0].string() + " に残してあります。")
            << label;

        db_save_settings(store.state, {{"k", 1}});
        EXPECT_EQ(read_file(store.file()), "{\n  \"k\": 1\n}") << label;
        EXPECT_EQ(read_file(kept[0]), damaged) << label;
    }
}

TEST(SettingsStore, AMissingOrUsableFileIsNoNotice) {
    Store first_start;
    first_start.load();
    EXPECT_EQ(first_start.state.settings_notice, "");

    Store usable;
    fs::create_directories(usable.data());
    write_file(usable.file(), "{\"a\": 1}");
    usable.load();
    EXPECT_EQ(usable.state.settings_notice, "");
    EXPECT_TRUE(kept_files(usable.data()).empty());
}

// Two starts with unreadable files in the same second keep both.
TEST(SettingsStore, AKeptFileIsNeverWrittenOver) {
    Store store;
    fs::create_directories(store.data());
    for (const std::string damaged : {"first,", "second,", "third,"}) {
        write_file(store.file(), damaged);
        store.load();
    }
    std::set<std::string> texts;
    for (const fs::path& kept : kept_files(store.data())) texts.insert(read_file(kept));
    EXPECT_EQ(texts, (std::set<std::string>{"first,", "second,", "third,"}));
}

// A folder that does not let the file be renamed: the file stays, no save writes over it, and
// the notice names it.
TEST(SettingsStore, AnUnreadableFileThatCannotBeMovedIsNotWrittenOver) {
    Store store;
    fs::create_directories(store.data());
    write_file(store.file(), "{\"a\": 1,}");
    fs::permissions(store.file(), fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec & ~fs::perms::others_exec);
    fs::permissions(store.data(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(store.dir / "share", fs::perms::others_exec, fs::perm_options::add);
    const std::string seen = test::run_unprivileged([&] {
        load_settings(store.state, store.data());
        return db_save_settings(store.state, {{"b", 2}}).dump() + "\n" + store.state.settings_notice;
    });
    EXPECT_EQ(read_file(store.file()), "{\"a\": 1,}");
    EXPECT_EQ(seen, "{\"b\":2}\n設定ファイル " + store.file().string() + " を読み込めませんでした。このファイルには保存しません。");
}

// Other programs write a lone surrogate as an escape; it must not cost the other keys.
TEST(SettingsStore, ALoneSurrogateEscapeReadsAsTheReplacementCharacter) {
    Store store;
    fs::create_directories(store.data());
    write_file(store.file(), R"({"a": "x\ud800y", "b": "\udc00", "c": "\ud83d\ude00", "d": "\\ud800", "e": 2})");
    store.load();
    EXPECT_EQ(db_get_settings(store.state),
              (json{{"a", "x\uFFFDy"}, {"b", "\uFFFD"}, {"c", "\U0001F600"}, {"d", "\\ud800"}, {"e", 2}}));
    EXPECT_EQ(store.state.settings_notice, "");
    EXPECT_TRUE(kept_files(store.data()).empty());
}

TEST(SettingsStore, TemporaryFilesOfAnInterruptedSaveAreRemovedAtStart) {
    Store store;
    fs::create_directories(store.data());
    write_file(store.data() / ".settings.json.1234.0.tmp", "{\"half");
    write_file(store.data() / ".settings.json.99.7.tmp", "");
    write_file(store.data() / ".other.json.1.0.tmp", "kept");
    write_file(store.data() / "settings.json.tmp", "kept");
    fs::create_directory(store.data() / ".settings.json.5.5.tmp");
    store.load();
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(store.data())) left.insert(entry.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{".other.json.1.0.tmp", "settings.json.tmp", ".settings.json.5.5.tmp"}));
}

TEST(SettingsStore, UsableFilesAtTheLimitsAreRead) {
    Store store;
    fs::create_directories(store.data());
    write_file(store.file(), nested(256));
    store.load();
    EXPECT_EQ(db_get_settings(store.state).dump(), "{\"d\":" + std::string(255, '[') + std::string(255, ']') + "}");

    // 64 MiB is the most a settings file may hold; one byte more makes it unusable.
    const std::size_t limit = 64 * 1024 * 1024;
    const std::string small = "{\"a\": 1}";
    for (const std::size_t size : {limit, limit + 1}) {
        write_file(store.file(), small + std::string(size - small.size(), ' '));
        store.load();
        const json expected = size == limit ? json{{"a", 1}} : json::object();
        EXPECT_EQ(db_get_settings(store.state), expected) << size;
        EXPECT_EQ(kept_files(store.data()).size(), size == limit ? 0u : 1u) << size;
    }
}

// A number beyond the range of a double is valid JSON: the rest of the file must survive it.
TEST(SettingsStore, AnOverflowingNumberKeepsTheOtherKeys) {
    Store store;
    fs::create_directories(store.data());
    write_file(store.file(), R"({"a": 1, "big": 1e999, "list": [-1e999, "1e999"]})");
    store.load();
    const json expected = {{"a", 1}, {"big", DBL_MAX}, {"list", {-DBL_MAX, "1e999"}}};
    EXPECT_EQ(db_get_settings(store.state), expected);
    db_save_settings(store.state, {{"b", 2}});
    json saved = expected;
    saved["b"] = 2;
    EXPECT_EQ(json::parse(read_file(store.file())), saved);
}

// Something other than a regular file named settings.json: the program starts with empty
// settings, saves answer as usual, and the thing itself is never written to or replaced.
TEST(SettingsStore, SpecialFilesReadAsEmptyAndAreNeverWritten) {
    const std::vector<std::pair<std::string, std::function<void(const fs::path&)>>> cases = {
        {"folder", [](const fs::path& p) { fs::create_directory(p); write_file(p / "inside", "kept"); }},
        {"fifo", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
        {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
    };
    for (const auto& [what, make] : cases) {
        Store store;
        fs::create_directories(store.data());
        make(store.file());
        const fs::file_type type = fs::symlink_status(store.file()).type();
        store.load();
        EXPECT_EQ(db_get_settings(store.state), json::object()) << what;
        EXPECT_EQ(db_save_settings(store.state, {{"k", 1}}), (json{{"k", 1}})) << what;

        EXPECT_EQ(fs::symlink_status(store.file()).type(), type) << what;
        if (type == fs::file_type::directory) EXPECT_EQ(read_file(store.file() / "inside"), "kept");
        if (type == fs::file_type::symlink) EXPECT_EQ(fs::read_symlink(store.file()), "/dev/zero");
        EXPECT_EQ(std::distance(fs::directory_iterator(store.data()), fs::directory_iterator()), 1)
            << what << ": no temporary file is left";
    }
}

TEST(SettingsStore, ReadOnlyFileStaysUnchangedWhileTheAnswerIsMerged) {
    Store store;
    fs::create_directories(store.data());
    write_file(store.file(), "{\"a\": 1}");
    fs::permissions(store.file(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    store.load();
    EXPECT_EQ(db_save_settings(store.state, {{"b", 2}}), (json{{"a", 1}, {"b", 2}}));
    EXPECT_EQ(db_save_settings(store.state, {{"c", 3}}), (json{{"a", 1}, {"b", 2}, {"c", 3}}));
    EXPECT_EQ(read_file(store.file()), "{\"a\": 1}");
    EXPECT_EQ(db_get_settings(store.state), (json{{"a", 1}, {"b", 2}, {"c", 3}}));
}

// The atomic write needs a temporary file in the data folder; when the folder is read-only but
// settings.json is writable, the file is rewritten in place instead of the save being lost.
TEST(SettingsStore, ReadOnlyFolderWithAWritableFileIsWrittenInPlace) {
    Store store;
    fs::create_directories(store.data());
    write_file(store.file(), "{\"a\": 1}");
    fs::permissions(store.file(), fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec & ~fs::perms::others_exec);
    fs::permissions(store.data(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(store.dir / "share", fs::perms::others_exec, fs::perm_options::add);
    test::run_unprivileged([&] {
        load_settings(store.state, store.data());
        db_save_settings(store.state, {{"b", 2}});
        return std::string();
    });
    EXPECT_EQ(read_file(store.file()), "{\n  \"a\": 1,\n  \"b\": 2\n}");
    EXPECT_EQ(std::distance(fs::directory_iterator(store.data()), fs::directory_iterator()), 1);
}

TEST(SettingsStore, RemovedDataFolderDropsTheWriteSilently) {
    Store store;
    store.load();
    fs::remove_all(store.data());
    EXPECT_EQ(db_save_settings(store.state, {{"a", 1}}), (json{{"a", 1}}));
    EXPECT_FALSE(fs::exists(store.data())) << "the save does not make the folder again";
}

TEST(SettingsStore, ReplacingKeepsLinkAndPermissionsAndLeavesNoTemporaryFile) {
    Store store;
    fs::create_directories(store.data());
    const fs::path real = store.dir / "elsewhere" / "real-settings.json";
    fs::create_directories(real.parent_path());
    write_file(real, "{\"a\": 1}");
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink(fs::relative(real, store.data()), store.file());
    store.load();
    EXPECT_EQ(db_get_settings(store.state), (json{{"a", 1}}));

    db_save_settings(store.state, {{"b", 2}});
    EXPECT_TRUE(fs::is_symlink(store.file()));
    EXPECT_EQ(read_file(real), "{\n  \"a\": 1,\n  \"b\": 2\n}");
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    for (const fs::path& folder : {store.data(), real.parent_path()}) {
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << folder;
    }
}

}  // namespace
}  // namespace korvane
