// Korvane: a reader for folders of Markdown. The native host starts here.
#include <gtk/gtk.h>

#include "lib/app_identity.h"
#include "platform/gtk/fatal.h"
#include "platform/gtk/host_app.h"

int main() {
    g_set_prgname("korvane");
    g_set_application_name(korvane::kProductName);
    if (!gtk_init_check(nullptr, nullptr)) korvane::gtk::fatal("display: cannot open the display");

    korvane::gtk::HostApp app;
    return app.run();
}
