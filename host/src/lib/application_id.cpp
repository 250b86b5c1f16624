#include "lib/application_id.h"

#include <cstdint>
#include <cstdio>

#include "lib/locations.h"

namespace korvane {

std::string application_id_for(const std::filesystem::path& data_dir) {
    // FNV-1a over the path's bytes: small, and unlike std::hash the same in every build.
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : data_dir.native()) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char part[18];
    // An id element may not begin with a digit: the letter in front keeps it valid.
    std::snprintf(part, sizeof part, "u%016llx", static_cast<unsigned long long>(hash));
    return std::string(kAppIdentifier) + "." + part;
}

}  // namespace korvane
