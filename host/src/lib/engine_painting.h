#pragma once
// How the web engine paints on this machine. The engine paints with the GPU by default; on a
// machine without one (a virtual machine, a remote desktop, a container) that GPU is a software
// emulation, and painting the first screen of a big book took it seconds on two processors, with
// the page waiting for its frames, where the engine's own processor painting takes a fraction of
// that. Header-only: the benchmarks' bare window (e2e/bench/static_floor.cpp) makes the same
// choice, so that its figures and the program's are painted alike.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace korvane {

// Whether `dri` (the kernel's folder of graphics devices) holds a render node, the device a GPU
// is painted through.
inline bool has_gpu_render_node(const std::filesystem::path& dri = "/dev/dri") {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dri, error)) {
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
    }
    return false;
}

// Sets the engine's processor painting where there is no GPU. The engine reads the variable when
// its web processes start, so this runs before the first web view exists; a value the user set is
// kept.
inline void choose_engine_painting() {
    if (!has_gpu_render_node()) setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", 0);
}

}  // namespace korvane
