// The engine paints with its processor painting only where the machine has no GPU render node.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lib/engine_painting.h"
#include "test_support.h"

namespace korvane {
namespace {

using test::TempDir;

TEST(EnginePainting, FindsARenderNodeAmongTheGraphicsDevices) {
    const struct {
        const char* what;
        std::vector<std::string> devices;
        bool render_node;
    } cases[] = {
        {"a GPU: a card and its render node", {"card0", "renderD128", "by-path"}, true},
        {"a display device alone, no render node", {"card0"}, false},
        {"no graphics devices", {}, false},
    };
    for (const auto& c : cases) {
        TempDir dri;
        for (const auto& name : c.devices) std::ofstream(dri.path() / name) << "";
        EXPECT_EQ(has_gpu_render_node(dri.path()), c.render_node) << c.what;
    }
    EXPECT_FALSE(has_gpu_render_node("/no/such/folder"));
}

}  // namespace
}  // namespace korvane
