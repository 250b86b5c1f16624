#include "test_support.h"

#include <cstdlib>
#include <iterator>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvane::test {

std::ostream& operator<<(std::ostream& out, const Answer& answer) {
    const char* kinds[] = {"none", "value", "error"};
    return out << kinds[static_cast<int>(answer.kind)] << " " << answer.text;
}

std::string call_message(std::string_view cmd, const nlohmann::json& args) {
    return nlohmann::json(nlohmann::json{{"cmd", cmd}, {"args", args}}.dump()).dump();
}

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "korvane-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    // Readable by everybody, so that run_unprivileged's child can enter it.
    fs::permissions(path_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
}

TempDir::~TempDir() {
    std::error_code ec;
    // Give back permissions a test took away, so that everything can be removed.
    for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

void write_file(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

void write_sized_file(const fs::path& path, std::uint64_t size) {
    write_file(path, std::string(static_cast<std::size_t>(std::min<std::uint64_t>(size, 4096)), 'a'));
    if (size > 4096) fs::resize_file(path, size);  // the rest reads as NUL bytes, valid UTF-8
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::optional<std::string> run_in_child(const std::function<bool()>& prepare,
                                        const std::function<std::string()>& work) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
    const pid_t child = fork();
    if (child == 0) {
        close(pipe_fds[0]);
        if (!prepare()) _exit(2);
        const std::string text = work();
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t n = write(pipe_fds[1], text.data() + done, text.size() - done);
            if (n <= 0) _exit(4);
            done += static_cast<std::size_t>(n);
        }
        _exit(0);
    }
    close(pipe_fds[1]);
    std::string text;
    char buffer[65536];
    for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    close(pipe_fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2) return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("the child failed");
    return text;
}

std::string run_unprivileged(const std::function<std::string()>& work) {
    if (geteuid() != 0) return work();
    auto text = run_in_child([] { return setgid(65534) == 0 && setuid(65534) == 0; }, work);
    if (!text) throw std::runtime_error("unprivileged child failed");
    return *text;
}

}  // namespace korvane::test
