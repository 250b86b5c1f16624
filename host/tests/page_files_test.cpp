/*
 * Checks how a request path is matched to one entry of a table of Brotli-compressed page files,
 * and which content type a path gets. PageTable compresses small bodies in memory and lends them
 * out as a span, so the lookup runs on real compressed bytes without the generated table. Each
 * body names its own path, which lets a test tell a right path with a wrong body from a right
 * answer. Other tests build a one-entry table by hand to cover damaged bytes and a body of several
 * megabytes.
 */
#include <brotli/encode.h>
#include <gtest/gtest.h>

#include "lib/page_files.h"

namespace korvane {
namespace {

std::string brotli(const std::string& text) {
    // size goes into the encoder as the capacity of the buffer and comes back as the number of
    // bytes written.
    std::size_t size = BrotliEncoderMaxCompressedSize(text.size()) + 16;
    std::string out(size, '\0');
    EXPECT_TRUE(BrotliEncoderCompress(5, 22, BROTLI_MODE_GENERIC, text.size(),
                                      reinterpret_cast<const uint8_t*>(text.data()), &size,
                                      reinterpret_cast<uint8_t*>(out.data())));
    // Cuts the unused tail off; without this the table would give a length that covers zero bytes
    // after the compressed stream.
    out.resize(size);
    return out;
}

// A page table like the generated one, with bodies that name their own file.
class PageTable {
public:
    explicit PageTable(std::vector<std::string> paths) : paths_(std::move(paths)) {
        for (const std::string& path : paths_) compressed_.push_back(brotli("body of " + path));
        // A second loop, because the entries hold raw pointers into paths_ and compressed_.
        // Growing compressed_ after taking a pointer could move its strings and leave the pointer
        // dangling, so both vectors must be complete first.
        for (std::size_t i = 0; i < paths_.size(); ++i) {
            table_.push_back({paths_[i].c_str(), reinterpret_cast<const unsigned char*>(compressed_[i].data()),
                              compressed_[i].size()});
        }
    }
    // The span and the pointers in its entries are valid only as long as this PageTable lives and
    // stays unchanged.
    std::span<const PageFile> table() const { return table_; }

private:
    std::vector<std::string> paths_;
    std::vector<std::string> compressed_;
    // A copied PageTable would still point into the strings of the one it was copied from, so pass
    // it by reference.
    std::vector<PageFile> table_;
};

TEST(PageFiles, ResolvesRequestsInLookupOrder) {
    // "/guide" could be answered by two of these entries, which is what makes the order of lookup
    // visible; "/sub" has only the index form.
    const PageTable page({"/index.html", "/assets-build/app.js", "/guide.html", "/guide/index.html",
                          "/sub/index.html", "/a b.css", "/data.json"});
    struct Case {
        const char* request;
        const char* answered_by;
    };
    // Escapes are decoded before the lookup: %61 is "a" and %2E is ".", so
    // "/%61ssets-build/app%2Ejs" finds "/assets-build/app.js". Whatever matches no entry,
    // malformed escapes included, ends at "/index.html" instead of failing.
    const Case cases[] = {
        {"", "/index.html"},
        {"/", "/index.html"},
        {"/index.html", "/index.html"},
        {"/assets-build/app.js", "/assets-build/app.js"},
        {"/assets-build/app.js/", "/assets-build/app.js"},  // one trailing "/" dropped
        {"/guide", "/guide.html"},                          // ".html" before "/index.html"
        {"/sub", "/sub/index.html"},
        {"/sub/", "/sub/index.html"},
        {"/a%20b.css", "/a b.css"},
        {"/%61ssets-build/app%2Ejs", "/assets-build/app.js"},
        {"/data.json//", "/index.html"},                    // only one "/" is dropped
        {"/missing.js", "/index.html"},
        {"/%2e%2e/%2e%2e/etc/passwd", "/index.html"},
        {"/index.html%00.js", "/index.html"},
        {"/bad%zz%4", "/index.html"},
    };
    for (const Case& c : cases) {
        const auto response = resolve_page_file(c.request, page.table());
        ASSERT_TRUE(response) << c.request;
        EXPECT_EQ(response->path, c.answered_by) << c.request;
        EXPECT_EQ(response->body, std::string("body of ") + c.answered_by) << c.request;
    }
    // The type follows the entry that answered, not the request: "/guide" has no extension and
    // still comes back as HTML.
    EXPECT_EQ(resolve_page_file("/guide", page.table())->content_type, "text/html; charset=utf-8");
    EXPECT_EQ(resolve_page_file("/a%20b.css", page.table())->content_type, "text/css; charset=utf-8");
}

TEST(PageFiles, NotFoundOnlyWithoutIndex) {
    const PageTable page({"/assets-build/app.js"});
    EXPECT_TRUE(resolve_page_file("/assets-build/app.js", page.table()));
    // With no "/index.html" in the table the last fallback is gone, so an unknown path and the
    // empty path both give an empty result.
    EXPECT_FALSE(resolve_page_file("/missing", page.table()));
    EXPECT_FALSE(resolve_page_file("", page.table()));
}

TEST(PageFiles, BrokenCompressedBytesAreNotServed) {
    const unsigned char garbage[] = {0xFF, 0x00, 0x12};
    const PageFile table[] = {{"/index.html", garbage, sizeof garbage}};
    // The path matches, but a body that cannot be decompressed gives no response at all, not an
    // empty or partial one.
    EXPECT_FALSE(resolve_page_file("/index.html", table));
}

TEST(PageFiles, LargeBodiesDecompressWhole) {
    std::string big;
    // Grows to just over 3,000,000 bytes. The numbered lines differ from each other, so a lost,
    // repeated or swapped piece of output would show in the comparison.
    for (int i = 0; big.size() < 3'000'000; ++i) big += "line " + std::to_string(i) + "\n";
    const std::string packed = brotli(big);
    const PageFile table[] = {{"/index.html", reinterpret_cast<const unsigned char*>(packed.data()), packed.size()}};
    const auto response = resolve_page_file("/", table);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->body, big);
}

TEST(PageFiles, ContentTypes) {
    // The last extension decides, in any letter case: "/x.js.map" is JSON, not script. A dot in a
    // folder name does not count, so "/dir.js/file" has no extension and gets the same general
    // type as an unknown one.
    const std::pair<const char*, const char*> cases[] = {
        {"/index.html", "text/html; charset=utf-8"},
        {"/a/x.js", "text/javascript; charset=utf-8"},
        {"/x.mjs", "text/javascript; charset=utf-8"},
        {"/x.css", "text/css; charset=utf-8"},
        {"/x.json", "application/json; charset=utf-8"},
        {"/x.js.map", "application/json; charset=utf-8"},
        {"/x.svg", "image/svg+xml; charset=utf-8"},
        {"/x.txt", "text/plain; charset=utf-8"},
        {"/x.png", "image/png"},
        {"/x.jpg", "image/jpeg"},
        {"/x.JPEG", "image/jpeg"},
        {"/x.woff2", "font/woff2"},
        {"/x.woff", "font/woff"},
        {"/x.ttf", "font/ttf"},
        {"/favicon.ico", "image/x-icon"},
        {"/x.wasm", "application/octet-stream"},
        {"/no-extension", "application/octet-stream"},
        {"/dir.js/file", "application/octet-stream"},
    };
    for (const auto& [path, type] : cases) EXPECT_EQ(content_type_for_path(path), type) << path;
}

}  // namespace
}  // namespace korvane
