#include "platform/same_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <system_error>

#include "platform/dos_file.h"

namespace {

std::string normalised(const std::string& name) {
    std::string out;
    for (char c : name) out += c == '\\' ? '/' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    while (out.rfind("./", 0) == 0) out.erase(0, 2);
    return out;
}

// What one look at a path finds: whether something is there (links
// followed), whether the name itself is a link, and whether it is missing.
struct Look {
    bool exists = false;
    bool link = false;
    bool missing = false;
    struct stat st {};
};

// `seen`: what lstat said of the path already, when `was_seen`.
Look look(const std::string& path, const struct stat& seen, bool was_seen) {
    Look l;
    if (was_seen) {
        l.st = seen;
    } else if (::lstat(path.c_str(), &l.st) != 0) {
        l.missing = errno == ENOENT;
        return l;
    }
    l.link = S_ISLNK(l.st.st_mode);
    l.exists = !l.link || ::stat(path.c_str(), &l.st) == 0;
    return l;
}

// Where a file of that path is, or would be made.
std::string place(const std::filesystem::path& p, const Look& l, std::string& cwd) {
    namespace fs = std::filesystem;
    // A plain name in the current directory that is not a link lies where the
    // current directory is (the system gives it without links) under that
    // name: no look at every component of the path.
    const std::string name = p.string();
    if (!name.empty() && name.find('/') == std::string::npos && name != "." && name != "..") {
        const bool plain = l.link ? false : (l.exists || l.missing);
        if (plain && cwd.empty()) {
            char buffer[PATH_MAX];
            if (::getcwd(buffer, sizeof buffer)) cwd = buffer;
        }
        if (plain && !cwd.empty()) return normalised(cwd == "/" ? "/" + name : cwd + "/" + name);
    }
    std::error_code e;
    fs::path where = fs::absolute(p, e);
    if (!e) where = fs::weakly_canonical(where, e);
    if (e) where = p.lexically_normal();
    return normalised(where.string());
}

}  // namespace

bool dos_same_file(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    if (normalised(a) == normalised(b)) return true;
    struct stat sa, sb;
    bool seen_a = false, seen_b = false;
    const std::string pa = dos_resolve_path(a, &sa, &seen_a), pb = dos_resolve_path(b, &sb, &seen_b);
    // One look at each (the one the name's resolution made, when it made
    // one): the same file when both are there and are one file; else the
    // same when both are, or would be made, at one place.
    const Look la = look(pa, sa, seen_a), lb = look(pb, sb, seen_b);
    if (la.exists && lb.exists && la.st.st_dev == lb.st.st_dev && la.st.st_ino == lb.st.st_ino) return true;
    std::string cwd;
    return place(pa, la, cwd) == place(pb, lb, cwd);
}
