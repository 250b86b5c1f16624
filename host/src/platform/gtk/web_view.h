#pragma once
// The web context and the one web view that shows the page.
#include <webkit2/webkit2.h>

namespace korvane::gtk {

// An ephemeral context (the program writes no web data to the disk) with the web process
// sandbox on and the page scheme registered. Call before any web view exists.
WebKitWebContext* create_web_context();

// The page's web view: dark background, no developer tools, guarded navigation.
// `controlled_by_automation` must be true when WebDriver is going to drive it.
WebKitWebView* create_web_view(WebKitWebContext* context, WebKitUserContentManager* content_manager,
                               bool controlled_by_automation);

}  // namespace korvane::gtk
