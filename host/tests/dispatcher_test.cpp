/*
 * Calls the host's commands by name with JSON arguments and compares the exact outcome: JSON text
 * on success, a bare message on rejection or error. Each test gets its own temporary folder, a
 * state whose settings are loaded from that folder, and a fake application whose paths and exit
 * behaviour the test sets before the call. Calls within a test share that state, so a save or a
 * book read earlier decides what later calls answer, and the order of steps matters.
 */
#include <gtest/gtest.h>

#include "lib/dispatcher.h"
#include "settings/settings_store.h"
#include "test_support.h"

namespace korvane {
namespace {

using nlohmann::json;
using Kind = DispatchOutcome::Kind;
using test::TempDir;

class Dispatcher : public ::testing::Test {
protected:
    // Runs before each test body. SettingsCommands relies on this load giving an empty settings
    // object.
    void SetUp() override { load_settings(state, dir / "data"); }
    DispatchOutcome call(std::string_view command, const json& args = json::object()) {
        return dispatch(command, args, state, app);
    }

    // Members are destroyed in reverse order, so the folder outlives the state that holds paths
    // into it.
    TempDir dir;
    AppState state;
    test::FakeApp app;
};

// Names and keys match exactly: another letter case or a trailing space makes a command unknown,
// and "Folder" does not count as "folder".
TEST_F(Dispatcher, RejectsUnknownCommandsAndBadArgumentsBeforeRunning) {
    struct Case {
        const char* command;
        json args;
        std::string rejection;
    };
    // nlohmann::json turns a braced list of pairs that begin with strings into an object, so
    // {{"folder", 5}} is {"folder":5}. A null value counts as present but of the wrong type, while
    // an array has no keys and is answered as a missing key.
    const Case cases[] = {
        {"md_read_everything", json::object(), "unknown command: md_read_everything"},
        {"MD_READ_FOLDER", {{"folder", "/"}}, "unknown command: MD_READ_FOLDER"},
        {"app_quit ", json::object(), "unknown command: app_quit "},
        {"md_read_folder", json::object(), "md_read_folder: missing key folder"},
        {"md_read_folder", {{"Folder", "/"}}, "md_read_folder: missing key folder"},
        {"md_read_folder", {{"folder", 5}}, "md_read_folder: key folder must be a string"},
        {"md_read_folder", {{"folder", nullptr}}, "md_read_folder: key folder must be a string"},
        {"md_read_folder", json::array({"/"}), "md_read_folder: missing key folder"},
        {"db_save_settings", json::object(), "db_save_settings: missing key patch"},
        {"db_save_settings", {{"Patch", {{"a", 1}}}}, "db_save_settings: missing key patch"},
    };
    for (const Case& c : cases) {
        const DispatchOutcome outcome = call(c.command, c.args);
        EXPECT_EQ(outcome.kind, Kind::rejected) << c.command;
        EXPECT_EQ(outcome.text, c.rejection) << c.command;
    }
    EXPECT_FALSE(fs::exists(state.settings_path)) << "a rejected save writes nothing";
    // Guards the "app_quit " row: had the trailing space been trimmed, the fake would hold an exit
    // request.
    EXPECT_TRUE(app.exit_requests.empty());
    for (const char* name : {"md_read_folder", "md_read_manual", "db_get_settings", "db_save_settings",
                             "app_exe_dir", "app_docs_dir", "app_quit"}) {
        EXPECT_TRUE(is_host_command(name)) << name;
    }
    EXPECT_FALSE(is_host_command("Md_read_folder"));
}

// The answer to a save is the whole settings object with sorted keys, so darkMode comes before
// theme although it was sent second. The key "other" beside the patch is not stored.
TEST_F(Dispatcher, SettingsCommands) {
    EXPECT_EQ(call("db_get_settings").text, "{}");
    const DispatchOutcome saved = call("db_save_settings", {{"patch", {{"theme", "x"}, {"darkMode", true}}}, {"other", 1}});
    EXPECT_EQ(saved.kind, Kind::ok);
    EXPECT_EQ(saved.text, R"({"darkMode":true,"theme":"x"})");
    // A patch that is not an object changes no setting but still counts as a save. Removing the
    // file first makes its presence afterwards proof of a new write.
    for (const json& patch : {json(nullptr), json::array({1})}) {
        fs::remove(state.settings_path);
        const DispatchOutcome outcome = call("db_save_settings", {{"patch", patch}});
        EXPECT_EQ(outcome.kind, Kind::ok) << patch;
        EXPECT_EQ(outcome.text, R"({"darkMode":true,"theme":"x"})") << patch;
        EXPECT_TRUE(fs::exists(state.settings_path)) << "the file is written again";
    }
    EXPECT_EQ(call("db_get_settings").text, R"({"darkMode":true,"theme":"x"})");
}

// The answer is compared as text, which also fixes the key order and the escaping of quotes and
// line feeds. b.md is written first but must come second.
TEST_F(Dispatcher, ReadFolderAnswersTheBookRecord) {
    fs::create_directory(dir / "book");
    test::write_file(dir / "book" / "b.md", "# B\n");
    test::write_file(dir / "book" / "a.md", "\"A\"");
    const std::string folder = (dir / "book").string();
    const DispatchOutcome outcome = call("md_read_folder", {{"folder", folder}});
    EXPECT_EQ(outcome.kind, Kind::ok);
    EXPECT_EQ(outcome.text, "{\"folder\":\"" + folder + "\",\"files\":[" +
                                "{\"name\":\"a.md\",\"path\":\"" + folder + "/a.md\",\"content\":\"\\\"A\\\"\"}," +
                                "{\"name\":\"b.md\",\"path\":\"" + folder + "/b.md\",\"content\":\"# B\\n\"}]," +
                                "\"warnings\":[]}");
    const DispatchOutcome missing = call("md_read_folder", {{"folder", (dir / "nothing").string()}});
    EXPECT_EQ(missing.kind, Kind::error);
    EXPECT_EQ(missing.text, "フォルダが見つかりません");
}

TEST_F(Dispatcher, ManualCommands) {
    const fs::path resources = dir / "Resources";
    app.resources = resources;
    fs::create_directories(dir / "cwd");
    // Relative candidates such as ../docs resolve from the working directory, so an empty folder
    // inside the temporary one keeps unrelated docs folders from being found.
    const test::ScopedCurrentDir cwd(dir / "cwd");
    for (const char* command : {"md_read_manual", "app_docs_dir"}) {
        const DispatchOutcome outcome = call(command);
        EXPECT_EQ(outcome.kind, Kind::error) << command;
        EXPECT_EQ(outcome.text, "取扱説明書が見つかりません") << command;
    }

    // Both candidates exist now, and the differing file names show which was read: _up_/docs goes
    // before docs.
    fs::create_directories(resources / "_up_" / "docs");
    fs::create_directories(resources / "docs");
    test::write_file(resources / "_up_" / "docs" / "guide.md", "up");
    test::write_file(resources / "docs" / "other.md", "plain");
    const std::string up = (resources / "_up_" / "docs").string();
    EXPECT_EQ(call("app_docs_dir").text, "\"" + up + "\"");
    EXPECT_EQ(call("md_read_manual").text,
              "{\"folder\":\"" + up + "\",\"files\":[{\"name\":\"guide.md\",\"path\":\"" + up +
                  "/guide.md\",\"content\":\"up\"}],\"warnings\":[]}");

    // Without a resource folder the relative candidates stay relative in the answer.
    app.resources.reset();
    // Seen from the cwd folder, this is ../docs.
    fs::create_directories(dir / "docs");
    test::write_file(dir / "docs" / "a.md", "rel");
    EXPECT_EQ(call("app_docs_dir").text, "\"../docs\"");
    EXPECT_EQ(call("md_read_manual").text,
              R"({"folder":"../docs","files":[{"name":"a.md","path":"../docs/a.md","content":"rel"}],"warnings":[]})");
}

// The book-picture scheme serves from the folder of the last book read successfully.
TEST_F(Dispatcher, ReadingABookRecordsItsFolderAsShown) {
    EXPECT_EQ(state.shown_folder, std::nullopt) << "no book before the first read";
    fs::create_directories(dir / "cwd" / "book");
    test::write_file(dir / "cwd" / "book" / "a.md", "a");
    const test::ScopedCurrentDir cwd(dir / "cwd");

    EXPECT_EQ(call("md_read_folder", {{"folder", "book"}}).kind, Kind::ok);
    EXPECT_EQ(state.shown_folder, dir / "cwd" / "book") << "made absolute";
    EXPECT_EQ(call("md_read_folder", {{"folder", (dir / "nothing").string()}}).kind, Kind::error);
    EXPECT_EQ(state.shown_folder, dir / "cwd" / "book") << "a failed read keeps the shown book";
    // This test creates no docs folder beside cwd, so the manual read fails too and must leave the
    // shown book alone.
    app.resources.reset();
    EXPECT_EQ(call("md_read_manual").kind, Kind::error);
    EXPECT_EQ(state.shown_folder, dir / "cwd" / "book");

    // A successful manual read replaces the shown book just as md_read_folder does.
    app.resources = dir / "Resources";
    fs::create_directories(dir / "Resources" / "docs");
    test::write_file(dir / "Resources" / "docs" / "manual.md", "m");
    EXPECT_EQ(call("md_read_manual").kind, Kind::ok);
    EXPECT_EQ(state.shown_folder, dir / "Resources" / "docs");
}

TEST_F(Dispatcher, AppExeDir) {
    // Until the test sets an executable path, the error text of the fake must come out unchanged.
    app.exe_error = "No such file or directory (os error 2)";
    DispatchOutcome outcome = call("app_exe_dir");
    EXPECT_EQ(outcome.kind, Kind::error);
    EXPECT_EQ(outcome.text, "No such file or directory (os error 2)");

    // A bare file name has no parent folder to answer with.
    app.exe = "korvane";
    outcome = call("app_exe_dir");
    EXPECT_EQ(outcome.kind, Kind::error);
    EXPECT_EQ(outcome.text, "実行ファイルの場所を特定できません");

    // Inside a macOS bundle the answer is the folder that holds the .app, here /Applications;
    // elsewhere it is the executable's own folder.
    app.exe = "/Applications/Kor\"vane.app/Contents/MacOS/korvane";
    EXPECT_EQ(call("app_exe_dir").text, R"("/Applications")");
    // The byte FF is not valid UTF-8, so the JSON answer carries U+FFFD in its place.
    app.exe = "/opt/k\xFF/bin/korvane";
    EXPECT_EQ(call("app_exe_dir").text, "\"/opt/k\uFFFD/bin\"");
}

TEST_F(Dispatcher, AppQuit) {
    const DispatchOutcome outcome = call("app_quit");
    EXPECT_EQ(outcome.kind, Kind::ok);
    EXPECT_EQ(outcome.text, "null");
    EXPECT_EQ(app.exit_requests, std::vector<int>{0});
}

// When the exit request cannot be delivered, dispatch must end the process itself with code 0.
// EXPECT_EXIT makes the call in a child process, so the test run goes on; the "threadsafe" style
// starts the test binary anew for it instead of only forking.
TEST_F(Dispatcher, AppQuitEndsTheProcessWhenTheLoopIsGone) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    app.exit_delivered = false;
    EXPECT_EXIT(call("app_quit"), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace korvane
