#pragma once
// Every name the page may call on the host, with its arguments: the seven commands, listening
// for events and the granted platform operations. The commands and the operations that need
// no platform are answered here; the platform layer sets the handlers of the rest.
#include "lib/app_handle.h"
#include "lib/route_table.h"
#include "settings/app_state.h"

namespace korvane {

// Operations the platform layer answers; each answers "NAME: not available" until it does.
inline constexpr const char* kPickFolderRoute = "platform:pick_folder";  // {title}
inline constexpr const char* kMessageRoute = "platform:message";         // {text}, see message_request.h
inline constexpr const char* kOpenUrlRoute = "platform:open_url";        // {url}
// The folder given on the command line or by a second start, once: {folder, file} or null.
inline constexpr const char* kTakeOpenRequestRoute = "platform:take_open_request";
// The start-up notice for the page's error banner (AppState::settings_notice), once; null when
// there is none and on every later call.
inline constexpr const char* kTakeStartNoticeRoute = "platform:take_start_notice";
// latest.json under the update base address, fetched by the host (see update_request.h).
inline constexpr const char* kFetchUpdateManifestRoute = "platform:fetch_update_manifest";

// Host events besides the menu's (whose names are the menu items' ids); payload null.
inline constexpr const char* kBookChangedEvent = "book:changed";   // the shown folder's files changed
inline constexpr const char* kOpenRequestEvent = "app:open-request";  // take the open request

// Declares every route on `routes` and answers the commands from `state` and `app`, which
// must outlive the table.
void declare_host_routes(RouteTable& routes, AppState& state, AppHandle& app);

}  // namespace korvane
