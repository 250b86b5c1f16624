#pragma once
// The read-only URL scheme that serves the pictures of the shown book's folder to the page:
// korvane-book://book/<path relative to the folder, percent-encoded>. It is another origin
// than the page's own files, and the page's content security policy allows it for images only.
#include <webkit2/webkit2.h>

#include "settings/app_state.h"

namespace korvane::gtk {

inline constexpr const char* kBookScheme = "korvane-book";

// Registers the scheme on `context`; requests are answered from the folder `state` records as
// shown, and "not found" before any book was read. `state` must outlive the context.
void register_book_scheme(WebKitWebContext* context, AppState& state);

}  // namespace korvane::gtk
