#include "lib/os_error.h"

#include <string.h>

namespace korvane {

std::string os_error_text(int errnum) {
    char buffer[256];
    // The GNU strerror_r returns the message, which need not be in `buffer`.
    const char* message = strerror_r(errnum, buffer, sizeof buffer);
    std::string text = message;
    text += " (os error ";
    text += std::to_string(errnum);
    text += ')';
    return text;
}

}  // namespace korvane
