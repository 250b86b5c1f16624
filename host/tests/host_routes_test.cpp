/*
 * Sends page messages through the host's route table and checks both the answer and what the call
 * did to the application and the shared state. A test goes through the fixture's call, which hands
 * the message to the routes and returns the recorded reply; side effects are then read from the
 * lists kept by the fake application, from the state or from the disk. State, application and
 * folder live as long as one test, so calls inside a test build on one another and their order
 * matters. Answers are usually compared as exact JSON text, which pins key order and escaping as
 * well as values.
 */
#include <gtest/gtest.h>

#include "bridge/host_routes.h"
#include "settings/settings_store.h"
#include "test_support.h"

namespace korvane {
namespace {

using nlohmann::json;
using test::Answer;
using Kind = Answer::Kind;
using test::TempDir;

class HostRoutes : public ::testing::Test {
protected:
    // The settings folder is handed in here, so saves made by a test land in the temporary folder
    // and not among the user's own data.
    void SetUp() override {
        load_settings(state, dir / "data");
        declare_host_routes(routes, state, app);
    }
    // The reply object is given away to the routes, so the answer is shared between it and this
    // function and can still be read afterwards. This relies on the route replying before handle
    // returns; a later reply would be missing from the copy returned here.
    Answer call(std::string_view command, const json& args = json::object()) {
        auto answer = std::make_shared<Answer>();
        routes.handle(test::call_message(command, args), std::make_unique<test::RecordingReply>(answer));
        return *answer;
    }

    TempDir dir;
    AppState state;
    test::FakeApp app;
    RouteTable routes;
};

// The exact wording is compared because the message has to name the command and the key at fault.
TEST_F(HostRoutes, RejectsUnknownCommandsAndBadArgumentsBeforeRunning) {
    struct Case {
        const char* command;
        json args;
        std::string rejection;
    };
    // Names and keys are matched exactly: a different case or a trailing space makes another
    // command, and "Folder" does not count as "folder". A key holding null is reported as
    // mistyped, not as missing.
    const Case cases[] = {
        {"md_read_everything", json::object(), "unknown command: md_read_everything"},
        {"MD_READ_FOLDER", {{"folder", "/"}}, "unknown command: MD_READ_FOLDER"},
        {"app_quit ", json::object(), "unknown command: app_quit "},
        {"md_read_folder", json::object(), "md_read_folder: missing key folder"},
        {"md_read_folder", {{"Folder", "/"}}, "md_read_folder: missing key folder"},
        {"md_read_folder", {{"folder", 5}}, "md_read_folder: key folder must be a string"},
        {"md_read_folder", {{"folder", nullptr}}, "md_read_folder: key folder must be a string"},
        {"md_read_folder", json::array({"/"}), "bridge: the arguments of md_read_folder must be an object"},
        {"db_save_settings", json::object(), "db_save_settings: missing key patch"},
        {"db_save_settings", {{"Patch", {{"a", 1}}}}, "db_save_settings: missing key patch"},
        // Platform operations name the key and its type whether it is missing or mistyped.
        {"platform:pick_folder", json::object(), "platform:pick_folder: title must be a string"},
        {"platform:pick_folder", {{"title", 1}}, "platform:pick_folder: title must be a string"},
        {"platform:message", {{"title", "t"}}, "platform:message: text must be a string"},
        {"platform:message", {{"text", json::array()}}, "platform:message: text must be a string"},
        {"platform:open_url", {{"url", nullptr}}, "platform:open_url: url must be a string"},
        {"platform:listen", json::object(), "platform:listen: event must be an event name"},
        {"platform:unlisten", {{"event", "menu open"}}, "platform:unlisten: event must be an event name"},
        {"platform:menu_enabled", {{"event", "menu:back"}, {"enabled", 1}},
         "platform:menu_enabled: enabled must be true or false"},
        {"platform:menu_enabled", {{"event", "menu back"}, {"enabled", true}},
         "platform:menu_enabled: event must be an event name"},
        {"platform:app_versions", json::object(), "unknown command: platform:app_versions"},
        {"shell:execute", {{"program", "sh"}}, "unknown command: shell:execute"},
        {"platform:message", {{"text", "t"}, {"buttons", json::array({"OK"})}},
         "platform:message: buttons must be two labels [ok, cancel]"},
    };
    for (const Case& c : cases) {
        const Answer outcome = call(c.command, c.args);
        EXPECT_EQ(outcome.kind, Kind::error) << c.command;
        EXPECT_EQ(outcome.text, c.rejection) << c.command;
    }
    // The cases share one fixture, so these checks after the loop cover them together: a single
    // refused call that got through would leave a file or an entry behind.
    EXPECT_FALSE(fs::exists(state.settings_path)) << "a rejected save writes nothing";
    EXPECT_TRUE(app.exit_requests.empty());
    EXPECT_TRUE(app.desktop_requests.empty()) << "a refused call reaches no dialog";
    EXPECT_TRUE(app.menu_states.empty());
}

// The desktop's operations go to the application with their argument; the update manifest's
// address is the host's, whatever the page sends.
TEST_F(HostRoutes, DesktopOperationsReachTheApplication) {
    // The variable overrides the built-in update address. The route adds "/latest.json" to it, so
    // ".../a" becomes ".../a/latest.json" in the list below, and the url sent by the page is
    // dropped.
    setenv("KORVANE_UPDATE_URL", "https://updates.example/a", 1);
    call("platform:pick_folder", {{"title", "選択"}});
    call("platform:message", {{"text", "本文"}, {"title", "t"}});
    call("platform:open_url", {{"url", "https://example.com/"}});
    call("platform:fetch_update_manifest", {{"url", "https://elsewhere.example/"}});
    // The environment belongs to the whole process, so a value left here would leak into tests
    // that run later.
    unsetenv("KORVANE_UPDATE_URL");
    // One list holds the requests in the order they were made. For a message it records the text
    // and not the title.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"pick_folder", "選択"},
        {"show_message", "本文"},
        {"open_url", "https://example.com/"},
        {"fetch_update_manifest", "https://updates.example/a/latest.json"},
    };
    EXPECT_EQ(app.desktop_requests, expected);
}

// The route hands the event name and the flag on unchanged and answers null, whichever way the
// item is switched.
TEST_F(HostRoutes, MenuItemsAreEnabledAndGreyedOut) {
    EXPECT_EQ(call("platform:menu_enabled", {{"event", "menu:back"}, {"enabled", true}}), (Answer{Kind::value, "null"}));
    call("platform:menu_enabled", {{"event", "menu:forward"}, {"enabled", false}});
    EXPECT_EQ(app.menu_states, (std::vector<std::pair<std::string, bool>>{{"menu:back", true}, {"menu:forward", false}}));
}

// Taking the request also clears it: null before one is set, the request once, then null again. A
// page that is loaded a second time therefore does not open the same file twice. The keys come out
// in alphabetical order, file before folder, although the folder is given first.
TEST_F(HostRoutes, TheOpenRequestIsTakenOnce) {
    EXPECT_EQ(call("platform:take_open_request"), (Answer{Kind::value, "null"}));
    app.open_request = OpenRequest{"/given", "a.md"};
    EXPECT_EQ(call("platform:take_open_request"), (Answer{Kind::value, R"({"file":"a.md","folder":"/given"})"}));
    EXPECT_EQ(call("platform:take_open_request"), (Answer{Kind::value, "null"}));
}

TEST_F(HostRoutes, PlatformAnswersOfTheLibrary) {
    EXPECT_EQ(call("platform:app_version"), (Answer{Kind::value, json(KORVANE_VERSION).dump()}));
    // Trailing slashes are cut, however many there are here, so that a path can be added with a
    // single slash: "a//" is answered as "a".
    setenv("KORVANE_UPDATE_URL", "https://updates.example/a//", 1);
    EXPECT_EQ(call("platform:update_base_url"), (Answer{Kind::value, R"("https://updates.example/a")"}));
    setenv("KORVANE_UPDATE_URL", "", 1);
    EXPECT_EQ(call("platform:update_base_url"), (Answer{Kind::value, json(KORVANE_UPDATE_BASE_URL).dump()}));
    unsetenv("KORVANE_UPDATE_URL");
}

// A save merges the patch into the settings held in the state, writes the file and answers the
// merged whole.
TEST_F(HostRoutes, SettingsCommands) {
    EXPECT_EQ(call("db_get_settings").text, "{}");
    // Only the patch is stored; the key "other" beside it is ignored. The answer lists darkMode
    // before theme because the JSON library sorts object keys.
    const Answer saved = call("db_save_settings", {{"patch", {{"theme", "x"}, {"darkMode", true}}}, {"other", 1}});
    EXPECT_EQ(saved.kind, Kind::value);
    EXPECT_EQ(saved.text, R"({"darkMode":true,"theme":"x"})");
    // A patch that is no object changes nothing, yet it is still answered with the full settings
    // and still causes a write. Removing the file first proves the write, and also shows that the
    // settings come from memory, since both keys survive the loss of the file.
    for (const json& patch : {json(nullptr), json::array({1})}) {
        fs::remove(state.settings_path);
        const Answer outcome = call("db_save_settings", {{"patch", patch}});
        EXPECT_EQ(outcome.kind, Kind::value) << patch;
        EXPECT_EQ(outcome.text, R"({"darkMode":true,"theme":"x"})") << patch;
        EXPECT_TRUE(fs::exists(state.settings_path)) << "the file is written again";
    }
    EXPECT_EQ(call("db_get_settings").text, R"({"darkMode":true,"theme":"x"})");
}

// The notice about an unreadable settings file is handed to the page once.
TEST_F(HostRoutes, TheStartNoticeIsTakenOnce) {
    EXPECT_EQ(call("platform:take_start_notice"), (Answer{Kind::value, "null"})) << "a first start has none";
    // The comma before the closing brace makes this invalid JSON, so the next load cannot read the
    // file and leaves a notice in the state.
    test::write_file(state.settings_path, "{\"theme\": \"x\",}");
    load_settings(state, state.settings_path.parent_path());
    const Answer first = call("platform:take_start_notice");
    EXPECT_EQ(first.kind, Kind::value);
    // Only the opening sentence is compared, as the notice may go on after it.
    EXPECT_TRUE(json::parse(first.text).get<std::string>().starts_with("設定ファイルを読み込めませんでした。")) << first.text;
    EXPECT_EQ(call("platform:take_start_notice"), (Answer{Kind::value, "null"}));
}

// The files are written as b, then a, and must be answered as a, then b: the order comes from the
// names and not from the disk. The quotes in a.md check that content is escaped.
TEST_F(HostRoutes, ReadFolderAnswersTheBookRecord) {
    fs::create_directory(dir / "book");
    test::write_file(dir / "book" / "b.md", "# B\n");
    test::write_file(dir / "book" / "a.md", "\"A\"");
    const std::string folder = (dir / "book").string();
    const Answer outcome = call("md_read_folder", {{"folder", folder}});
    EXPECT_EQ(outcome.kind, Kind::value);
    // Here the keys are not in alphabetical order (folder, files, warnings), so the record has a
    // fixed order of its own, which this text pins down.
    EXPECT_EQ(outcome.text, "{\"folder\":\"" + folder + "\",\"files\":[" +
                                "{\"name\":\"a.md\",\"path\":\"" + folder + "/a.md\",\"content\":\"\\\"A\\\"\"}," +
                                "{\"name\":\"b.md\",\"path\":\"" + folder + "/b.md\",\"content\":\"# B\\n\"}]," +
                                "\"warnings\":[]}");
    const Answer missing = call("md_read_folder", {{"folder", (dir / "nothing").string()}});
    EXPECT_EQ(missing.kind, Kind::error);
    EXPECT_EQ(missing.text, "フォルダが見つかりません");
}

// Live reload follows the shown book: a folder read is watched, the manual ends the watch, and
// a failed read leaves the watch as it was (the book stays on screen).
TEST_F(HostRoutes, TheShownFolderIsWatched) {
    // Four calls leave three entries: the book, an empty entry for the manual, which ends the
    // watch, and the book again. The read of the folder "gone" adds none.
    fs::create_directories(dir / "book");
    fs::create_directories(dir / "Resources" / "docs");
    app.resources = dir / "Resources";
    call("md_read_folder", {{"folder", (dir / "book").string()}});
    call("md_read_folder", {{"folder", (dir / "gone").string()}});
    call("md_read_manual");
    call("md_read_folder", {{"folder", (dir / "book").string()}});
    const std::vector<std::optional<fs::path>> expected = {dir / "book", std::nullopt, dir / "book"};
    EXPECT_EQ(app.watched_folders, expected);
}

TEST_F(HostRoutes, ManualCommands) {
    const fs::path resources = dir / "Resources";
    app.resources = resources;
    // The search for the manual also tries folders relative to the current one. Moving into an
    // empty folder keeps a docs folder near the place where the tests are started from being
    // found.
    fs::create_directories(dir / "cwd");
    const test::ScopedCurrentDir cwd(dir / "cwd");
    for (const char* command : {"md_read_manual", "app_docs_dir"}) {
        const Answer outcome = call(command);
        EXPECT_EQ(outcome.kind, Kind::error) << command;
        EXPECT_EQ(outcome.text, "取扱説明書が見つかりません") << command;
    }

    // Both candidates exist here and hold different files, so the answer shows which one was
    // taken: "_up_/docs" comes before "docs".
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
    // The current folder is still dir/cwd, so dir/docs is reached as "../docs", and the paths of
    // the files inside it begin the same way.
    fs::create_directories(dir / "docs");
    test::write_file(dir / "docs" / "a.md", "rel");
    EXPECT_EQ(call("app_docs_dir").text, "\"../docs\"");
    EXPECT_EQ(call("md_read_manual").text,
              R"({"folder":"../docs","files":[{"name":"a.md","path":"../docs/a.md","content":"rel"}],"warnings":[]})");
}

// The book-picture scheme serves from the folder of the last book read successfully.
TEST_F(HostRoutes, ReadingABookRecordsItsFolderAsShown) {
    // The shown folder changes on success only, for books and for the manual alike.
    EXPECT_EQ(state.shown_folder, std::nullopt) << "no book before the first read";
    fs::create_directories(dir / "cwd" / "book");
    test::write_file(dir / "cwd" / "book" / "a.md", "a");
    const test::ScopedCurrentDir cwd(dir / "cwd");

    // The relative name "book" is resolved against the current folder at the time of the read, so
    // a later change of that folder cannot move the shown book.
    EXPECT_EQ(call("md_read_folder", {{"folder", "book"}}).kind, Kind::value);
    EXPECT_EQ(state.shown_folder, dir / "cwd" / "book") << "made absolute";
    EXPECT_EQ(call("md_read_folder", {{"folder", (dir / "nothing").string()}}).kind, Kind::error);
    EXPECT_EQ(state.shown_folder, dir / "cwd" / "book") << "a failed read keeps the shown book";
    // With no resource folder, and no docs folder in or above the current one, the manual cannot
    // be found; this failure must keep the shown book too.
    app.resources.reset();
    EXPECT_EQ(call("md_read_manual").kind, Kind::error);
    EXPECT_EQ(state.shown_folder, dir / "cwd" / "book");

    // The manual counts as a shown book, so pictures in it are served from its own folder.
    app.resources = dir / "Resources";
    fs::create_directories(dir / "Resources" / "docs");
    test::write_file(dir / "Resources" / "docs" / "manual.md", "m");
    EXPECT_EQ(call("md_read_manual").kind, Kind::value);
    EXPECT_EQ(state.shown_folder, dir / "Resources" / "docs");
}

TEST_F(HostRoutes, AppExeDir) {
    // While app.exe is unset the fake application fails with this text, and the route passes it on
    // unchanged.
    app.exe_error = "No such file or directory (os error 2)";
    Answer outcome = call("app_exe_dir");
    EXPECT_EQ(outcome.kind, Kind::error);
    EXPECT_EQ(outcome.text, "No such file or directory (os error 2)");

    // A bare file name has no folder part, so there is nothing to answer and the route reports its
    // own error.
    app.exe = "korvane";
    outcome = call("app_exe_dir");
    EXPECT_EQ(outcome.kind, Kind::error);
    EXPECT_EQ(outcome.text, "実行ファイルの場所を特定できません");

    // Inside an application bundle the answer is the folder around the .app folder, so the quote
    // in the bundle's name does not appear in it.
    app.exe = "/Applications/Kor\"vane.app/Contents/MacOS/korvane";
    EXPECT_EQ(call("app_exe_dir").text, R"("/Applications")");
    // A path may hold bytes that are not UTF-8, which JSON cannot carry. The byte FF is answered
    // as the replacement character U+FFFD instead of making the call fail.
    app.exe = "/opt/k\xFF/bin/korvane";
    EXPECT_EQ(call("app_exe_dir").text, "\"/opt/k\uFFFD/bin\"");
}

// The page still gets its answer; the exit is asked of the application, once and with code 0.
TEST_F(HostRoutes, AppQuit) {
    const Answer outcome = call("app_quit");
    EXPECT_EQ(outcome.kind, Kind::value);
    EXPECT_EQ(outcome.text, "null");
    EXPECT_EQ(app.exit_requests, std::vector<int>{0});
}

// When the application reports that the exit request was not delivered, the route must end the
// process itself with code 0. The call runs in a child process, so the test program survives it.
// The "threadsafe" style starts that child by running the test program afresh, which avoids
// forking in the middle of a process that may have threads.
TEST_F(HostRoutes, AppQuitEndsTheProcessWhenTheLoopIsGone) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    app.exit_delivered = false;
    EXPECT_EXIT(call("app_quit"), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace korvane
