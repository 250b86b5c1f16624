#include "settings/json_file.h"

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lib/json_input.h"
#include "lib/regular_file.h"
#include "lib/utf8.h"

namespace korvane {
namespace fs = std::filesystem;

ReadOutcome read_json_file_text(const fs::path& path, std::uint64_t max_bytes, std::string& text) {
    RegularFile file(AT_FDCWD, path.c_str(), RegularFile::FinalLink::follow);
    if (file.not_regular()) return ReadOutcome::not_regular;
    if (!file.is_open()) return file.error() == ENOENT ? ReadOutcome::missing : ReadOutcome::unreadable;
    if (file.read_up_to(max_bytes + 1, text) != 0 || text.size() > max_bytes) return ReadOutcome::unreadable;
    return ReadOutcome::read;
}

std::optional<nlohmann::json> json_object_from_text(const std::string& text) {
    if (!is_valid_utf8(text)) return std::nullopt;
    JsonInput parsed = parse_json_input(text);
    if (parsed.status == JsonInput::Status::invalid) {
        if (auto repaired = replace_lone_surrogate_escapes(text)) parsed = parse_json_input(*repaired);
    }
    if (parsed.status != JsonInput::Status::ok || !parsed.value.is_object()) return std::nullopt;
    return std::move(parsed.value);
}

namespace {

// The file a write to `path` lands in: symbolic links followed, also a dangling one (then the
// file does not exist yet and will be created where the link points).
fs::path write_target(const fs::path& path) {
    fs::path target = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(target, ec)) return target;
        const fs::path link = fs::read_symlink(target, ec);
        if (ec) return target;
        target = link.is_absolute() ? link : target.parent_path() / link;
    }
    return target;
}

bool write_all(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Rewrites the existing regular file `target` in place, for when no temporary file can be made
// beside it. The open neither follows a link nor waits, and the file is cut only once it is
// known to be a regular file.
void write_in_place(const fs::path& target, const std::string& text) {
    const int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) return;
    struct stat opened;
    if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ftruncate(fd, 0) == 0) (void)write_all(fd, text);
    close(fd);
}

}  // namespace

void write_file_atomically(const fs::path& path, const std::string& text) {
    const fs::path target = write_target(path);
    struct stat existing;
    const bool exists = stat(target.c_str(), &existing) == 0;
    if (exists) {
        if (!S_ISREG(existing.st_mode)) return;
        if ((existing.st_mode & 0222) == 0 || access(target.c_str(), W_OK) != 0) return;
    }

    static std::atomic<unsigned> counter{0};
    const fs::path temp = target.parent_path() /
        ("." + target.filename().string() + "." + std::to_string(getpid()) + "." +
         std::to_string(counter++) + ".tmp");
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        // A folder without write permission: the file can still be rewritten in place. A folder
        // that is gone, a full disk and the like drop the save.
        if (exists && (errno == EACCES || errno == EPERM)) write_in_place(target, text);
        return;
    }
    bool ok = write_all(fd, text);
    if (ok && exists) {
        // Keep the replaced file's permissions and, where allowed, its owner.
        ok = fchmod(fd, existing.st_mode & 07777) == 0;
        if (ok && (existing.st_uid != geteuid() || existing.st_gid != getegid())) {
            (void)!fchown(fd, existing.st_uid, existing.st_gid);
        }
    }
    ok = close(fd) == 0 && ok;
    if (!ok || rename(temp.c_str(), target.c_str()) != 0) unlink(temp.c_str());
}

}  // namespace korvane
