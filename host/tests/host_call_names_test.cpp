// The page's list of host calls (web/store/hostCommands.ts) and the host's route table must
// name the same calls: a name only the page knows would be refused at run time, and one only
// the host knows is a route nothing reaches.
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "lib/host_routes.h"
#include "test_support.h"

namespace korvane {
namespace {

// The quoted names between "HOST_CALL_NAMES = [" and the next "]".
std::set<std::string> page_call_names(const std::string& source) {
    const std::string opening = "HOST_CALL_NAMES = [";
    const auto start = source.find(opening);
    const auto end = source.find(']', start);
    if (start == std::string::npos || end == std::string::npos) return {};
    const std::string list = source.substr(start + opening.size(), end - start - opening.size());
    std::set<std::string> names;
    const std::regex quoted("'([^']*)'");
    for (auto it = std::sregex_iterator(list.begin(), list.end(), quoted); it != std::sregex_iterator(); ++it)
        names.insert((*it)[1].str());
    return names;
}

TEST(HostCallNames, PageAndHostNameTheSameCalls) {
    const std::string source = test::read_file(fs::path(KORVANE_SOURCE_DIR) / "web/store/hostCommands.ts");
    const std::set<std::string> page = page_call_names(source);
    ASSERT_FALSE(page.empty()) << "no HOST_CALL_NAMES list found";

    AppState state;
    test::FakeApp app;
    RouteTable routes;
    declare_host_routes(routes, state, app);
    const std::vector<std::string> host_names = routes.names();
    EXPECT_EQ(page, std::set<std::string>(host_names.begin(), host_names.end()));
}

}  // namespace
}  // namespace korvane
