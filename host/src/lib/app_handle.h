#pragma once
// The host library's view of the running application. The GTK layer implements it; the
// bridge's routes and the menu logic use it, so that nothing below the platform layer touches
// GTK.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "lib/call_reply.h"
#include "lib/message_request.h"
#include "lib/open_request.h"

namespace korvane {

class AppHandle {
public:
    virtual ~AppHandle() = default;

    // The application's resource folder (where docs/ ships), or none when it cannot be found.
    virtual std::optional<std::filesystem::path> resource_dir() const = 0;

    // Path of the running executable; an error text when the system cannot tell it.
    virtual std::optional<std::filesystem::path> executable_path(std::string& error) const = 0;

    // Asks the event loop to end the program with `status`. False when the loop is gone and
    // the request could not be delivered.
    virtual bool request_exit(int status) = 0;

    // Sends a host event to the page; `payload_json` is JSON text ("null" for menu events).
    // Failures are swallowed: the caller never learns whether anybody listened.
    virtual void emit_event(const std::string& name, const std::string& payload_json) = 0;

    // The shown book changed: from now on the Markdown files directly in `folder` are watched
    // and their changes reach the page as "book:changed"; none ends the watch (the manual).
    virtual void watch_book_folder(const std::optional<std::filesystem::path>& folder) = 0;

    // The desktop's operations for the page. Each answers `reply` once, at once or later (a
    // dialog answers when the user has chosen).
    // The chosen folder's path, or null when none was chosen.
    virtual void pick_folder(const std::string& title, CallReplyPtr reply) = 0;
    // The pressed button's label, or null.
    virtual void show_message(const MessageRequest& request, CallReplyPtr reply) = 0;
    // Hands a web address to the system opener, which checks it again; null.
    virtual void open_url(const std::string& url, CallReplyPtr reply) = 0;
    // GETs the update manifest at `url` (see update_request.h in the platform layer).
    virtual void fetch_update_manifest(const std::string& url, CallReplyPtr reply) = 0;

    // Greys out (or enables again) the program menu item that sends `event`; an event no item
    // sends is ignored.
    virtual void set_menu_enabled(const std::string& event, bool enabled) = 0;

    // Runs `work` away from the event loop, then `done` on it. Pieces of work run one at a time in
    // the order given and their `done` follow in that order, so answers keep the calls' order.
    // `work` must not touch state the event loop uses; `done` may.
    virtual void run_off_loop(std::function<void()> work, std::function<void()> done) = 0;

    // The folder given on the command line or by a second start, once; none when none waits.
    virtual std::optional<OpenRequest> take_open_request() = 0;
};

}  // namespace korvane
