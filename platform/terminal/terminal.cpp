#include "platform/terminal/terminal.h"

#include "platform/cp437.h"
#include "platform/dos_file.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "platform/screen_script.h"

#include <curses.h>
#include <langinfo.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

// IBM colour numbers (blue 1, green 2, red 4) in curses' order (red 1,
// green 2, blue 4).
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Milliseconds to wait for the rest of an escape sequence after an Esc.
constexpr int kEscapeWait = 60;

bool g_curses_active = false;

void leave_curses() {
    if (g_curses_active) {
        g_curses_active = false;
        endwin();
    }
}

void fatal_signal(int sig) {
    leave_curses();
    dos_cut_open_files_now();
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

class TerminalBackend : public ScreenBackend {
public:
    bool open(std::string& error) {
        std::setlocale(LC_ALL, "");
        // The screen's characters go out as UTF-8, which terminals read
        // today whatever the locale says.
        if (std::string(nl_langinfo(CODESET)) != "UTF-8") std::setlocale(LC_CTYPE, "C.UTF-8");
        screen_ = newterm(nullptr, stdout, stdin);
        if (!screen_) {
            error = "the terminal cannot be used (TERM=" + std::string(std::getenv("TERM") ? std::getenv("TERM") : "") + ")";
            return false;
        }
        g_curses_active = true;
        if (LINES < SCREEN_ROWS || COLS < SCREEN_COLS) {
            error = "needs a terminal of at least 80 columns and 25 rows; this one has " + std::to_string(COLS) +
                    " columns and " + std::to_string(LINES) + " rows";
            leave_curses();
            delscreen(screen_);
            screen_ = nullptr;
            return false;
        }
        for (int sig : {SIGHUP, SIGTERM, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
            ::signal(sig, fatal_signal);
        set_modes();
        if (has_colors()) {
            start_color();
            wide_colours_ = COLORS >= 16 && COLOR_PAIRS >= 129;
            for (int bg = 0; bg < 8; ++bg)
                for (int fg = 0; fg < (wide_colours_ ? 16 : 8); ++fg) {
                    int pair = pair_of(fg, bg);
                    if (pair >= COLOR_PAIRS) continue;
                    short f = kCursesColour[fg & 7];
                    if (fg >= 8) f = static_cast<short>(f + 8);
                    init_pair(static_cast<short>(pair), f, kCursesColour[bg]);
                }
        }
        forget_shown();
        return true;
    }
    void show(const ScreenImage& screen) override {
        if (!g_curses_active) return;
        for (int r = 0; r < SCREEN_ROWS; ++r)
            for (int c = 0; c < SCREEN_COLS; ++c) {
                const ScreenCell& cell = screen.at(r, c);
                if (valid_ && shown_.at(r, c) == cell) continue;
                draw_cell(r, c, cell);
                shown_.at(r, c) = cell;
            }
        valid_ = true;
        curs_set(screen.cursor_visible ? 1 : 0);
        int row = screen.cursor_row, col = screen.cursor_col;
        if (row >= 0 && row < SCREEN_ROWS && col >= 0 && col < SCREEN_COLS) move(row, col);
        refresh();
    }
    int16_t read_key() override {
        for (;;) {
            if (pending_.empty()) {
                timeout(-1);
                errno = 0;
                int ch = getch();
                if (ch == ERR && errno == EINTR) continue;
                if (ch == ERR) {
                    // The terminal has gone: no one can answer any more.
                    leave_curses();
                    std::fputs("the terminal closed\n", stderr);
                    std::exit(1);
                }
                if (ch == KEY_RESIZE) continue;
                pending_ += static_cast<char>(ch);
            }
            TerminalKey k = key_from_terminal(pending_, true);
            while (k.incomplete) {
                timeout(kEscapeWait);
                int ch = getch();
                if (ch == ERR) {
                    k = key_from_terminal(pending_, false);
                    break;
                }
                if (ch != KEY_RESIZE) pending_ += static_cast<char>(ch);
                k = key_from_terminal(pending_, true);
            }
            pending_.erase(0, k.used ? k.used : 1);
            if (k.code != 0) return k.code;
        }
    }
    bool key_waiting() override {
        if (!pending_.empty()) return true;
        // A short wait, so that a loop that polls for keys does not spin.
        timeout(20);
        int ch = getch();
        if (ch == ERR || ch == KEY_RESIZE) return false;
        pending_ += static_cast<char>(ch);
        return true;
    }
    void bell() override { beep(); }
    void suspend() override { leave_curses(); }
    void resume() override {
        if (g_curses_active) return;
        reset_prog_mode();
        g_curses_active = true;
        set_modes();
        clearok(curscr, TRUE);
        forget_shown();
    }
    void finish() override {
        leave_curses();
        if (screen_) {
            delscreen(screen_);
            screen_ = nullptr;
        }
    }

private:
    void set_modes() {
        raw();
        noecho();
        nonl();
        keypad(stdscr, FALSE);
        meta(stdscr, TRUE);
        intrflush(stdscr, FALSE);
    }
    void forget_shown() { valid_ = false; }
    // The colour pair of an IBM foreground and background: 16 foregrounds
    // where the terminal has 16 colours, else 8 (bright ones drawn bold).
    int pair_of(int fg, int bg) const { return wide_colours_ ? bg * 16 + fg + 1 : bg * 8 + (fg & 7) + 1; }
    void draw_cell(int r, int c, const ScreenCell& cell) {
        wchar_t text[2] = {static_cast<wchar_t>(cp437_to_unicode(cell.ch)), L'\0'};
        int fg = cell.attr & 0x0F, bg = (cell.attr >> 4) & 0x07;
        attr_t attrs = A_NORMAL;
        short pair = 0;
        if (has_colors()) {
            if (!wide_colours_ && fg >= 8) attrs |= A_BOLD;
            pair = static_cast<short>(pair_of(fg, bg));
            if (pair >= COLOR_PAIRS) pair = 0;
        } else {
            if (bg != 0) attrs |= A_REVERSE;
            if (fg >= 8) attrs |= A_BOLD;
        }
        if (cell.attr & 0x80) attrs |= A_BLINK;
        cchar_t cc;
        setcchar(&cc, text, attrs, pair, nullptr);
        mvadd_wch(r, c, &cc);
    }

    SCREEN* screen_ = nullptr;
    ScreenImage shown_;
    bool valid_ = false;
    bool wide_colours_ = false;
    std::string pending_;  // bytes read but not yet made into a key
};

}  // namespace

void screen_start(const std::string& program) {
    std::string error;
    const char* keys = std::getenv("VANTOR_KEYS");
    if (keys && *keys) {
        auto backend = screen_script_backend_from_environment(error);
        if (!backend) {
            std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
            std::exit(1);
        }
        screen_attach(std::move(backend));
        return;
    }
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
        std::fprintf(stderr,
                     "%s: needs a terminal on its standard input and output (or a key script named "
                     "by VANTOR_KEYS)\n",
                     program.c_str());
        std::exit(1);
    }
    auto backend = std::make_unique<TerminalBackend>();
    if (!backend->open(error)) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
        std::exit(1);
    }
    screen_attach(std::move(backend));
}

void screen_end() { screen_detach(); }
