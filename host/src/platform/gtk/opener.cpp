/*
 * Checks an address against the allowed pattern, then has GIO launch the default handler; the
 * reply crosses the asynchronous call as a bare pointer and is answered in the callback.
 */
#include "platform/gtk/opener.h"

#include <gio/gio.h>

#include "lib/external_url.h"

namespace korvane::gtk {
namespace {

void on_launched(GObject*, GAsyncResult* result, gpointer data) {
    // Takes back the pointer open_url released, so the reply is freed on either branch.
    CallReplyPtr reply(static_cast<CallReply*>(data));
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri_finish(result, &error)) {
        reply->null();
    } else {
        reply->error(error->message);
        g_error_free(error);
    }
}

}  // namespace

void open_url(const std::string& url, CallReplyPtr reply) {
    if (!is_allowed_external_url(url)) return reply->error("platform:open_url: address not allowed");
    // Asynchronous, so that a slow handler never blocks the window.
    g_app_info_launch_default_for_uri_async(url.c_str(), nullptr, nullptr, on_launched,
                                            reply.release());
}

}  // namespace korvane::gtk
