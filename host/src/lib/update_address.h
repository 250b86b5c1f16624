#pragma once
// Where the update check may read from: the web view's cross-origin allow-list entry for the
// update server's base address.
#include <optional>
#include <string>
#include <string_view>

namespace korvane {

// The allow-list pattern "scheme://host/path/*" for an http or https base address such as
// "https://updates.example/setup/korvane": every file under the base path on that host. The
// port is left out because the web view matches a pattern's host against the host name alone
// (a pattern with a port never matches); user information, query and fragment are dropped.
// None for anything that is not an http or https address with a host.
std::optional<std::string> update_allowlist_pattern(std::string_view base);

}  // namespace korvane
