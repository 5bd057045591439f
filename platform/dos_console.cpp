#include "platform/dos_console.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

int dos_wait_key() {
    std::fflush(stdout);
    std::fflush(stderr);
    if (!::isatty(STDIN_FILENO)) return -1;
    // A run in the background of its terminal would be stopped by the read
    // and never end: it has no one at the keyboard either.
    if (::tcgetpgrp(STDIN_FILENO) != ::getpgrp()) return -1;
    termios saved;
    bool raw = ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (raw) {
        termios t = saved;
        t.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        t.c_cc[VMIN] = 1;
        t.c_cc[VTIME] = 0;
        ::tcsetattr(STDIN_FILENO, TCSANOW, &t);
    }
    unsigned char c = 0;
    ssize_t n;
    do {
        n = ::read(STDIN_FILENO, &c, 1);
    } while (n < 0 && errno == EINTR);
    if (raw) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    return n == 1 ? c : -1;
}
