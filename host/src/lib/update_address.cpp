#include "lib/update_address.h"

#include <cctype>

namespace korvane {
namespace {

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The host of an authority "user@host:port", "host" or "[v6]:port".
std::string_view host_of(std::string_view authority) {
    if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    if (authority.starts_with('[')) {
        auto close = authority.find(']');
        return close == std::string_view::npos ? std::string_view() : authority.substr(0, close + 1);
    }
    return authority.substr(0, authority.find(':'));
}

}  // namespace

std::optional<std::string> update_allowlist_pattern(std::string_view base) {
    auto separator = base.find("://");
    if (separator == std::string_view::npos) return std::nullopt;
    std::string scheme = lower_ascii(base.substr(0, separator));
    if (scheme != "http" && scheme != "https") return std::nullopt;

    std::string_view rest = base.substr(separator + 3);
    rest = rest.substr(0, rest.find_first_of("?#"));
    auto path_start = rest.find('/');
    std::string_view authority = rest.substr(0, path_start);
    std::string_view path = path_start == std::string_view::npos ? std::string_view() : rest.substr(path_start);
    while (path.ends_with('/')) path.remove_suffix(1);

    std::string_view host = host_of(authority);
    if (host.empty()) return std::nullopt;
    return scheme + "://" + lower_ascii(host) + std::string(path) + "/*";
}

}  // namespace korvane
