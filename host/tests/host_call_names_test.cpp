// The page's table of host calls (HostCalls in web/store/hostContract.ts) and the host's route
// table must name the same calls: a name only the page knows would be refused at run time, and
// one only the host knows is a route nothing reaches.
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "bridge/host_routes.h"
#include "test_support.h"

namespace korvane {
namespace {

// The names of the entries of "export interface HostCalls {" up to its closing "}" at the start
// of a line: each entry begins a line, `  name: { args:` with the name bare or single-quoted.
std::set<std::string> page_call_names(const std::string& source) {
    const std::string opening = "export interface HostCalls {";
    const auto start = source.find(opening);
    if (start == std::string::npos) return {};
    const auto end = source.find("\n}", start);
    if (end == std::string::npos) return {};
    const std::string table = source.substr(start + opening.size(), end - start - opening.size());
    std::set<std::string> names;
    const std::regex entry(R"(^  ('?)([^':\s]+(?::[^':\s]+)?)\1: \{ args:)", std::regex::multiline);
    for (auto it = std::sregex_iterator(table.begin(), table.end(), entry); it != std::sregex_iterator(); ++it)
        names.insert((*it)[2].str());
    return names;
}

TEST(HostCallNames, TheTableIsReadEntryByEntry) {
    const std::string source =
        "/** a */\nexport interface HostCalls {\n"
        "  md_read_folder: { args: { folder: string }; answer: BookRecord };\n"
        "  /** b: { args: x } */\n"
        "  'platform:listen': { args: { event: HostEventName }; answer: null };\n"
        "    nested: { args: NoArgs; answer: null };\n"
        "}\n"
        "interface Other {\n  after: { args: NoArgs; answer: null };\n}\n";
    EXPECT_EQ(page_call_names(source), (std::set<std::string>{"md_read_folder", "platform:listen"}));
}

TEST(HostCallNames, PageAndHostNameTheSameCalls) {
    const std::string source = test::read_file(fs::path(KORVANE_SOURCE_DIR) / "web/store/hostContract.ts");
    const std::set<std::string> page = page_call_names(source);
    ASSERT_FALSE(page.empty()) << "no HostCalls table found";

    AppState state;
    test::FakeApp app;
    RouteTable routes;
    declare_host_routes(routes, state, app);
    const std::vector<std::string> host_names = routes.names();
    EXPECT_EQ(page, std::set<std::string>(host_names.begin(), host_names.end()));
}

}  // namespace
}  // namespace korvane
