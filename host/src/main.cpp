// Korvane: a reader for folders of Markdown. The native host starts here.
#include <cstdlib>
#include <gtk/gtk.h>

#include "lib/app_identity.h"
#include "lib/locations.h"
#include "platform/gtk/automation.h"
#include "platform/gtk/fatal.h"
#include "platform/gtk/host_app.h"

int main() {
    // An empty HOME names no folder and counts as unset. Left set, GLib and the web engine
    // would build relative paths from it (".cache/…" below whatever folder the program was
    // started in) and the engine's sandbox can fail to start; unset, they take the home
    // folder from the password database.
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '\0') unsetenv("HOME");

    // Found before anything starts the web engine, so that without a data folder the program
    // ends with its one line and nothing else.
    auto data_dir = korvane::user_data_dir(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (!data_dir) korvane::gtk::fatal("user data dir: neither XDG_DATA_HOME nor HOME names a folder");

    g_set_prgname("korvane");
    g_set_application_name(korvane::kProductName);
    if (!gtk_init_check(nullptr, nullptr)) korvane::gtk::fatal("display: cannot open the display");

    korvane::gtk::HostApp app(std::move(*data_dir), korvane::gtk::platform_services_for_this_run());
    return app.run();
}
