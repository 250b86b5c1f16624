#pragma once
// The update server's base address, from which the host fetches the update manifest.
#include <string>

namespace korvane {

// KORVANE_UPDATE_URL when set and not empty, else the build-time address; no trailing "/".
std::string update_base_url();

}  // namespace korvane
