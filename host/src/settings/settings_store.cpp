#include "settings/settings_store.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lib/json_input.h"
#include "lib/json_text.h"
#include "lib/regular_file.h"
#include "lib/utf8.h"
#include "settings/kept_file.h"

namespace korvane {
namespace fs = std::filesystem;
namespace {

// A settings file larger than this is not one the program wrote; it counts as unusable.
constexpr std::uint64_t kMaxSettingsBytes = 64 * 1024 * 1024;

enum class ReadOutcome {
    read,         // `text` holds the file's bytes
    missing,      // no file of that name (a dangling link counts as missing)
    not_regular,  // a folder, a FIFO, a link to a device: never read, never written
    unreadable,   // a file that exists but cannot be opened or read, or is too large
};

// Reads the settings file; a link to a regular file is followed.
ReadOutcome read_text(const fs::path& path, std::string& text) {
    RegularFile file(AT_FDCWD, path.c_str(), RegularFile::FinalLink::follow);
    if (file.not_regular()) return ReadOutcome::not_regular;
    if (!file.is_open()) return file.error() == ENOENT ? ReadOutcome::missing : ReadOutcome::unreadable;
    if (file.read_up_to(kMaxSettingsBytes + 1, text) != 0 || text.size() > kMaxSettingsBytes)
        return ReadOutcome::unreadable;
    return ReadOutcome::read;
}

// The settings object the text holds, or none. A string escape of a lone surrogate (which
// other programs write) reads as U+FFFD instead of costing every other key.
std::optional<nlohmann::json> settings_from_text(const std::string& text) {
    if (!is_valid_utf8(text)) return std::nullopt;
    JsonInput parsed = parse_json_input(text);
    if (parsed.status == JsonInput::Status::invalid) {
        if (auto repaired = replace_lone_surrogate_escapes(text)) parsed = parse_json_input(*repaired);
    }
    if (parsed.status != JsonInput::Status::ok || !parsed.value.is_object()) return std::nullopt;
    return std::move(parsed.value);
}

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

// Replaces `path` with `text` as a whole: a temporary file beside the target, then a rename,
// so a crash never leaves a cut file. When the folder does not let the temporary file be made
// but the file itself is writable, the file is rewritten in place instead. An existing file
// that is not writable stays as it is; a file without any write bit counts as read-only even
// for root. Anything that is not a regular file is never written.
void write_settings_file(const fs::path& path, const std::string& text) {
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

}  // namespace

std::string format_settings(const nlohmann::json& settings) {
    return indented_json(settings, 2);
}

std::string unreadable_settings_notice(const fs::path& original, const std::optional<fs::path>& kept) {
    if (kept) return "設定ファイルを読み込めませんでした。元のファイルは " + path_to_utf8(*kept) + " に残してあります。";
    return "設定ファイル " + path_to_utf8(original) + " を読み込めませんでした。このファイルには保存しません。";
}

void load_settings(AppState& state, const fs::path& data_dir) {
    std::error_code ec;
    fs::create_directories(data_dir, ec);
    state.settings_path = data_dir / "settings.json";
    state.settings = nlohmann::json::object();
    state.settings_file_held = false;
    state.settings_notice.clear();
    remove_stale_temporary_files(data_dir, state.settings_path.filename().string());

    std::string text;
    const ReadOutcome outcome = read_text(state.settings_path, text);
    if (outcome == ReadOutcome::missing || outcome == ReadOutcome::not_regular) return;
    if (outcome == ReadOutcome::read) {
        if (auto settings = settings_from_text(text)) {
            state.settings = std::move(*settings);
            return;
        }
    }
    // The user's file is never lost to the defaults: it goes aside before anything is saved.
    const std::optional<fs::path> kept = keep_aside(state.settings_path, std::time(nullptr));
    state.settings_file_held = !kept;
    state.settings_notice = unreadable_settings_notice(state.settings_path, kept);
}

nlohmann::json db_get_settings(AppState& state) {
    std::lock_guard lock(state.settings_mutex);
    return state.settings;
}

nlohmann::json db_save_settings(AppState& state, const nlohmann::json& patch) {
    std::lock_guard lock(state.settings_mutex);
    if (patch.is_object()) {
        for (const auto& [name, value] : patch.items()) state.settings[name] = value;
    }
    if (!state.settings_file_held) write_settings_file(state.settings_path, format_settings(state.settings));
    return state.settings;
}

}  // namespace korvane
