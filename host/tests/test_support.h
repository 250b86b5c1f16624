#pragma once
// Small helpers shared by the host tests: a temporary folder, file writers and a fake
// application handle (the one seam between the library and the GTK layer).
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "lib/app_handle.h"
#include "lib/call_reply.h"

namespace korvane {
namespace fs = std::filesystem;
}

namespace korvane::test {

// A fresh folder below the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const fs::path& path() const { return path_; }
    fs::path operator/(const fs::path& name) const { return path_ / name; }

private:
    fs::path path_;
};

void write_file(const fs::path& path, std::string_view bytes);
// A file of `size` bytes, all 'a' (valid UTF-8), made by extending a sparse file when large.
void write_sized_file(const fs::path& path, std::uint64_t size);
std::string read_file(const fs::path& path);

// Runs `work` with the permissions of an ordinary user, so that missing read permissions take
// effect also when the tests run as root: as root it runs in a child process that drops to
// the user "nobody" and hands back the returned text; otherwise it runs here.
std::string run_unprivileged(const std::function<std::string()>& work);

// Runs `work` in a child process after `prepare` and hands back the text it returns; none when
// `prepare` answers false. Throws when the child fails otherwise.
std::optional<std::string> run_in_child(const std::function<bool()>& prepare,
                                        const std::function<std::string()>& work);

class FakeApp : public AppHandle {
public:
    std::optional<fs::path> resources;
    std::optional<fs::path> exe;
    std::string exe_error;
    bool exit_delivered = true;
    std::vector<int> exit_requests;
    std::vector<std::pair<std::string, std::string>> events;
    std::vector<std::optional<fs::path>> watched_folders;  // every watch_book_folder, in order

    std::optional<fs::path> resource_dir() const override { return resources; }
    std::optional<fs::path> executable_path(std::string& error) const override {
        if (!exe) error = exe_error;
        return exe;
    }
    bool request_exit(int status) override {
        exit_requests.push_back(status);
        return exit_delivered;
    }
    void emit_event(const std::string& name, const std::string& payload_json) override {
        events.emplace_back(name, payload_json);
    }
    void watch_book_folder(const std::optional<fs::path>& folder) override { watched_folders.push_back(folder); }
    std::vector<std::pair<std::string, bool>> menu_states;  // every set_menu_enabled, in order
    void set_menu_enabled(const std::string& event, bool enabled) override { menu_states.emplace_back(event, enabled); }
    // Work meant for off the loop runs at once, so a handler answers before `handle` returns.
    void run_off_loop(std::function<void()> work, std::function<void()> done) override {
        work();
        done();
    }

    // The desktop's operations: each is recorded as {operation, its argument} and answered null.
    std::vector<std::pair<std::string, std::string>> desktop_requests;
    std::optional<OpenRequest> open_request;  // taken by take_open_request

    void pick_folder(const std::string& title, CallReplyPtr reply) override { desktop(reply, "pick_folder", title); }
    void show_message(const MessageRequest& request, CallReplyPtr reply) override {
        desktop(reply, "show_message", request.text);
    }
    void open_url(const std::string& url, CallReplyPtr reply) override { desktop(reply, "open_url", url); }
    void fetch_update_manifest(const std::string& url, CallReplyPtr reply) override {
        desktop(reply, "fetch_update_manifest", url);
    }
    std::optional<OpenRequest> take_open_request() override { return std::exchange(open_request, std::nullopt); }

private:
    void desktop(const CallReplyPtr& reply, const char* operation, const std::string& argument) {
        desktop_requests.emplace_back(operation, argument);
        reply->null();
    }
};

// What a call was answered: JSON text, or an error message.
struct Answer {
    enum class Kind { none, value, error };
    Kind kind = Kind::none;
    std::string text;
    bool operator==(const Answer&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Answer& answer);

// A reply that writes its one answer into `answer`, which it shares with the test, so that an
// answer given later (after the handler kept the reply) is seen too.
class RecordingReply : public CallReply {
public:
    explicit RecordingReply(std::shared_ptr<Answer> answer) : answer_(std::move(answer)) {}
    void json_text(const std::string& text) override { record(Answer::Kind::value, text); }
    void error(const std::string& message) override { record(Answer::Kind::error, message); }

private:
    void record(Answer::Kind kind, const std::string& text) {
        EXPECT_EQ(answer_->kind, Answer::Kind::none) << "answered twice";
        *answer_ = {kind, text};
    }
    std::shared_ptr<Answer> answer_;
};

// The page's message for a call: {"cmd", "args"} as a JSON string literal.
std::string call_message(std::string_view cmd, const nlohmann::json& args);

// Runs the test body with the current folder set to `dir`, then goes back.
class ScopedCurrentDir {
public:
    explicit ScopedCurrentDir(const fs::path& dir) : saved_(fs::current_path()) { fs::current_path(dir); }
    ~ScopedCurrentDir() { fs::current_path(saved_); }

private:
    fs::path saved_;
};

}  // namespace korvane::test
