/*
 * Answers WebKit's requests for the page's scheme: the path goes to the watcher if one is set, is
 * looked up among the compiled-in files, and ends as a stream over the file's bytes or a not-found
 * error. The watcher sits in one slot for the whole process, whichever context the request came
 * from.
 */
#include "platform/gtk/page_scheme.h"

#include <string>
#include <utility>

#include "lib/page_files.h"

namespace korvane::gtk {
namespace {

void delete_string(gpointer data) { delete static_cast<std::string*>(data); }

std::function<void(std::string_view)>& request_watcher() {
    static std::function<void(std::string_view)> watcher;
    return watcher;
}

void answer_page_request(WebKitURISchemeRequest* request, gpointer) {
    const char* path = webkit_uri_scheme_request_get_path(request);
    // Runs before the look-up, so the watcher also sees paths that match no file.
    if (request_watcher()) request_watcher()(path ? path : "");
    auto found = resolve_page_file(path ? path : "", page_files());
    if (!found) {
        GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "%s not found",
                                    path ? path : "");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    // The stream borrows the body through GBytes, which frees it when WebKit is done.
    auto* body = new std::string(std::move(found->body));
    GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(), delete_string, body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(g_bytes_get_size(bytes)),
                                     found->content_type.c_str());
    // Drops this function's own references only; the stream holds another on the bytes, which
    // keeps the body alive.
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

}  // namespace

void register_page_scheme(WebKitWebContext* context) {
    webkit_web_context_register_uri_scheme(context, kPageScheme, answer_page_request, nullptr,
                                           nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, kPageScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kPageScheme);
}

void watch_page_requests(std::function<void(std::string_view path)> watcher) {
    // Replaces an earlier watcher; an empty function turns watching off.
    request_watcher() = std::move(watcher);
}

bool is_page_url(std::string_view uri) {
    // Without a "#", find gives npos and substr keeps the whole address. A query is not cut off:
    // "index.html?a" differs from the page, "index.html#a" does not.
    return uri.substr(0, uri.find('#')) == kPageUrl;
}

}  // namespace korvane::gtk
