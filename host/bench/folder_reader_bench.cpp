// Reading a full-size book: 200 Markdown files, 10 MiB in all, beside a plain read of the same
// bytes (open, read, close) that marks the floor; and the book record's JSON text.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lib/folder_reader.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 200;
constexpr std::size_t kFileBytes = 10 * 1024 * 1024 / kFiles;

// Markdown with headings, lists, code and a good share of Japanese text.
std::string make_markdown(int index) {
    static const char* paragraphs[] = {
        "# 第{n}章 概要\n\nこの章では、フォルダの中の Markdown ファイルを一冊の本として読む方法を説明します。\n\n",
        "## Usage\n\n- Open a folder with **Ctrl+O**.\n- Reload with `Ctrl+R`; print with Ctrl+P.\n\n",
        "```cpp\nint main() {\n    std::puts(\"hello, \\\"world\\\"\");\n    return 0;\n}\n```\n\n",
        "| 項目 | 値 |\n|---|---|\n| 文字サイズ | 16 |\n| 見出し倍率 | 1.25 |\n\n",
        "長い段落のテキスト：吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。\n\n",
        "Plain ASCII paragraph with a [link](https://example.com/path) and some *emphasis* here.\n\n",
    };
    std::string text;
    text.reserve(kFileBytes);
    for (std::size_t i = 0; text.size() < kFileBytes; ++i) {
        std::string piece = paragraphs[(i + static_cast<std::size_t>(index)) % 6];
        if (const auto at = piece.find("{n}"); at != std::string::npos) piece.replace(at, 3, std::to_string(index));
        text += piece;
    }
    // Cut back to whole characters at the target size.
    std::size_t size = kFileBytes;
    while ((static_cast<unsigned char>(text[size]) & 0xC0) == 0x80) --size;
    text.resize(size);
    return text;
}

class BookFolder {
public:
    BookFolder() {
        std::string pattern = (fs::temp_directory_path() / "korvane-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
        for (int i = 1; i <= kFiles; ++i) {
            const fs::path file = path_ / ("chapter" + std::to_string(i) + ".md");
            std::ofstream(file, std::ios::binary) << make_markdown(i);
            files_.push_back(file.string());
        }
    }
    ~BookFolder() { fs::remove_all(path_); }
    std::string path() const { return path_.string(); }
    const std::vector<std::string>& files() const { return files_; }

private:
    fs::path path_;
    std::vector<std::string> files_;
};

const BookFolder& book_folder() {
    static const BookFolder folder;
    return folder;
}

// The floor: open, fstat, one read into a string of the file's size, close. With `keep`, the
// 200 strings stay alive to the end of the pass as the book's contents must; without it each
// buffer is freed at once, so the allocator hands the same warm memory back every time.
void plain_read(benchmark::State& state, bool keep) {
    const auto& files = book_folder().files();
    std::size_t bytes = 0;
    std::vector<std::string> kept;
    for (auto _ : state) {
        bytes = 0;
        kept.clear();
        kept.reserve(files.size());
        for (const std::string& file : files) {
            const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
            struct stat st;
            fstat(fd, &st);
            std::string content(static_cast<std::size_t>(st.st_size), '\0');
            bytes += static_cast<std::size_t>(read(fd, content.data(), content.size()));
            close(fd);
            benchmark::DoNotOptimize(content.data());
            if (keep) kept.push_back(std::move(content));
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
void BM_PlainRead(benchmark::State& state) { plain_read(state, false); }
void BM_PlainReadKept(benchmark::State& state) { plain_read(state, true); }
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReadKept)->Unit(benchmark::kMillisecond);

void BM_ReadMarkdownFolder(benchmark::State& state) {
    const std::string folder = book_folder().path();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string error;
        auto book = korvane::read_markdown_folder(folder, error);
        if (!book || book->files.size() != kFiles || !book->warnings.empty()) {
            state.SkipWithError("the generated folder was not read whole");
            break;
        }
        bytes = 0;
        for (const auto& file : book->files) bytes += file.content.size();
        benchmark::DoNotOptimize(book->files.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ReadMarkdownFolder)->Unit(benchmark::kMillisecond);

void BM_BookToJson(benchmark::State& state) {
    std::string error;
    const auto book = korvane::read_markdown_folder(book_folder().path(), error);
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string json = korvane::book_to_json(*book);
        bytes = json.size();
        benchmark::DoNotOptimize(json.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_BookToJson)->Unit(benchmark::kMillisecond);

// Prints the usual table, then the reader's time against the plain read of the same bytes.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                times_[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto reader = times_.find("BM_ReadMarkdownFolder");
        for (const char* floor : {"BM_PlainRead", "BM_PlainReadKept"}) {
            const auto plain = times_.find(floor);
            if (plain == times_.end() || reader == times_.end() || plain->second <= 0) continue;
            std::printf("read_markdown_folder / %s: %.2fx (%.2f ms vs %.2f ms)\n", floor,
                        reader->second / plain->second, reader->second, plain->second);
        }
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
