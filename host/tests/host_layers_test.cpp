// The host is built in floors: lib (plain C++) < settings < bridge (the page's routes) <
// platform (GTK and WebKit) < main.cpp. A file includes its own floor and those below, never
// one above; and nothing below the platform floor includes a GTK, GLib, WebKit or Soup header,
// so that another platform could stand beside platform/gtk.
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.h"

namespace korvane {
namespace {

constexpr int kPlatformFloor = 3;

// The floor of a path below host/src ("lib/x.h", "main.cpp"); -1 when it is on none.
int floor_of(const std::string& path) {
    static const std::map<std::string, int> floors = {
        {"lib", 0}, {"settings", 1}, {"bridge", 2}, {"platform", kPlatformFloor}, {"main.cpp", 4}};
    const auto it = floors.find(path.substr(0, path.find('/')));
    return it == floors.end() ? -1 : it->second;
}

bool is_toolkit_header(const std::string& header) {
    static const std::regex toolkit("^(gtk|gdk|glib|gio|gobject|webkit2|webkit|jsc|JavaScriptCore|libsoup|cairo|pango)[/.-]");
    return std::regex_search(header, toolkit);
}

// What is wrong with the includes of the file at `path` (below host/src) holding `text`.
std::vector<std::string> include_problems(const std::string& path, const std::string& text) {
    std::vector<std::string> problems;
    const int floor = floor_of(path);
    if (floor < 0) return {path + ": on no floor (lib, settings, bridge, platform, main.cpp)"};
    static const std::regex include(R"(^[ \t]*#[ \t]*include[ \t]*([<"])([^>"]+)[>"])", std::regex::multiline);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), include); it != std::sregex_iterator(); ++it) {
        const bool quoted = (*it)[1] == "\"";
        const std::string header = (*it)[2];
        if (quoted) {
            const int included = floor_of(header);
            if (included < 0)
                problems.push_back(path + " includes \"" + header + "\", which is on no floor");
            else if (included > floor)
                problems.push_back(path + " includes \"" + header + "\" from a floor above");
        } else if (floor < kPlatformFloor && is_toolkit_header(header)) {
            problems.push_back(path + " includes <" + header + "> below the platform floor");
        }
    }
    return problems;
}

TEST(HostLayers, TheCheckFindsEveryKindOfWrongInclude) {
    struct Case {
        const char* path;
        const char* text;
        std::vector<std::string> problems;
    };
    const Case cases[] = {
        {"lib/a.cpp", "#include \"lib/b.h\"\n#include <string>\n#include <nlohmann/json.hpp>\n", {}},
        {"bridge/r.cpp", "#include \"settings/s.h\"\n#include \"lib/b.h\"\n", {}},
        {"platform/gtk/w.cpp", "#include <gtk/gtk.h>\n#include \"bridge/r.h\"\n", {}},
        {"main.cpp", "#include \"platform/gtk/w.h\"\n", {}},
        {"lib/a.h", "#include \"settings/app_state.h\"\n", {"lib/a.h includes \"settings/app_state.h\" from a floor above"}},
        {"settings/s.cpp", "  #  include \"bridge/r.h\"\n", {"settings/s.cpp includes \"bridge/r.h\" from a floor above"}},
        {"bridge/r.cpp", "#include \"platform/gtk/bridge.h\"\n", {"bridge/r.cpp includes \"platform/gtk/bridge.h\" from a floor above"}},
        {"platform/gtk/w.cpp", "#include \"main.cpp\"\n", {"platform/gtk/w.cpp includes \"main.cpp\" from a floor above"}},
        {"lib/a.cpp", "#include <gtk/gtk.h>\n", {"lib/a.cpp includes <gtk/gtk.h> below the platform floor"}},
        {"settings/s.cpp", "#include <glib.h>\n", {"settings/s.cpp includes <glib.h> below the platform floor"}},
        {"bridge/r.cpp", "#include <webkit2/webkit2.h>\n", {"bridge/r.cpp includes <webkit2/webkit2.h> below the platform floor"}},
        {"lib/a.cpp", "#include <libsoup/soup.h>\n", {"lib/a.cpp includes <libsoup/soup.h> below the platform floor"}},
        {"lib/a.cpp", "#include \"commands.h\"\n", {"lib/a.cpp includes \"commands.h\", which is on no floor"}},
        {"app/x.cpp", "", {"app/x.cpp: on no floor (lib, settings, bridge, platform, main.cpp)"}},
        // Only directives count: a comment naming a header is no include.
        {"lib/a.cpp", "// see \"platform/gtk/bridge.h\" and <gtk/gtk.h>\n", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(include_problems(c.path, c.text), c.problems) << c.path << "\n" << c.text;
}

TEST(HostLayers, NoIncludeRunsUpAFloor) {
    const fs::path root = fs::path(KORVANE_SOURCE_DIR) / "host/src";
    std::vector<std::string> problems;
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        ++files;
        const std::string path = entry.path().lexically_relative(root).generic_string();
        for (std::string& problem : include_problems(path, test::read_file(entry.path())))
            problems.push_back(std::move(problem));
    }
    EXPECT_GT(files, 0) << root;
    EXPECT_EQ(problems, std::vector<std::string>{});
}

}  // namespace
}  // namespace korvane
