#pragma once
// A fatal start-up error: one line on stderr, then the process ends at once, unwinding nothing.
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace korvane::gtk {

[[noreturn]] inline void fatal(std::string_view message) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
    std::_Exit(1);
}

}  // namespace korvane::gtk
