#include "lib/regular_file.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane {

RegularFile::RegularFile(int dir_fd, const char* name, FinalLink link) {
    // O_NONBLOCK: opening a FIFO returns at once instead of waiting for a writer; it changes
    // nothing for reads of a regular file.
    int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    if (link == FinalLink::refuse) flags |= O_NOFOLLOW;
    const int fd = openat(dir_fd, name, flags);
    if (fd < 0) {
        // With O_NOFOLLOW, ELOOP is the answer for a name that is a symbolic link.
        if (link == FinalLink::refuse && errno == ELOOP)
            not_regular_ = true;
        else
            error_ = errno;
        return;
    }
    struct stat status;
    if (fstat(fd, &status) != 0) {
        error_ = errno;
        close(fd);
        return;
    }
    if (!S_ISREG(status.st_mode)) {
        not_regular_ = true;
        close(fd);
        return;
    }
    fd_ = fd;
    size_ = static_cast<std::uint64_t>(status.st_size);
}

RegularFile::~RegularFile() {
    if (fd_ >= 0) close(fd_);
}

int RegularFile::read_up_to(std::uint64_t limit, std::string& out) {
    // Room for the size the status gave and one byte more, so that the end of a file that has
    // not changed shows in the next read without a second buffer.
    std::uint64_t room = std::min(limit, size_ + 1);
    out.resize(static_cast<std::size_t>(room));
    std::size_t used = 0;
    for (;;) {
        if (used == out.size()) {
            if (used >= limit) break;
            room = std::min<std::uint64_t>(limit, std::max<std::uint64_t>(4096, used * 2));
            out.resize(static_cast<std::size_t>(room));
        }
        const ssize_t got = read(fd_, out.data() + used, out.size() - used);
        if (got < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            out.clear();
            return err;
        }
        if (got == 0) break;
        used += static_cast<std::size_t>(got);
    }
    out.resize(used);
    return 0;
}

std::string RegularFile::read_once(std::uint64_t count) {
    std::string bytes(static_cast<std::size_t>(count), '\0');
    ssize_t got;
    do {
        got = read(fd_, bytes.data(), bytes.size());
    } while (got < 0 && errno == EINTR);
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return bytes;
}

}  // namespace korvane
