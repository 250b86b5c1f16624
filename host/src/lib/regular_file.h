#pragma once
// Opening and reading files whose names come from outside (the shown folder, settings.json)
// without being led into special files: the open never waits (a FIFO without a writer), what
// was opened must be a regular file, and a read stops at a limit (a device or a file that
// keeps growing would otherwise be read without end).
#include <cstdint>
#include <string>

namespace korvane {

class RegularFile {
public:
    enum class FinalLink {
        follow,  // a symbolic link is followed to its target, which must be a regular file
        refuse,  // a name that is a symbolic link counts as not a regular file
    };

    // Opens `name` (relative to `dir_fd`, or AT_FDCWD) for reading and checks what it opened.
    RegularFile(int dir_fd, const char* name, FinalLink link);
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    // Open and a regular file: size() and read_up_to() may be used.
    bool is_open() const { return fd_ >= 0; }
    // The name leads to something else: a FIFO, a device, a folder, a socket, or a link that
    // was refused. Nothing was read from it.
    bool not_regular() const { return not_regular_; }
    // The errno of a failed open or status query; 0 otherwise.
    int error() const { return error_; }
    // The size that the opened file's status gave.
    std::uint64_t size() const { return size_; }

    // Reads from the current position until the end of the file or `limit` bytes, whichever
    // comes first, into `out`. Returns 0 or the errno of a failed read.
    int read_up_to(std::uint64_t limit, std::string& out);
    // One read request of at most `count` bytes: what it returns, empty when it fails.
    std::string read_once(std::uint64_t count);

private:
    int fd_ = -1;
    int error_ = 0;
    bool not_regular_ = false;
    std::uint64_t size_ = 0;
};

}  // namespace korvane
