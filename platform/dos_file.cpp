#include "platform/dos_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio_ext.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unordered_set>
#include <memory>
#include <vector>

namespace {

bool path_exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// DOS ignores trailing blanks and a trailing "." of a name ("FOO." is FOO);
// "." and ".." themselves are directory names, not dotted names.
std::string dos_component(std::string c) {
    if (c == "." || c == "..") return c;
    while (!c.empty() && (c.back() == ' ' || c.back() == '.')) c.pop_back();
    return c;
}

// The entry of `dir` whose name equals `name` without regard to case; of
// several, the lowest in byte order, so the choice never depends on the
// directory's order.
bool find_nocase(const std::string& dir, const std::string& name, std::string& found) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return false;
    bool any = false;
    while (dirent* e = ::readdir(d)) {
        // A Linux name ending in "." or blanks is the name DOS sees without them.
        if (::strcasecmp(e->d_name, name.c_str()) != 0 &&
            ::strcasecmp(dos_component(e->d_name).c_str(), name.c_str()) != 0)
            continue;
        if (!any || std::strcmp(e->d_name, found.c_str()) < 0) found = e->d_name;
        any = true;
    }
    ::closedir(d);
    return any;
}

// A text-mode stream over a file descriptor. Positions seen by stdio are
// positions in the translated text (a CR LF counts as one character), so a
// rewind or an fseek to a position taken by ftell lands where it should.
constexpr size_t kReadAhead = 32768;

// Files opened "w" that still hold old bytes past what was written: where to
// cut each, kept where a signal handler can reach it without a lock or an
// allocation, so that a program ended by a signal leaves its files as
// O_TRUNC would have.
struct PendingCut {
    volatile int fd = -1;
    volatile off_t end = 0;
};
constexpr int kPendingCuts = 32;
PendingCut g_pending_cuts[kPendingCuts];

void cut_pending_files() {
    for (PendingCut& c : g_pending_cuts)
        if (c.fd >= 0) (void)::ftruncate(c.fd, c.end);
}

void cut_and_reraise(int sig) {
    cut_pending_files();
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

// The signals that end a program (a user's or a parent's stop, a closed
// pipe, an abort, a crash), caught where nothing else catches them: a
// handler found in place is put back.
void catch_ending_signals() {
    struct sigaction act {};
    act.sa_handler = cut_and_reraise;
    sigemptyset(&act.sa_mask);
    for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGABRT, SIGSEGV}) {
        struct sigaction before {};
        if (::sigaction(sig, &act, &before) != 0) continue;
        if (before.sa_handler != SIG_DFL || (before.sa_flags & SA_SIGINFO)) ::sigaction(sig, &before, nullptr);
    }
}

int take_pending_cut(int fd) {
    for (int i = 0; i < kPendingCuts; ++i) {
        if (g_pending_cuts[i].fd < 0) {
            g_pending_cuts[i].end = 0;
            g_pending_cuts[i].fd = fd;
            return i;
        }
    }
    return -1;
}

struct TextStream {
    int fd = -1;
    std::unique_ptr<char[]> raw_buffer;  // read-ahead of raw bytes, taken at the first read
    size_t raw_size = 0;     // bytes held in raw_buffer
    size_t raw_next = 0;     // next unconsumed byte in raw
    off_t raw_pos = 0;       // file offset of raw[raw_next]
    off_t logical = 0;       // translated position
    bool ended = false;      // a Ctrl-Z or the end of the file was met
    bool readahead = false;  // the descriptor's offset is ahead of raw_pos
    bool append = false;     // opened "a": every write goes to the end of the file
    // A file opened "w" keeps its old bytes until they are written over: the
    // old ones past the furthest byte written (written_end) up to old_end
    // read as nothing, and are cut off when the stream is closed or settled.
    off_t written_end = 0;
    off_t old_end = 0;
    int cut = -1;  // its entry among the pending cuts

    void drop_old_bytes() {
        old_end = 0;
        if (cut >= 0) g_pending_cuts[cut].fd = -1;
        cut = -1;
    }
    // Where in raw_buffer the text stops (the first Ctrl-Z from raw_next on,
    // else raw_size); kNoStop: not looked for since the buffer was filled.
    static constexpr size_t kNoStop = static_cast<size_t>(-1);
    size_t stop_at = kNoStop;

    bool holds_old_bytes() const { return old_end > written_end; }

    int peek() {
        if (raw_next >= raw_size) {
            // Out of a read-ahead the descriptor stands at raw_pos.
            size_t want = kReadAhead;
            if (holds_old_bytes()) {
                if (raw_pos >= written_end) return -1;
                want = static_cast<size_t>(std::min<off_t>(static_cast<off_t>(want), written_end - raw_pos));
            }
            if (!raw_buffer) raw_buffer.reset(new char[kReadAhead]);
            ssize_t n;
            do {
                n = ::read(fd, raw_buffer.get(), want);
            } while (n < 0 && errno == EINTR);
            if (n <= 0) {
                raw_size = 0;
                raw_next = 0;
                return n < 0 ? -2 : -1;
            }
            raw_size = static_cast<size_t>(n);
            raw_next = 0;
            stop_at = kNoStop;
            readahead = true;
        }
        return static_cast<unsigned char>(raw_buffer[raw_next]);
    }
    void consume() {
        ++raw_next;
        ++raw_pos;
    }
    // Puts the descriptor's offset back where the translated stream stands,
    // before a write or a fresh scan.
    void sync() {
        if (readahead) ::lseek(fd, raw_pos, SEEK_SET);
        raw_size = 0;
        raw_next = 0;
        stop_at = kNoStop;
        readahead = false;
    }

    // Delivers translated text: runs without CR or Ctrl-Z are copied whole,
    // a CR before an LF is dropped, a Ctrl-Z ends the text.
    ssize_t read_text(char* buf, size_t size) {
        size_t out = 0;
        while (out < size && !ended) {
            int c = peek();
            if (c == -2) return out ? static_cast<ssize_t>(out) : -1;
            if (c < 0) {
                ended = true;
                break;
            }
            const char* run = raw_buffer.get() + raw_next;
            size_t avail = std::min(raw_size - raw_next, size - out);
            if (stop_at == kNoStop) {
                // The first Ctrl-Z at or after this point, looked for once a buffer.
                const void* z = std::memchr(run, 0x1A, raw_size - raw_next);
                stop_at = z ? static_cast<size_t>(static_cast<const char*>(z) - raw_buffer.get()) : raw_size;
            }
            size_t n = std::min(avail, stop_at - raw_next);
            if (const void* cr = std::memchr(run, '\r', n)) n = static_cast<size_t>(static_cast<const char*>(cr) - run);
            if (n) {
                std::memcpy(buf + out, run, n);
                out += n;
                raw_next += n;
                raw_pos += static_cast<off_t>(n);
                logical += static_cast<off_t>(n);
                continue;
            }
            if (c == 0x1A) {
                ended = true;
                break;
            }
            consume();  // a CR
            if (peek() == '\n') continue;  // the LF is delivered next
            buf[out++] = '\r';
            ++logical;
        }
        if (ended) release_read_ahead();
        return static_cast<ssize_t>(out);
    }

    // At the end of the text the read-ahead is given back: most streams are
    // read whole at once, and the memory is then free for what comes next. A
    // later read (after a seek) takes a new one; the descriptor's offset is
    // still put back by sync().
    void release_read_ahead() {
        raw_buffer.reset();
        raw_size = 0;
        raw_next = 0;
        stop_at = kNoStop;
    }

    ssize_t write_text(const char* buf, size_t size) {
        sync();
        std::string out;
        out.reserve(size + size / 8 + 1);
        for (size_t i = 0; i < size;) {
            const void* lf = std::memchr(buf + i, '\n', size - i);
            size_t end = lf ? static_cast<size_t>(static_cast<const char*>(lf) - buf) : size;
            out.append(buf + i, end - i);
            if (!lf) break;
            out += "\r\n";
            i = end + 1;
        }
        size_t done = 0;
        bool failed = false;
        while (done < out.size()) {
            ssize_t n = ::write(fd, out.data() + done, out.size() - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                failed = true;
                break;
            }
            done += static_cast<size_t>(n);
        }
        // Out of a read-ahead the descriptor stands where raw_pos says, so
        // the bytes written move it on by as many; an appended write lands
        // at the end, wherever that is by then.
        if (append) {
            const int saved = errno;
            raw_pos = ::lseek(fd, 0, SEEK_CUR);
            errno = saved;
        } else {
            raw_pos += static_cast<off_t>(done);
            written_end = std::max(written_end, raw_pos);
            if (cut >= 0) g_pending_cuts[cut].end = written_end;
        }
        if (failed) return -1;
        logical += static_cast<off_t>(size);
        ended = false;
        return static_cast<ssize_t>(size);
    }

    // Moves to a translated position by scanning from the start: text
    // positions have no fixed relation to file offsets.
    int seek_text(off_t target) {
        if (target == logical && !ended) return 0;  // a position query keeps the read-ahead
        sync();
        ::lseek(fd, 0, SEEK_SET);
        raw_pos = 0;
        logical = 0;
        ended = false;
        char scratch[4096];
        while (logical < target) {
            size_t want = static_cast<size_t>(std::min<off_t>(target - logical, sizeof scratch));
            ssize_t n = read_text(scratch, want);
            if (n <= 0) break;
        }
        bool reached = logical == target;
        ended = false;
        sync();
        if (!reached) {
            errno = EINVAL;
            return -1;
        }
        return 0;
    }

    off_t text_length() {
        off_t keep = logical;
        sync();
        ::lseek(fd, 0, SEEK_SET);
        raw_pos = 0;
        logical = 0;
        ended = false;
        char scratch[4096];
        while (read_text(scratch, sizeof scratch) > 0) {
        }
        off_t length = logical;
        ended = false;
        seek_text(keep);
        return length;
    }
};

// Streams still open. DOS closes a program's files at its end, and programs
// ported from it leave some open; listing them keeps their state reachable
// (and not a leak) until the C library flushes them at exit.
std::unordered_set<TextStream*>& open_streams() {
    static auto* streams = new std::unordered_set<TextStream*>;
    return *streams;
}

ssize_t cookie_read(void* c, char* buf, size_t size) { return static_cast<TextStream*>(c)->read_text(buf, size); }

ssize_t cookie_write(void* c, const char* buf, size_t size) {
    return static_cast<TextStream*>(c)->write_text(buf, size);
}

int cookie_seek(void* c, off64_t* offset, int whence) {
    auto* s = static_cast<TextStream*>(c);
    off_t target;
    switch (whence) {
    case SEEK_SET: target = *offset; break;
    case SEEK_CUR: target = s->logical + *offset; break;
    case SEEK_END: target = s->text_length() + *offset; break;
    default: errno = EINVAL; return -1;
    }
    if (target < 0) {
        errno = EINVAL;
        return -1;
    }
    if (s->seek_text(target) != 0) return -1;
    *offset = s->logical;
    return 0;
}

int cookie_close(void* c) {
    auto* s = static_cast<TextStream*>(c);
    int rc = 0;
    if (s->holds_old_bytes() && ::ftruncate(s->fd, s->written_end) != 0) rc = -1;
    s->drop_old_bytes();
    if (::close(s->fd) != 0) rc = -1;
    open_streams().erase(s);
    delete s;
    return rc;
}

// Cuts off the old bytes no stream has written over yet, once what the
// streams hold is written out.
void settle_streams() {
    std::fflush(nullptr);
    for (TextStream* s : open_streams()) {
        if (s->holds_old_bytes()) (void)::ftruncate(s->fd, s->written_end);
        s->drop_old_bytes();
    }
}

// Set once the exit has settled the streams.
bool g_exit_settled = false;

// Guards what a file opened "w" still holds of its old contents, from the
// first such file on: at the program's exit the streams left open are
// settled before the C library writes them out and lets them go without a
// close (a stream opened after that, by a later exit handler, is cut at
// once, as O_TRUNC would), and a signal that ends the program cuts them.
void guard_old_bytes() {
    static const bool registered = [] {
        std::atexit([] {
            g_exit_settled = true;
            settle_streams();
        });
        catch_ending_signals();
        return true;
    }();
    (void)registered;
}

struct ModeParts {
    bool read = false, write = false, append = false, truncate = false, create = false;
    bool binary = false, valid = true;
};

ModeParts parse_mode(const char* mode) {
    ModeParts m;
    if (!mode || !*mode) {
        m.valid = false;
        return m;
    }
    switch (mode[0]) {
    case 'r': m.read = true; break;
    case 'w': m.write = m.truncate = m.create = true; break;
    case 'a': m.write = m.append = m.create = true; break;
    default: m.valid = false; return m;
    }
    for (const char* p = mode + 1; *p; ++p) {
        if (*p == '+') m.read = m.write = true;
        else if (*p == 'b') m.binary = true;
        else if (*p == 't') m.binary = false;
    }
    return m;
}

}  // namespace

namespace {

// Joins the components of a DOS name into a Linux path; with `resolve`, each
// component that does not exist as written is looked up without regard to
// case, until one matches nothing.
std::string join_components(const std::string& name, bool resolve) {
    std::string result;
    size_t pos = 0;
    if (!name.empty() && name[0] == '/') {
        result.assign(1, '/');
        pos = 1;
    }
    bool resolving = resolve;  // once a component is missing, the rest is kept as written
    bool first = true;
    while (pos <= name.size()) {
        size_t slash = name.find('/', pos);
        if (slash == std::string::npos) slash = name.size();
        std::string part = dos_component(name.substr(pos, slash - pos));
        pos = slash + 1;
        if (part.empty()) {
            if (slash == name.size()) break;
            continue;  // doubled separators
        }
        std::string dir = result;
        std::string candidate = (first || result == "/") ? result + part : result + "/" + part;
        if (resolving && !path_exists(candidate)) {
            std::string found;
            if (part != "." && part != ".." && find_nocase(dir.empty() ? "." : dir, part, found)) {
                candidate = (first || result == "/") ? result + found : result + "/" + found;
            } else {
                resolving = false;
            }
        }
        result = candidate;
        first = false;
        if (slash == name.size()) break;
    }
    return result;
}

}  // namespace

std::string dos_resolve_path(const std::string& dos_name) { return dos_resolve_path(dos_name, nullptr, nullptr); }

namespace {

// The Linux form of a DOS name as written, without looking at any directory.
// The one drive is C: ("C:\x" is "/x", "C:x" is "x"); other drives are kept
// as written, so they name nothing.
std::string linux_name(const std::string& dos_name) {
    std::string name = dos_name;
    if (name.size() >= 2 && name[1] == ':' && (name[0] == 'C' || name[0] == 'c')) name.erase(0, 2);
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

}  // namespace

std::string dos_resolve_path(const std::string& dos_name, struct stat* seen, bool* was_seen) {
    if (was_seen) *was_seen = false;
    const std::string name = linux_name(dos_name);
    // A name that exists as written resolves to itself: one look instead of
    // one a component.
    std::string written = join_components(name, false);
    struct stat st;
    if (!written.empty() && ::lstat(written.c_str(), &st) == 0) {
        if (seen) *seen = st;
        if (was_seen) *was_seen = true;
        return written;
    }
    return join_components(name, true);
}

std::FILE* dos_fopen(const std::string& dos_name, const char* mode) {
    ModeParts m = parse_mode(mode);
    if (!m.valid || dos_name.empty()) return nullptr;
    // A file that is there as written is opened at once; only a name that
    // opens nothing so is looked for without regard to case (and a new file
    // made where such a search puts it).
    const std::string written = join_components(linux_name(dos_name), false);
    if (m.binary) {
        std::string plain;
        plain += mode[0];
        if (m.read && m.write) plain += '+';
        plain += 'b';
        std::FILE* f = m.create || written.empty() ? nullptr : std::fopen(written.c_str(), plain.c_str());
        if (!f) {
            std::string path = dos_resolve_path(dos_name);
            if (path.empty()) return nullptr;
            f = std::fopen(path.c_str(), plain.c_str());
        }
        if (f) __fsetlocking(f, FSETLOCKING_BYCALLER);
        return f;
    }
    int flags = 0;
    // Write streams are opened for reading too, so that an fseek can find a
    // text position by scanning what was written.
    if (m.write) flags = O_RDWR;
    else flags = O_RDONLY;
    if (m.append) flags |= O_APPEND;
    int fd = written.empty() ? -1 : ::open(written.c_str(), flags | O_CLOEXEC);
    if (fd < 0) {
        std::string path = dos_resolve_path(dos_name);
        if (path.empty()) return nullptr;
        if (m.create) flags |= O_CREAT;
        fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
        if (fd < 0 && m.write && !m.read && errno == EACCES) {
            fd = ::open(path.c_str(), (flags & ~O_RDWR) | O_WRONLY | O_CLOEXEC, 0666);
        }
    }
    if (fd < 0) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return nullptr;
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return nullptr;
    }
    // A file opened "w" loses its old contents, but they are written over
    // rather than cut off at once: cutting a file costs the file system more
    // than a whole small assembly writes (and one cut to zero length is
    // written out at its close by ext4), while a design assembled again
    // writes an output of the same length over the old one. To the stream
    // the old bytes read as nothing; what is left of them is cut off at its
    // close, before another program is started, and at the program's exit.
    // (A device or a pipe has no contents to lose, as with O_TRUNC.)
    off_t old_end = 0;
    int cut = -1;
    if (m.truncate && S_ISREG(st.st_mode) && st.st_size > 0) {
        if (!g_exit_settled) cut = take_pending_cut(fd);
        if (cut < 0 && ::ftruncate(fd, 0) != 0) {
            ::close(fd);
            return nullptr;
        }
        if (cut >= 0) old_end = st.st_size;
    }
    auto* stream = new TextStream;
    stream->fd = fd;
    stream->old_end = old_end;
    stream->cut = cut;
    stream->append = m.append;
    if (m.append) {
        stream->raw_pos = ::lseek(fd, 0, SEEK_END);
        // The translated position of an appended stream starts at the text's length.
        stream->logical = stream->text_length();
        ::lseek(fd, 0, SEEK_END);
        stream->raw_pos = ::lseek(fd, 0, SEEK_CUR);
    }
    cookie_io_functions_t io{};
    io.read = m.read ? cookie_read : nullptr;
    io.write = m.write ? cookie_write : nullptr;
    io.seek = cookie_seek;
    io.close = cookie_close;
    std::string cmode = m.append ? "a" : (m.truncate ? "w" : "r");
    if (m.read && m.write) cmode += '+';
    std::FILE* f = ::fopencookie(stream, cmode.c_str(), io);
    if (!f) {
        if (old_end) (void)::ftruncate(fd, 0);
        stream->drop_old_bytes();
        ::close(fd);
        delete stream;
        return nullptr;
    }
    open_streams().insert(stream);
    if (old_end) guard_old_bytes();
    // The programs are single-threaded: their character-at-a-time reads and
    // writes need not lock the stream each time.
    __fsetlocking(f, FSETLOCKING_BYCALLER);
    return f;
}

void dos_settle_open_files() { settle_streams(); }

void dos_cut_open_files_now() { cut_pending_files(); }

DosTextBytes dos_read_text_bytes(std::FILE* f, size_t size_hint) {
    std::setvbuf(f, nullptr, _IONBF, 0);
    DosTextBytes t;
    size_t capacity = size_hint + 1;  // one more, to see the end in the first read
    t.bytes = std::make_unique_for_overwrite<char[]>(capacity);
    for (;;) {
        t.size += std::fread(t.bytes.get() + t.size, 1, capacity - t.size, f);
        if (t.size < capacity) break;
        // The file grew since its size was taken.
        auto larger = std::make_unique_for_overwrite<char[]>(capacity * 2);
        std::memcpy(larger.get(), t.bytes.get(), t.size);
        t.bytes = std::move(larger);
        capacity *= 2;
    }
    char* const text = t.bytes.get();
    if (const void* z = std::memchr(text, 0x1A, t.size)) t.size = static_cast<size_t>(static_cast<const char*>(z) - text);
    const void* cr = std::memchr(text, '\r', t.size);
    if (!cr) return t;
    char* out = text + (static_cast<const char*>(cr) - text);
    const char* end = text + t.size;
    // From each CR to the next: the run is kept, the CR too unless an LF follows.
    for (const char* in = out; in < end;) {
        const char* run = in + 1 < end && in[1] == '\n' ? in + 1 : in;
        const void* next = std::memchr(in + 1, '\r', static_cast<size_t>(end - (in + 1)));
        const char* stop = next ? static_cast<const char*>(next) : end;
        std::memmove(out, run, static_cast<size_t>(stop - run));
        out += stop - run;
        in = stop;
    }
    t.size = static_cast<size_t>(out - text);
    return t;
}

std::string dos_read_rest(std::FILE* f) {
    std::string text;
    size_t chunk = 8192;
    for (;;) {
        const size_t at = text.size();
        text.resize(at + chunk);
        const size_t n = std::fread(text.data() + at, 1, chunk, f);
        text.resize(at + n);
        if (n < chunk) break;
        chunk = std::min<size_t>(chunk * 2, 1 << 20);
    }
    return text;
}

int dos_remove(const std::string& dos_name) {
    if (dos_name.empty()) return -1;
    std::string path = dos_resolve_path(dos_name);
    return ::unlink(path.c_str()) == 0 ? 0 : -1;
}

int dos_file_exists(const std::string& dos_name) {
    if (dos_name.empty()) return 0;
    struct stat st;
    std::string path = dos_resolve_path(dos_name);
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? 1 : 0;
}
