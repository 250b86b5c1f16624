#include "platform/gtk/book_scheme.h"

#include <string>

#include "lib/book_pictures.h"

namespace korvane::gtk {
namespace {

// Sent with every picture: an SVG shown through <img> never runs scripts, and one opened as a
// document in some other way may still neither run scripts nor load anything.
constexpr const char* kPicturePolicy =
    "default-src 'none'; style-src 'unsafe-inline'; img-src data:; sandbox";

void release_bytes(gpointer data) { delete static_cast<std::shared_ptr<const std::string>*>(data); }

void answer_not_found(WebKitURISchemeRequest* request) {
    // The same words for every refusal: the page learns nothing about what lies on the disk.
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

void answer_book_request(WebKitURISchemeRequest* request, gpointer state_ptr) {
    auto& state = *static_cast<AppState*>(state_ptr);
    const char* path = webkit_uri_scheme_request_get_path(request);
    // The query and fragment are not part of the path: every spelling of a file's address
    // reaches the same file, which the book load reads once.
    auto picture = state.pictures->read(path ? path : "");
    if (!picture) {
        answer_not_found(request);
        return;
    }

    // The bytes stay shared with the book load's kept pictures until the engine is done.
    auto* body = new std::shared_ptr<const std::string>(std::move(picture->bytes));
    GBytes* bytes = g_bytes_new_with_free_func((*body)->data(), (*body)->size(), release_bytes, body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(response, 200, "OK");
    webkit_uri_scheme_response_set_content_type(response, picture->content_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Security-Policy", kPicturePolicy);
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

}  // namespace

void register_book_scheme(WebKitWebContext* context, AppState& state) {
    webkit_web_context_register_uri_scheme(context, kBookScheme, answer_book_request,
                                           &state, nullptr);
    // Secure like the page's scheme, so that its pictures are not mixed content in the page.
    // Not CORS-enabled: the page may show these pictures but not read their bytes.
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, kBookScheme);
}

}  // namespace korvane::gtk
