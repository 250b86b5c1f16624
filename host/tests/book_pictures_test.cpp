#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "lib/book_pictures.h"
#include "lib/open_below.h"
#include "test_support.h"

namespace korvane {
namespace {

using namespace std::string_literals;
using test::TempDir;
using test::write_file;

const std::string kPng = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"s;
const std::string kJpeg = "\xff\xd8\xff\xe0\0\x10JFIF\0"s;
const std::string kSvg = "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>";

// A picture file of `size` bytes: the PNG signature, then a sparse run of zeros.
void write_sparse_png(const fs::path& path, std::uint64_t size) {
    write_file(path, kPng);
    fs::resize_file(path, size);
}

// A book folder with pictures, non-pictures and ways out, beside a folder it must never reach:
//   outside/secret.png, outside/pipe (FIFO), book-other/stolen.png
//   book/...
class BookPictureFolder : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "outside");
        write_file(dir / "outside" / "secret.png", kPng + "secret");
        ASSERT_EQ(mkfifo((dir / "outside" / "pipe").c_str(), 0644), 0);
        fs::create_directories(dir / "book-other");
        write_file(dir / "book-other" / "stolen.png", kPng + "stolen");

        fs::create_directories(book / "img" / "deep");
        write_file(book / "pic.png", kPng + "pic");
        write_file(book / "img" / "deep" / "photo.jpg", kJpeg + "photo");
        write_file(book / "logo.svg", kSvg);
        write_file(book / "a#b?c.png", kPng + "hash");
        write_file(book / "100% sure.png", kPng + "percent");
        write_file(book / "図 1.png", kPng + "japanese");
        write_file(book / "notes.txt", "plain text");
        write_file(book / "fake.png", "plain text");
        write_file(book / "photo.txt", kPng + "named as text");
        write_file(book / "chapter.md", "# Chapter");
        fs::create_directories(book / "folder.png");
        ASSERT_EQ(mkfifo((book / "pipe.png").c_str(), 0644), 0);
        write_sparse_png(book / "largest.png", kMaxPictureBytes);
        write_sparse_png(book / "too-big.png", kMaxPictureBytes + 1);
        fs::create_symlink("pic.png", book / "link-in.png");
        fs::create_symlink("img", book / "img-link");
        fs::create_symlink("../outside/secret.png", book / "link-out.png");
        fs::create_symlink(dir / "outside", book / "outside-link");
        fs::create_symlink("../outside/pipe", book / "pipe-link.png");
        fs::create_symlink("..", book / "up");
    }

    TempDir dir;
    fs::path book = dir / "book";
};

TEST_F(BookPictureFolder, ServesOnlyPicturesInsideTheFolder) {
    const std::string secret = (dir / "outside" / "secret.png").string();
    std::string secret_encoded;
    for (char c : secret) secret_encoded += c == '/' ? "%2F" : std::string(1, c);
    struct Case {
        std::string request;
        const char* type;  // nullptr: not found
        std::string bytes;
    };
    const Case cases[] = {
        {"/pic.png", "image/png", kPng + "pic"},
        {"pic.png", "image/png", kPng + "pic"},
        {"//pic.png", "image/png", kPng + "pic"},
        {"/./img/../pic.png", "image/png", kPng + "pic"},
        {"/img/deep/photo.jpg", "image/jpeg", kJpeg + "photo"},
        {"/logo.svg", "image/svg+xml", kSvg},
        // No symbolic link is followed inside the folder, not even one that stays inside.
        {"/link-in.png", nullptr, ""},
        {"/img-link/deep/photo.jpg", nullptr, ""},
        {"/up/book/pic.png", nullptr, ""},
        // Percent-encoded and non-ASCII names; "#" and "?" in a name arrive encoded.
        {"/%70ic.png", "image/png", kPng + "pic"},
        {"/img%2Fdeep%2fphoto.jpg", "image/jpeg", kJpeg + "photo"},
        {"/a%23b%3Fc.png", "image/png", kPng + "hash"},
        {"/100%25%20sure.png", "image/png", kPng + "percent"},
        {"/%E5%9B%B3%201.png", "image/png", kPng + "japanese"},
        {"/図 1.png", "image/png", kPng + "japanese"},
        // Ways out of the folder.
        {"/../outside/secret.png", nullptr, ""},
        {"/%2E%2E/outside/secret.png", nullptr, ""},
        {"/..%2Foutside%2Fsecret.png", nullptr, ""},
        {"/img/../../outside/secret.png", nullptr, ""},
        {"/../book-other/stolen.png", nullptr, ""},
        {"/link-out.png", nullptr, ""},
        {"/outside-link/secret.png", nullptr, ""},
        {"/up/outside/secret.png", nullptr, ""},
        {"/pipe-link.png", nullptr, ""},
        // Absolute paths stay inside the folder: "/<outside>/secret.png" is looked up below it.
        {secret, nullptr, ""},
        {"/" + secret, nullptr, ""},
        {"/" + secret_encoded, nullptr, ""},
        // Inside, but not a regular picture file.
        {"/", nullptr, ""},
        {"", nullptr, ""},
        {"/img", nullptr, ""},
        {"/up", nullptr, ""},
        {"/folder.png", nullptr, ""},
        {"/pipe.png", nullptr, ""},
        {"/notes.txt", nullptr, ""},
        {"/chapter.md", nullptr, ""},
        {"/fake.png", nullptr, ""},
        {"/photo.txt", nullptr, ""},
        {"/too-big.png", nullptr, ""},
        {"/missing.png", nullptr, ""},
        {"/pic.png/", nullptr, ""},
        {"/pic.png%00.txt", nullptr, ""},
        {"/pic.png?x=1", nullptr, ""},  // the query never reaches the path unencoded
    };
    for (const Case& c : cases) {
        const auto picture = read_book_picture(book, c.request);
        if (c.type == nullptr) {
            EXPECT_FALSE(picture.has_value()) << c.request;
            continue;
        }
        ASSERT_TRUE(picture.has_value()) << c.request;
        EXPECT_EQ(picture->content_type, c.type) << c.request;
        EXPECT_EQ(*picture->bytes, c.bytes) << c.request;
    }
}

TEST_F(BookPictureFolder, AnswersUpToTheSizeCapInclusive) {
    const auto largest = read_book_picture(book, "/largest.png");
    ASSERT_TRUE(largest.has_value());
    EXPECT_EQ(largest->bytes->size(), kMaxPictureBytes);
    EXPECT_EQ(largest->content_type, "image/png");
}

TEST_F(BookPictureFolder, NeedsAKnownExistingFolder) {
    EXPECT_FALSE(read_book_picture(std::nullopt, "/pic.png").has_value());
    EXPECT_FALSE(read_book_picture(dir / "gone", "/pic.png").has_value());
    EXPECT_FALSE(read_book_picture(book / "pic.png", "/").has_value());
    // A folder reached through a link (the folder's own path may hold links) serves its own
    // pictures and still nothing beside it.
    fs::create_symlink(book, dir / "book-link");
    EXPECT_TRUE(read_book_picture(dir / "book-link", "/pic.png").has_value());
    EXPECT_FALSE(read_book_picture(dir / "book-link", "/../outside/secret.png").has_value());
    // The folder "/" holds everything below it.
    EXPECT_TRUE(read_book_picture(fs::path("/"), book.string() + "/pic.png").has_value());
}

// Every spelling of a file's address reaches the same file, read once per book load; a picture
// kept answers again, one too large to keep is served once.
TEST_F(BookPictureFolder, EachFileIsReadOncePerBookLoad) {
    BookPictures pictures(book);
    for (const char* request : {"/pic.png", "pic.png", "//pic.png", "/./img/../pic.png", "/%70ic.png"}) {
        const auto picture = pictures.read(request);
        ASSERT_TRUE(picture.has_value()) << request;
        EXPECT_EQ(*picture->bytes, kPng + "pic") << request;
        EXPECT_EQ(pictures.bytes_read(), (kPng + "pic").size()) << request;
    }
    // Not a picture: read once, refused every time.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(pictures.read("/fake.png").has_value());
    const std::uint64_t before = pictures.bytes_read();
    EXPECT_EQ(before, (kPng + "pic").size() + std::string("plain text").size());

    // 50 MiB kept, then the next 50 MiB picture is served once only.
    write_sparse_png(book / "second.png", kMaxPictureBytes);
    EXPECT_TRUE(pictures.read("/largest.png").has_value());
    EXPECT_TRUE(pictures.read("/largest.png").has_value()) << "kept";
    EXPECT_TRUE(pictures.read("/second.png").has_value());
    EXPECT_FALSE(pictures.read("/second.png").has_value()) << "not kept, not read again";
    EXPECT_FALSE(pictures.read("/%73econd.png").has_value());
    EXPECT_EQ(pictures.bytes_read(), before + 2 * kMaxPictureBytes);

    // A file changed since it was read is another file.
    write_file(book / "pic.png", kPng + "changed");
    EXPECT_EQ(*pictures.read("/pic.png")->bytes, kPng + "changed");
    // A new book load reads again.
    BookPictures next(book);
    EXPECT_TRUE(next.read("/second.png").has_value());
}

// What one book load makes the host read for pictures is bounded as a whole.
TEST_F(BookPictureFolder, ABookLoadReadsAtMostItsBudget) {
    const std::uint64_t count = kMaxBookPictureBytes / kMaxPictureBytes + 2;
    for (std::uint64_t i = 0; i < count; ++i) write_sparse_png(book / ("big" + std::to_string(i) + ".png"), kMaxPictureBytes);
    BookPictures pictures(book);
    std::uint64_t served = 0;
    for (std::uint64_t i = 0; i < count; ++i) served += pictures.read("/big" + std::to_string(i) + ".png").has_value();
    EXPECT_EQ(served, kMaxBookPictureBytes / kMaxPictureBytes);
    EXPECT_LE(pictures.bytes_read(), kMaxBookPictureBytes);
    // Small pictures still fit in what is left.
    EXPECT_TRUE(pictures.read("/pic.png").has_value());
}

// The folder is the one the book was read from: renamed away and replaced by a link to
// another folder, it still serves its own pictures and nothing of the other.
TEST_F(BookPictureFolder, AFolderSwappedForALinkServesNothingOfTheLinksTarget) {
    BookPictures pictures(book);
    ASSERT_TRUE(pictures.read("/pic.png").has_value());
    fs::rename(book, dir / "book-moved");
    fs::create_symlink(dir / "outside", book);
    EXPECT_FALSE(pictures.read("/secret.png").has_value());
    EXPECT_EQ(*pictures.read("/img/deep/photo.jpg")->bytes, kJpeg + "photo");
}

// Escapes are refused before anything outside is opened: inotify reports every open of a file
// in the watched folder, a FIFO included, and none may come.
TEST_F(BookPictureFolder, OpensNothingOutsideTheFolder) {
    const int watcher = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watcher, 0);
    ASSERT_GE(inotify_add_watch(watcher, (dir / "outside").c_str(), IN_OPEN | IN_ACCESS), 0);
    for (const char* request : {"/../outside/secret.png", "/link-out.png", "/outside-link/secret.png",
                                "/pipe-link.png", "/up/outside/pipe", "/outside-link/pipe"}) {
        EXPECT_FALSE(read_book_picture(book, request).has_value()) << request;
    }
    // The watch works: this open is reported.
    test::read_file(dir / "outside" / "secret.png");
    alignas(inotify_event) char buffer[4096];
    std::vector<std::string> opened;
    for (ssize_t got; (got = read(watcher, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (event->mask & IN_OPEN) opened.emplace_back(event->len ? event->name : "");
            at += sizeof(inotify_event) + event->len;
        }
    }
    close(watcher);
    EXPECT_EQ(opened, std::vector<std::string>{"secret.png"});
}

// Both ways of opening below a folder agree: plain names reach the file, a link anywhere on
// the way (also the last part, also one that stays inside) fails.
TEST_F(BookPictureFolder, OpeningBelowFollowsNoLinkEitherWay) {
    const int folder = open(book.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    struct Case {
        std::vector<std::string> parts;
        bool opens;
    };
    const Case cases[] = {
        {{"pic.png"}, true},
        {{"img", "deep", "photo.jpg"}, true},
        {{"link-in.png"}, false},
        {{"img-link", "deep", "photo.jpg"}, false},
        {{"up", "outside", "secret.png"}, false},
        {{"outside-link", "secret.png"}, false},
        {{"..", "outside", "secret.png"}, false},
        {{"img", "..", "pic.png"}, false},
        {{"missing.png"}, false},
        {{}, false},
    };
    for (const BelowResolver resolver : {BelowResolver::best, BelowResolver::walk}) {
        for (const Case& c : cases) {
            const int fd = open_below(folder, c.parts, O_RDONLY | O_NONBLOCK, resolver);
            EXPECT_EQ(fd >= 0, c.opens) << testing::PrintToString(c.parts) << (resolver == BelowResolver::walk ? " (walk)" : "");
            if (fd >= 0) close(fd);
        }
    }
    close(folder);
}

}  // namespace
}  // namespace korvane
