#pragma once
#include <string>

namespace korvane {

// The C library's message for `errnum` followed by " (os error N)", the form in which every
// operating-system error reaches the page.
std::string os_error_text(int errnum);

}  // namespace korvane
