#pragma once
// Every name the page may call on the host: each route is declared here once, with its
// arguments and the handler that answers it (the page's side is web/store/hostContract.ts).
// The handlers reach the desktop only through AppHandle, so this layer holds no GTK.
#include "lib/app_handle.h"
#include "lib/route_table.h"
#include "settings/app_state.h"

namespace korvane {

// Host events besides the menu's (whose names are the menu items' ids); payload null.
inline constexpr const char* kBookChangedEvent = "book:changed";   // the shown folder's files changed
inline constexpr const char* kOpenRequestEvent = "app:open-request";  // take the open request

// Declares every route on `routes`, answered from `state` and `app`, which must outlive the
// table.
void declare_host_routes(RouteTable& routes, AppState& state, AppHandle& app);

}  // namespace korvane
