#pragma once
// The app-private URL scheme that serves the page's compiled-in files from memory.
#include <functional>
#include <string_view>
#include <webkit2/webkit2.h>

namespace korvane::gtk {

inline constexpr const char* kPageScheme = "korvane";
inline constexpr const char* kPageUrl = "korvane://app/index.html";

// Registers the scheme on `context` and marks it secure and CORS-enabled.
void register_page_scheme(WebKitWebContext* context);

// Calls `watcher` with the path of every request the scheme answers from then on (the page's
// and its workers' alike); the end-to-end tests log them to see which files the page loaded.
void watch_page_requests(std::function<void(std::string_view path)> watcher);

// True when `uri` is the page itself, ignoring a fragment ("#heading" jumps stay on the page).
bool is_page_url(std::string_view uri);

}  // namespace korvane::gtk
