#pragma once
// The host library's view of the running application. The GTK layer implements it; the
// commands and the menu logic use it, so that nothing in lib/ or settings/ touches GTK.
#include <filesystem>
#include <optional>
#include <string>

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
};

}  // namespace korvane
