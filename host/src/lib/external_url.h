#pragma once
#include <string_view>

namespace korvane {

// The system opener's allow-list: web, mail and telephone addresses only,
// ^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+
bool is_allowed_external_url(std::string_view url);

}  // namespace korvane
