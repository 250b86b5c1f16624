/*
 * Checks a file wrapper that opens a path only if it leads to a regular file, and that limits how
 * much is read. The outcome of opening is kept in the object as three separate answers: open, not
 * a regular file, or a system error. Temporary files, links, a folder and a FIFO supply the cases.
 */
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "lib/regular_file.h"
#include "test_support.h"

namespace korvane {
namespace {

using test::TempDir;
using test::write_file;
using Link = RegularFile::FinalLink;

TEST(RegularFile, OpensOnlyRegularFilesAndNeverWaits) {
    TempDir dir;
    write_file(dir / "file", "text");
    fs::create_symlink(dir / "file", dir / "link");
    fs::create_symlink("/dev/zero", dir / "zero");
    fs::create_directory(dir / "folder");
    // Opening a FIFO for reading normally blocks until a writer appears. None ever does here, so
    // an open that waits would hang the test.
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);

    struct Case {
        const char* name;
        Link link;
        bool open;
        bool not_regular;
        int error;
    };
    // A wrong kind of file is not a system error: not_regular is set and error stays 0, also for a
    // link refused under Link::refuse. Only the missing path reports an errno value. Following a
    // link does not relax the rule, since /dev/zero is turned down either way.
    for (const Case& c : std::initializer_list<Case>{
             {"file", Link::refuse, true, false, 0},
             {"file", Link::follow, true, false, 0},
             {"link", Link::follow, true, false, 0},
             {"link", Link::refuse, false, true, 0},
             {"zero", Link::follow, false, true, 0},
             {"zero", Link::refuse, false, true, 0},
             {"fifo", Link::follow, false, true, 0},
             {"folder", Link::follow, false, true, 0},
             {"missing", Link::follow, false, false, ENOENT},
         }) {
        const RegularFile file(AT_FDCWD, (dir / c.name).c_str(), c.link);
        EXPECT_EQ(file.is_open(), c.open) << c.name;
        EXPECT_EQ(file.not_regular(), c.not_regular) << c.name;
        EXPECT_EQ(file.error(), c.error) << c.name;
        if (c.open) EXPECT_EQ(file.size(), 4u) << c.name;
    }
}

TEST(RegularFile, ReadsStopAtTheLimit) {
    TempDir dir;
    const std::string text(10000, 'x');
    write_file(dir / "file", text);
    // The limits sit on both sides of the file's 10000 bytes; one beyond the end gives the whole
    // text and no error.
    for (const std::uint64_t limit : {0u, 1u, 4096u, 9999u, 10000u, 10001u, 1000000u}) {
        RegularFile file(AT_FDCWD, (dir / "file").c_str(), Link::follow);
        // Old content must be replaced, even at limit 0, where the result is empty.
        std::string out = "stale";
        ASSERT_EQ(file.read_up_to(limit, out), 0) << limit;
        EXPECT_EQ(out, text.substr(0, limit)) << limit;
    }
    RegularFile file(AT_FDCWD, (dir / "file").c_str(), Link::follow);
    EXPECT_EQ(file.read_once(100), text.substr(0, 100));
}

}  // namespace
}  // namespace korvane
