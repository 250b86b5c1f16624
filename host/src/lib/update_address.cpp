/*
 * Chooses the update server's base address, reading the environment anew on each call and trimming
 * slashes from either source.
 */
#include "lib/update_address.h"

#include <cstdlib>

#include "lib/app_identity.h"

namespace korvane {

std::string update_base_url() {
    const char* configured = std::getenv("KORVANE_UPDATE_URL");
    std::string url = configured && *configured ? configured : kDefaultUpdateBaseUrl;
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

}  // namespace korvane
