#include "platform/gtk/update_request.h"

#include <libsoup/soup.h>

namespace korvane::gtk {
namespace {

constexpr gsize kReadChunk = 64 * 1024;
constexpr int kMaxRedirects = 3;

struct ManifestRequest {
    CallReplyPtr reply;
    SoupSession* session = soup_session_new();
    SoupMessage* message = nullptr;
    GCancellable* cancellable = g_cancellable_new();
    GInputStream* body_stream = nullptr;
    std::string body;
    guint status = 0;
    guint timer = 0;
    int redirects = 0;
    // The deadline answered the page already; what is still pending only cleans up.
    bool answered = false;

    explicit ManifestRequest(CallReplyPtr answer) : reply(std::move(answer)) {}
    ManifestRequest(const ManifestRequest&) = delete;
    ManifestRequest& operator=(const ManifestRequest&) = delete;
    ~ManifestRequest() {
        if (timer) g_source_remove(timer);
        // Ends the connection too when the body was not read to its end.
        g_cancellable_cancel(cancellable);
        if (body_stream) {
            g_input_stream_close(body_stream, nullptr, nullptr);
            g_object_unref(body_stream);
        }
        if (message) g_object_unref(message);
        g_object_unref(cancellable);
        g_object_unref(session);
    }
};

// Answers (unless the deadline did) and ends the request. Called only where no read or send
// of it is pending.
void finish(ManifestRequest* request, const nlohmann::json& answer) {
    if (!request->answered) request->reply->value(answer);
    delete request;
}

void fail(ManifestRequest* request, GError* error) {
    finish(request, {{"failure", "network"}, {"message", error ? error->message : "request failed"}});
}

void send(ManifestRequest* request);

void read_next(ManifestRequest* request);

void on_read(GObject* stream, GAsyncResult* result, gpointer data) {
    auto* request = static_cast<ManifestRequest*>(data);
    GError* error = nullptr;
    GBytes* bytes = g_input_stream_read_bytes_finish(G_INPUT_STREAM(stream), result, &error);
    if (!bytes) {
        fail(request, error);
        g_clear_error(&error);
        return;
    }
    gsize size = 0;
    const auto* chunk = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    request->body.append(chunk, size);
    g_bytes_unref(bytes);
    if (size == 0) return finish(request, {{"status", request->status}, {"body", request->body}});
    if (request->body.size() > kMaxManifestBytes) return finish(request, {{"failure", "too-large"}});
    read_next(request);
}

void read_next(ManifestRequest* request) {
    g_input_stream_read_bytes_async(request->body_stream, kReadChunk, G_PRIORITY_DEFAULT,
                                    request->cancellable, on_read, request);
}

// For a redirect to an http or https address, within kMaxRedirects: sends the request there and
// answers true. Other redirects are answered as their status.
bool follow_redirect(ManifestRequest* request) {
    const guint status = request->status;
    const bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    if (!redirect || request->redirects >= kMaxRedirects) return false;
    const char* location =
        soup_message_headers_get_one(soup_message_get_response_headers(request->message), "Location");
    if (!location) return false;
    GUri* target = g_uri_parse_relative(soup_message_get_uri(request->message), location, static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), nullptr);
    if (!target) return false;
    const std::string scheme = g_uri_get_scheme(target);
    const bool web = scheme == "http" || scheme == "https";
    if (web) {
        ++request->redirects;
        g_input_stream_close(request->body_stream, nullptr, nullptr);
        g_clear_object(&request->body_stream);
        g_object_unref(request->message);
        request->message = soup_message_new_from_uri(SOUP_METHOD_GET, target);
        send(request);
    }
    g_uri_unref(target);
    return web;
}

void on_sent(GObject* session, GAsyncResult* result, gpointer data) {
    auto* request = static_cast<ManifestRequest*>(data);
    GError* error = nullptr;
    request->body_stream = soup_session_send_finish(SOUP_SESSION(session), result, &error);
    if (!request->body_stream) {
        fail(request, error);
        g_clear_error(&error);
        return;
    }
    request->status = soup_message_get_status(request->message);
    if (follow_redirect(request)) return;
    // The page needs no body of a failed answer.
    if (request->status < 200 || request->status > 299) return finish(request, {{"status", request->status}});
    read_next(request);
}

// One deadline for the whole exchange, redirects and interim answers (a server repeating
// "100 Continue") included: the page is answered now, whatever the library still does, and
// the pending send or read ends with "cancelled" and only cleans up.
gboolean on_timeout(gpointer data) {
    auto* request = static_cast<ManifestRequest*>(data);
    request->timer = 0;
    request->reply->value({{"failure", "timeout"}});
    request->answered = true;
    g_cancellable_cancel(request->cancellable);
    soup_session_abort(request->session);
    return G_SOURCE_REMOVE;
}

void send(ManifestRequest* request) {
    // Redirects are followed here, so that each target is checked and counted.
    soup_message_add_flags(request->message, SOUP_MESSAGE_NO_REDIRECT);
    soup_session_send_async(request->session, request->message, G_PRIORITY_DEFAULT,
                            request->cancellable, on_sent, request);
}

}  // namespace

void fetch_update_manifest(const std::string& url, CallReplyPtr reply) {
    auto* request = new ManifestRequest(std::move(reply));
    request->message = soup_message_new(SOUP_METHOD_GET, url.c_str());
    if (!request->message) {
        return finish(request, {{"failure", "network"}, {"message", "invalid address: " + url}});
    }
    request->timer = g_timeout_add_seconds(kTimeoutSeconds, on_timeout, request);
    send(request);
}

}  // namespace korvane::gtk
