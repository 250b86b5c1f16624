// Answering a picture request of the book scheme, which runs on the main thread: a screenshot
// of 200 KiB three folders deep, a picture at the 50 MiB cap, and a refused way out.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "lib/book_pictures.h"

namespace {

namespace fs = std::filesystem;

// Times read_book_picture against a throwaway book tree on disk. The first call to folder() builds
// the tree, answer() repeats one request and checks whether a picture came back, and each
// benchmark supplies the request and the expected outcome. The tree is removed when the static
// instance is destroyed at exit.
class PictureFolder {
public:
    PictureFolder() {
        std::string pattern = (fs::temp_directory_path() / "korvane-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
        fs::create_directories(path_ / "book" / "images" / "chapter1" / "figures");
        write_png(path_ / "book" / "images" / "chapter1" / "figures" / "screenshot.png", 200 * 1024);
        // Exactly at the cap, which the reader still accepts; one byte more would be refused.
        write_png(path_ / "book" / "largest.png", korvane::kMaxPictureBytes);
        // A valid small picture beside the book folder, so only its place can get it refused.
        write_png(path_ / "secret.png", 1024);
    }
    ~PictureFolder() { fs::remove_all(path_); }
    fs::path book() const { return path_ / "book"; }

private:
    // The PNG signature followed by varied bytes, written out in full (not sparse).
    static void write_png(const fs::path& file, std::uint64_t size) {
        std::string bytes = "\x89PNG\r\n\x1a\n";
        bytes.reserve(size);
        for (std::uint64_t i = bytes.size(); i < size; ++i) bytes += static_cast<char>(i * 31 % 251);
        std::ofstream(file, std::ios::binary) << bytes;
    }
    fs::path path_;
};

const PictureFolder& folder() {
    static const PictureFolder instance;
    return instance;
}

void answer(benchmark::State& state, const char* request, bool found) {
    // Fetched before the loop, so that writing the files on first use is not timed.
    const std::optional<fs::path> book = folder().book();
    for (auto _ : state) {
        // Each call opens the folder anew and keeps nothing, so every pass reads the file again.
        auto picture = korvane::read_book_picture(book, request);
        if (picture.has_value() != found) state.SkipWithError("unexpected answer");
        benchmark::DoNotOptimize(picture);
    }
}

void BM_BookPicture_Screenshot200KiB(benchmark::State& state) {
    answer(state, "/images/chapter1/figures/screenshot.png", true);
    state.SetBytesProcessed(state.iterations() * 200 * 1024);
}
BENCHMARK(BM_BookPicture_Screenshot200KiB)->Unit(benchmark::kMicrosecond);

void BM_BookPicture_Largest50MiB(benchmark::State& state) {
    answer(state, "/largest.png", true);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(korvane::kMaxPictureBytes));
}
BENCHMARK(BM_BookPicture_Largest50MiB)->Unit(benchmark::kMillisecond);

// Decodes to "/../secret.png"; ".." with no component before it is refused before any picture is
// opened.
void BM_BookPicture_RefusedWayOut(benchmark::State& state) { answer(state, "/..%2Fsecret.png", false); }
BENCHMARK(BM_BookPicture_RefusedWayOut)->Unit(benchmark::kMicrosecond);

}  // namespace
