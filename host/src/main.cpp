// Korvane: a reader for folders of Markdown. The native host starts here.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtk/gtk.h>

#include "lib/app_identity.h"
#include "lib/command_line.h"
#include "lib/engine_painting.h"
#include "lib/locations.h"
#include "lib/open_request.h"
#include "platform/gtk/automation.h"
#include "platform/gtk/fatal.h"
#include "platform/gtk/host_app.h"

int main(int argc, char** argv) {
    // The options are answered before anything needs a display or a data folder.
    const korvane::CommandLine line = korvane::parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
    switch (line.action) {
    case korvane::CommandLine::Action::help:
        std::fputs(korvane::usage_text().c_str(), stdout);
        return 0;
    case korvane::CommandLine::Action::version:
        std::fputs(korvane::version_text().c_str(), stdout);
        return 0;
    case korvane::CommandLine::Action::refuse:
        std::fprintf(stderr, "%s\n", line.error.c_str());
        return 2;
    case korvane::CommandLine::Action::run:
        break;
    }

    // An empty HOME names no folder and counts as unset. Left set, GLib and the web engine
    // would build relative paths from it (".cache/…" below whatever folder the program was
    // started in) and the engine's sandbox can fail to start; unset, they take the home
    // folder from the password database.
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '\0') unsetenv("HOME");

    // Found before anything starts the web engine, so that without a data folder the program
    // ends with its one line and nothing else.
    auto data_dir = korvane::user_data_dir(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (!data_dir) korvane::gtk::fatal("user data dir: neither XDG_DATA_HOME nor HOME names a folder");

    // Absolute, as the running program that may receive it has another current folder (and a
    // name that begins with "-" is then no option to GApplication).
    std::optional<std::string> folder;
    if (line.folder) {
        std::error_code ignored;
        folder = std::filesystem::absolute(*line.folder, ignored).string();
        // Its folder opens (see open_request_for); the name may just be mistyped.
        if (korvane::is_missing_markdown_file(*folder))
            std::fprintf(stderr, "korvane: %s: no such file; opening its folder\n", line.folder->c_str());
    }

    // The web engine runs with its own allocator (Malloc is not set), whose heaps keep objects of
    // different kinds apart. Reloads of a 10 MiB book once took minutes with it; now that far files
    // are not laid out they take as long as with the C library's (Malloc=1).
    korvane::choose_engine_painting();

    g_set_prgname("korvane");
    g_set_application_name(korvane::kProductName);
    if (!gtk_init_check(nullptr, nullptr)) korvane::gtk::fatal("display: cannot open the display");

    korvane::gtk::HostApp app(std::move(*data_dir), korvane::gtk::platform_services_for_this_run());
    return app.run(folder);
}
