#include "platform/dos_console.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Each case runs in a child whose alarm ends it should the key wait block.
TEST(DosWaitKey, NoOneAtTheKeyboardCountsAsAKey) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::alarm(20);
            std::freopen("/dev/null", "r", stdin);
            std::exit(dos_wait_key() == -1 ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            ::alarm(20);
            ::close(STDIN_FILENO);
            std::exit(dos_wait_key() == -1 ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
    // A terminal that the program does not hold in the foreground: nobody
    // types into it, and a read would stop or block the run.
    EXPECT_EXIT(
        {
            ::alarm(20);
            int master = ::posix_openpt(O_RDWR | O_NOCTTY);
            if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) std::exit(0);
            const char* name = ::ptsname(master);
            int slave = name ? ::open(name, O_RDWR | O_NOCTTY) : -1;
            if (slave < 0) std::exit(0);
            ::dup2(slave, STDIN_FILENO);
            std::exit(dos_wait_key() == -1 ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
