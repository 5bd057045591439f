#include "platform/process.h"

#include "platform/dos_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

struct ChildHooks {
    int id;
    std::function<void()> suspend;
    std::function<void()> resume;
};

std::vector<ChildHooks>& child_hooks() {
    static std::vector<ChildHooks> hooks;
    return hooks;
}

void run_suspend_hooks() {
    for (auto& h : child_hooks())
        if (h.suspend) h.suspend();
    dos_settle_open_files();
}

void run_resume_hooks() {
    auto& hooks = child_hooks();
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it)
        if (it->resume) it->resume();
}

bool is_executable_file(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool has_program_extension(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    return ::strcasecmp(ext.c_str(), ".exe") == 0 || ::strcasecmp(ext.c_str(), ".com") == 0;
}

// The entries of `dir` named `name`: exactly, then without regard to case
// (the lowest such name in byte order, so the choice is stable).
std::string find_in_directory(const std::string& dir, const std::string& name) {
    std::string exact = dir.empty() ? name : dir + "/" + name;
    if (is_executable_file(exact)) return exact;
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return "";
    std::string best;
    while (dirent* e = ::readdir(d)) {
        if (::strcasecmp(e->d_name, name.c_str()) != 0) continue;
        std::string path = dir.empty() ? std::string(e->d_name) : dir + "/" + e->d_name;
        if (!is_executable_file(path)) continue;
        if (best.empty() || path < best) best = path;
    }
    ::closedir(d);
    return best;
}

// The program in one place: the name, then the name without ".exe"/".com".
std::string find_program_at(const std::string& dir, const std::string& name) {
    std::string found = find_in_directory(dir, name);
    if (found.empty() && has_program_extension(name))
        found = find_in_directory(dir, name.substr(0, name.size() - 4));
    return found;
}

std::string trim_blanks(const std::string& s) {
    size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

std::vector<char*> c_argv(const std::string& program, const std::vector<std::string>& argv,
                          std::vector<std::string>& storage) {
    storage = argv;
    if (storage.empty()) storage.push_back(program);
    std::vector<char*> out;
    for (auto& a : storage) out.push_back(a.data());
    out.push_back(nullptr);
    return out;
}

int wait_for(pid_t pid) {
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    if (r < 0) return DOS_SPAWN_FAILED;
    if (WIFEXITED(status)) {
        // The child reports a failed exec through this code.
        return WEXITSTATUS(status);
    }
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return DOS_SPAWN_FAILED;
}

int spawn(const std::string& program, const std::vector<std::string>& argv, const std::string& output_file) {
    std::string path = dos_find_program(program);
    if (path.empty()) return DOS_SPAWN_FAILED;
    int out_fd = -1;
    if (!output_file.empty()) {
        std::string out_path = dos_resolve_path(output_file);
        out_fd = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (out_fd < 0) return DOS_SPAWN_FAILED;
    }
    std::vector<std::string> storage;
    std::vector<char*> args = c_argv(program, argv, storage);
    // A pipe closed at the exec tells the parent whether the exec succeeded.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        if (out_fd >= 0) ::close(out_fd);
        return DOS_SPAWN_FAILED;
    }
    run_suspend_hooks();
    pid_t pid = ::fork();
    if (pid == 0) {
        int keep = report[1];
        if (out_fd >= 0) ::dup2(out_fd, STDOUT_FILENO);
        // close_range would take the report pipe too: move it to 3 first.
        if (keep != 3) {
            ::dup3(keep, 3, O_CLOEXEC);
            keep = 3;
        }
        if (::close_range(4, ~0U, 0) != 0)
            for (int fd = 4; fd < 1024; ++fd) ::close(fd);  // a kernel without close_range
        ::signal(SIGPIPE, SIG_DFL);
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGQUIT, SIG_DFL);
        ::execv(path.c_str(), args.data());
        int err = errno;
        ssize_t w = ::write(keep, &err, sizeof err);
        (void)w;
        ::_exit(127);
    }
    ::close(report[1]);
    if (out_fd >= 0) ::close(out_fd);
    int result = DOS_SPAWN_FAILED;
    if (pid > 0) {
        int err = 0;
        ssize_t n;
        do {
            n = ::read(report[0], &err, sizeof err);
        } while (n < 0 && errno == EINTR);
        int code = wait_for(pid);
        result = n > 0 ? DOS_SPAWN_FAILED : code;
    }
    ::close(report[0]);
    run_resume_hooks();
    return result;
}

}  // namespace

std::string dos_find_program(const std::string& name) {
    std::string n = trim_blanks(name);
    if (n.empty()) return "";
    if (n.size() >= 2 && n[1] == ':') {
        if (n[0] != 'C' && n[0] != 'c') return "";
        n.erase(0, 2);
    }
    std::replace(n.begin(), n.end(), '\\', '/');
    size_t slash = n.rfind('/');
    if (slash != std::string::npos) {
        std::string dir = dos_resolve_path(n.substr(0, slash + 1));
        if (dir.empty()) dir = "/";
        std::string base = n.substr(slash + 1);
        if (base.empty()) return "";
        while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
        return find_program_at(dir, base);
    }
    const char* path_env = std::getenv("PATH");
    std::string path = path_env ? path_env : "/usr/local/bin:/usr/bin:/bin";
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t colon = path.find(':', pos);
        if (colon == std::string::npos) colon = path.size();
        std::string dir = path.substr(pos, colon - pos);
        pos = colon + 1;
        // An empty entry is the current directory, as the shells read it.
        if (dir.empty()) dir = ".";
        std::string found = find_program_at(dir, n);
        if (!found.empty()) return found;
        if (colon == path.size()) break;
    }
    return "";
}

int dos_spawn_wait(const std::string& program, const std::vector<std::string>& argv) {
    return spawn(program, argv, "");
}

int dos_spawn_wait_redirected(const std::string& program, const std::vector<std::string>& argv,
                              const std::string& output_file) {
    return spawn(program, argv, output_file);
}

int dos_exec_replace(const std::string& program, const std::vector<std::string>& argv) {
    std::string path = dos_find_program(program);
    if (path.empty()) return DOS_SPAWN_FAILED;
    std::vector<std::string> storage;
    std::vector<char*> args = c_argv(program, argv, storage);
    run_suspend_hooks();
    // Every descriptor but the standard three closes at the exec: the DOS
    // program closed all its streams before it handed over.
    for (int fd = 3; fd < 1024; ++fd) {
        int flags = ::fcntl(fd, F_GETFD);
        if (flags >= 0) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
    ::execv(path.c_str(), args.data());
    run_resume_hooks();
    return DOS_SPAWN_FAILED;
}

int dos_run_user_shell() {
    const char* shell = std::getenv("SHELL");
    std::string program = (shell && *shell) ? shell : "/bin/sh";
    return dos_spawn_wait(program, {program});
}

int dos_add_child_hooks(std::function<void()> suspend, std::function<void()> resume) {
    static int next_id = 1;
    int id = next_id++;
    child_hooks().push_back({id, std::move(suspend), std::move(resume)});
    return id;
}

void dos_remove_child_hooks(int id) {
    auto& hooks = child_hooks();
    for (auto it = hooks.begin(); it != hooks.end(); ++it) {
        if (it->id == id) {
            hooks.erase(it);
            return;
        }
    }
}
