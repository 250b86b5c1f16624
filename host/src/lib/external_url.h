#pragma once
#include <string_view>

namespace korvane {

// The system opener's allow-list: web, mail and telephone addresses only,
// ^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+ with the scheme in any letter case (schemes are
// case-insensitive, and the page treats HTTPS://… as a web address too). Addresses holding a
// character of the Unicode categories Cc, Cf, Zl or Zp (controls, tab and line breaks
// included, bidirectional and zero-width characters, tag characters) are refused whatever their
// scheme: they could hide what the handler is really given. Percent-encoded forms are text the
// reader sees and are not decoded.
bool is_allowed_external_url(std::string_view url);

}  // namespace korvane
