/*
 * Opens a file below a folder descriptor and refuses symbolic links whichever route is taken.
 * open_below checks the parts, then hands the whole joined path to openat2. Only ENOSYS leads on
 * to the walk, so an ordinary failure such as ENOENT is returned at once. The caller keeps
 * ownership of folder_fd and must close the descriptor it gets back.
 */
#include "lib/open_below.h"

#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace korvane {
namespace {

// -1 with errno ENOSYS where the kernel (or a filter in front of it) has no openat2.
int open_with_openat2(int folder_fd, const std::vector<std::string>& parts, int flags) {
    std::string joined;
    for (const std::string& part : parts) joined += (joined.empty() ? "" : "/") + part;
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    for (;;) {
        const long fd = syscall(SYS_openat2, folder_fd, joined.c_str(), &how, sizeof how);
        if (fd >= 0) return static_cast<int>(fd);
        if (errno == EINTR || errno == EAGAIN) continue;
        // A seccomp filter that does not know the call answers EPERM.
        if (errno == EPERM) errno = ENOSYS;
        return -1;
    }
}

int open_by_walk(int folder_fd, const std::vector<std::string>& parts, int flags) {
    int dir_fd = folder_fd;
    int owned = -1;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const int next = openat(dir_fd, parts[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // Saved before close, which may overwrite errno. Only descriptors opened by this loop are
        // closed, not folder_fd: for a/b/c.md, a is closed once b is open.
        const int saved = errno;
        if (owned >= 0) close(owned);
        if (next < 0) {
            errno = saved;
            return -1;
        }
        owned = dir_fd = next;
    }
    const int fd = openat(dir_fd, parts.back().c_str(), flags);
    const int saved = errno;
    if (owned >= 0) close(owned);
    errno = saved;
    return fd;
}

}  // namespace

int open_below(int folder_fd, const std::vector<std::string>& parts, int flags, BelowResolver resolver) {
    if (parts.empty()) {
        errno = ENOENT;
        return -1;
    }
    for (const std::string& part : parts) {
        // A part holding a slash would be several components to openat, and O_NOFOLLOW checks just
        // the last of them.
        if (part.empty() || part == "." || part == ".." || part.find('/') != std::string::npos) {
            errno = EINVAL;
            return -1;
        }
    }
    flags |= O_CLOEXEC | O_NOFOLLOW;
    if (resolver == BelowResolver::best) {
        const int fd = open_with_openat2(folder_fd, parts, flags);
        if (fd >= 0 || errno != ENOSYS) return fd;
    }
    return open_by_walk(folder_fd, parts, flags);
}

}  // namespace korvane
