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
// latest.json under the update base address, fetched by the host (see update_request.h).
inline constexpr const char* kFetchUpdateManifestRoute = "platform:fetch_update_manifest";

// Declares every route on `routes` and answers the commands from `state` and `app`, which
// must outlive the table.
void declare_host_routes(RouteTable& routes, AppState& state, AppHandle& app);

}  // namespace korvane
