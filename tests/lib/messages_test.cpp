/*
 * Checks message lookup, text expansion, reporting and the run log. A message file is opened first
 * and the log second; lookups then take a number and arguments, and the reporting calls write the
 * text, update the error and warning counts and the worst status, and may leave by an exception.
 * The fixture supplies a temporary product root with TEST.MSG and a directory for the log, and
 * resets the shared message state around its tests. Most expectations compare exact text, either
 * from the log on disk or from the captured screen.
 */
#include "lib/messages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "lib/banner.h"
#include "lib/heap.h"
#include "lib/mem.h"
#include "lib/profile.h"
#include "platform/dos_file.h"
#include "tests/support/temp_root.h"

using vantor_test::TempDir;
using vantor_test::TempProductRoot;

namespace {

std::string without_cr(std::string s) {
    std::string out;
    for (char c : s)
        if (c != '\r') out += c;
    return out;
}

// Counts, worst status and open files belong to the message module and not to this object, so they
// are reset both before and after a test.
struct Messages : ::testing::Test {
    TempProductRoot root;
    TempDir dir;

    void SetUp() override {
        msg_reset_for_test();
        mem_reset_for_test();
        program_profile_set(VantorProgram::None);
        root.copy_data(std::string(VANTOR_TEST_FIXTURES) + "/fixtures/msg/TEST.MSG", "TEST.MSG");
    }
    void TearDown() override {
        msg_reset_for_test();
        program_profile_set(VantorProgram::None);
    }
    std::string log_path() const { return dir.file("RUN.LOG"); }
    void open(const char* message_file = "TEST.MSG") {
        // The input comes first because a message file that could not be opened is reported by
        // msg_open_output, once there is a log to write to.
        msg_open_input(message_file);
        msg_open_output(log_path().c_str(), "TESTPROG");
    }
    // The log so far as another program would read it, without the banner,
    // CR LF turned into LF.
    std::string body() {
        // Text may still sit in buffers of the open log, so it is settled to disk before the file
        // is read.
        dos_settle_open_files();
        std::string text = without_cr(dir.read("RUN.LOG"));
        std::string banner = banner_text("TESTPROG");
        EXPECT_EQ(text.substr(0, banner.size()), banner);
        // substr throws when the start lies past the end, so a log shorter than the banner yields
        // an empty body and the failed comparison above stays the reported problem.
        return text.substr(std::min(banner.size(), text.size()));
    }
};

TEST_F(Messages, LookupJoinsContinuationLinesAndKeepsTheirBlanks) {
    open();
    EXPECT_EQ(msg_format(100), "A\n  B\n");
    EXPECT_EQ(msg_format(101), "C\n");
    EXPECT_EQ(msg_format(100), "A\n  B\n");  // a rewind finds the lower number
    EXPECT_EQ(msg_format(6001, "x"), "W6001 x\n");
    EXPECT_EQ(msg_format(100), "A\n  B\n");
    EXPECT_EQ(msg_worst_status(), 0);
}

TEST_F(Messages, NumbersAreReadWithTheirSignAndKeepTheirLowSixteenBits) {
    root.write_data("NUM.MSG", "+200 S\r\n300 P\r\n70000 Q\r\n");
    open("NUM.MSG");
    EXPECT_EQ(msg_format(200), "S\n");
    EXPECT_EQ(msg_format(300), "P\n");
    // 70000 - 65536 = 4464.
    EXPECT_EQ(msg_format(4464), "Q\n");  // 70000 in sixteen bits
}

TEST_F(Messages, ExpansionOfConversions) {
    open();
    // The calls are wrapped in functions so that they run inside the loop, after open, and not
    // while the table is being built. In the table, 65537 for %d becomes 1 because sixteen bits
    // are kept, while -70000L passes through the long conversion whole.
    struct Case {
        const char* what;
        std::function<std::string()> run;
        std::string text;
    } cases[] = {
        {"widths", [] { return msg_format(150, 42, 42, 12345); }, "[   42][42][45]\n"},
        {"%ld and %lx", [] { return msg_format(151, 100000L); }, "[100000][lx]\n"},
        {"%% gives one %", [] { return msg_format(152); }, "100%\n"},
        {"a conversion right behind another is kept", [] { return msg_format(153, "A", "B"); }, "A%s\n"},
        {"error text echoes its arguments", [] { return msg_format(3120, "PIN7", 3); }, "|> E3120 PIN7 3\n"},
        {"missing arguments insert nothing", [] { return msg_format(160); }, "N160   \n"},
        {"a number for %s and text for %d", [] { return msg_format(160, 7, "x", "y"); }, "N160 7  \n"},
        {"%d takes an int16", [] { return msg_format(130, 65537); }, "W130 1\n"},
        {"negative numbers", [] { return msg_format(160, "n", -5, -70000L); }, "N160 n -5 -70000\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.run(), c.text) << c.what;
}

TEST_F(Messages, EscapesAndSevenBitText) {
    open();
    EXPECT_EQ(msg_format(154), "a\\b   q\n");
    EXPECT_EQ(msg_format(155), "[\b][\n][\t]\n");
    // With the top bit removed, C1 becomes 41, the letter A, and E2 becomes 62, the letter b.
    root.write_data("HIGH.MSG", "200 \xC1\xE2\r\n");
    msg_reset_for_test();
    msg_open_input("HIGH.MSG");
    EXPECT_EQ(msg_format(200), "Ab\n");
}

TEST_F(Messages, AMissingNumberGivesZ5AndAFatalStatusWithoutCounting) {
    open();
    EXPECT_EQ(msg_format(123), "|> SYSTEM ERROR Z5  Input Message File Read Error. Message number is 123\n");
    // Status 3 is the fatal level. A plain lookup raises it without jumping, so the caller goes on
    // running.
    EXPECT_EQ(msg_worst_status(), 3);
    EXPECT_EQ(msg_error_count(), 0);
    EXPECT_EQ(msg_warning_count(), 0);
    EXPECT_EQ(msg_format(101), "C\n");  // the file is still read after a miss
}

// The same miss ends differently by caller: msg_report, msg_print and msg_format_checked turn it
// into a fatal jump, even for a warning, while msg_error keeps its own error jump and msg_warning
// returns.
TEST_F(Messages, HowEachReportReactsToAMissingNumber) {
    struct Case {
        const char* what;
        std::function<void()> call;
        int jump;  // 0 none, 1 error, 2 fatal
    } cases[] = {
        {"msg_report", [] { msg_report(MSG_KIND_WARNING, 999); }, 2},
        {"msg_print", [] { msg_print(999); }, 2},
        {"msg_format_checked", [] { msg_format_checked(999); }, 2},
        {"msg_error", [] { msg_error(1, 999); }, 1},
        {"msg_fatal", [] { msg_fatal(1, 999); }, 2},
        {"msg_warning", [] { msg_warning(1, 999); }, 0},
    };
    for (const Case& c : cases) {
        msg_reset_for_test();
        // RUN.LOG is opened again for each case, after a reset that puts counts and status back to
        // zero.
        open();
        int jumped = 0;
        try {
            c.call();
        } catch (const MsgErrorJump&) {
            jumped = 1;
        } catch (const MsgFatalJump&) {
            jumped = 2;
        }
        EXPECT_EQ(jumped, c.jump) << c.what;
        // The status is fatal even where the jump was an error jump or did not happen.
        EXPECT_EQ(msg_worst_status(), 3) << c.what;
        EXPECT_NE(body().find("Message number is 999\n"), std::string::npos) << c.what;
    }
}

TEST_F(Messages, ReportKindsCountAndJump) {
    // Worst status is 1 for an error, 2 for a warning and 3 for a fatal report. Kinds 1 to 5 of
    // msg_report are error, warning, fatal, fatal without counting, and warning followed by a
    // fatal jump; kind 9 just prints. Number 0 prints nothing but still counts and jumps. Z9
    // reported as fatal counts two errors, and number 75 has no text yet is counted.
    struct Case {
        const char* what;
        std::function<void()> call;
        int errors, warnings, worst, jump;
        std::string printed;
    } cases[] = {
        {"report error", [] { msg_report(1, 120, "a", 1); }, 1, 0, 1, 0, "|> E120 a 1\n"},
        {"report warning", [] { msg_report(2, 130, 5); }, 0, 1, 2, 0, "W130 5\n"},
        {"report fatal", [] { msg_report(3, 140, "f"); }, 1, 0, 3, 2, "|> F140 f\n"},
        {"report fatal uncounted", [] { msg_report(4, 140, "f"); }, 0, 0, 3, 2, "|> F140 f\n"},
        {"report warning then fatal", [] { msg_report(5, 130, 1); }, 0, 1, 3, 2, "W130 1\n"},
        {"report other kind", [] { msg_report(9, 130, 1); }, 0, 0, 0, 0, "W130 1\n"},
        {"warning", [] { msg_warning(1, 130, 2); }, 0, 1, 2, 0, "W130 2\n"},
        {"warning, condition 0", [] { msg_warning(0, 130, 2); }, 0, 0, 0, 0, ""},
        {"warning, number 0", [] { msg_warning(1, 0); }, 0, 1, 2, 0, ""},
        {"error", [] { msg_error(1, 120, "e", 2); }, 1, 0, 1, 1, "|> E120 e 2\n"},
        {"error, number 0", [] { msg_error(1, 0); }, 1, 0, 1, 1, ""},
        {"error, condition 0", [] { msg_error(0, 120); }, 0, 0, 0, 0, ""},
        {"fatal", [] { msg_fatal(1, 140, "x"); }, 1, 0, 3, 2, "|> F140 x\n"},
        {"fatal, number 0", [] { msg_fatal(1, 0); }, 1, 0, 3, 2, ""},
        {"print", [] { msg_print(130, 3); }, 0, 0, 0, 0, "W130 3\n"},
        {"print of Z6", [] { msg_print(5); }, 0, 0, 3, 2, "|> SYSTEM ERROR Z6  OUT OF MEMORY.\n"},
        {"report of Z9", [] { msg_report(3, 90); }, 2, 0, 3, 2,
         "\n|> INTERNAL_ERROR Z9 Call to Vtre function with illegal parameter \n"},
        {"number below 100 without text", [] { msg_report(1, 75, "-x"); }, 1, 0, 1, 0, ""},
    };
    for (const Case& c : cases) {
        msg_reset_for_test();
        open();
        int jumped = 0;
        try {
            c.call();
        } catch (const MsgErrorJump&) {
            jumped = 1;
        } catch (const MsgFatalJump&) {
            jumped = 2;
        }
        EXPECT_EQ(msg_error_count(), c.errors) << c.what;
        EXPECT_EQ(msg_warning_count(), c.warnings) << c.what;
        EXPECT_EQ(msg_worst_status(), c.worst) << c.what;
        EXPECT_EQ(jumped, c.jump) << c.what;
        // An exact match also shows that opening the log again starts it empty, since text from
        // the previous case would otherwise come first.
        EXPECT_EQ(body(), c.printed) << c.what;
    }
}

// The codes are not in order of severity: an error (1) replaces a warning (2), a later warning
// does not replace the error, and fatal (3) outranks both.
TEST_F(Messages, WorstStatusNeverFallsBack) {
    open();
    msg_warning(1, 130, 1);
    EXPECT_EQ(msg_worst_status(), 2);
    EXPECT_THROW(msg_error(1, 120, "a", 1), MsgErrorJump);
    EXPECT_EQ(msg_worst_status(), 1);
    msg_warning(1, 130, 1);
    EXPECT_EQ(msg_worst_status(), 1);
    EXPECT_THROW(msg_fatal(1, 0), MsgFatalJump);
    EXPECT_THROW(msg_error(1, 0), MsgErrorJump);
    EXPECT_EQ(msg_worst_status(), 3);
    // The count goes on after the status has settled: two errors and one fatal report make 3,
    // including the two reports with number 0.
    EXPECT_EQ(msg_error_count(), 3);
    EXPECT_EQ(msg_warning_count(), 2);
}

// The closing line depends on the outcome: a run with a warning still counts as processed
// successfully, while one error makes it terminated.
TEST_F(Messages, WholeLogOfARunWithTheTrailer) {
    struct Case {
        const char* what;
        std::function<void()> work;
        std::string after_banner;
    } cases[] = {
        {"no report", [] {},
         "\n %%  TESTPROG  %% Maximum memory allocated was: 0 bytes.\n"
         "\n %%  TESTPROG  %% File Processed Successfully.  File: D.TRE.\n"
         " %%  TESTPROG  %% ERROR count: 0  WARNING count: 0\n"},
        {"one warning", [] { msg_warning(1, 130, 4); },
         "W130 4\n"
         "\n %%  TESTPROG  %% Maximum memory allocated was: 0 bytes.\n"
         "\n %%  TESTPROG  %% File Processed Successfully.  File: D.TRE.\n"
         " %%  TESTPROG  %% ERROR count: 0  WARNING count: 1\n"},
        {"one error", [] { msg_report(1, 3120, "P", 2); },
         "|> E3120 P 2\n"
         "\n %%  TESTPROG  %% Maximum memory allocated was: 0 bytes.\n"
         "\n %%  TESTPROG  %% File Processing Terminated.  File: D.TRE.\n"
         " %%  TESTPROG  %% ERROR count: 1  WARNING count: 0\n"},
    };
    for (const Case& c : cases) {
        msg_reset_for_test();
        open();
        c.work();
        msg_print_summary("TESTPROG", "D.TRE");
        msg_close_output();
        msg_close_input();
        std::string expect = banner_text("TESTPROG") + c.after_banner;
        std::string crlf;
        for (char ch : expect) {
            // The log holds CR LF on disk, so the expected text gets a CR before each line feed.
            // This test reads the raw bytes instead of using body().
            if (ch == '\n') crlf += '\r';
            crlf += ch;
        }
        EXPECT_EQ(dir.read("RUN.LOG"), crlf) << c.what;
    }
    // Closing the files does not clear the status: the error of the last case is still there.
    EXPECT_EQ(msg_worst_status(), 1);
}

TEST_F(Messages, TrailerPrintsThePeakOfCountedMemory) {
    open();
    void* p = mem_alloc(1, 40000);
    // The block is gone before the summary is printed, so 40004 (40000 + 4) can come from the peak
    // alone and not from the current total.
    mem_free(p);
    msg_print_summary("TESTPROG", "D.TRE");
    EXPECT_NE(body().find(" %%  TESTPROG  %% Maximum memory allocated was: 40004 bytes.\n"), std::string::npos);
}

TEST_F(Messages, ALogThatCannotBeOpenedShowsTheBannerThenZ1AndCountsTwoErrors) {
    msg_open_input("TEST.MSG");
    std::string bad = dir.file("nodir/X.LOG");
    ::testing::internal::CaptureStdout();
    bool fatal = false;
    try {
        // The directory nodir does not exist, so opening fails. The banner must already be on the
        // screen before the Z1 line and the jump.
        msg_open_output(bad.c_str(), "TESTPROG");
    } catch (const MsgFatalJump&) {
        fatal = true;
    }
    // The trailer still works after the fatal jump and goes to the screen in place of the log. It
    // shows two errors for the single failure.
    msg_print_summary("TESTPROG", "D.TRE");
    std::string screen = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(fatal);
    std::string expect = banner_text("TESTPROG") + "|> SYSTEM ERROR Z1  Cannot open the output message file " + bad +
                         ".\n" + "\n %%  TESTPROG  %% Maximum memory allocated was: 0 bytes.\n" +
                         "\n %%  TESTPROG  %% File Processing Terminated.  File: D.TRE.\n" +
                         " %%  TESTPROG  %% ERROR count: 2  WARNING count: 0\n";
    EXPECT_EQ(screen, expect);
}

TEST_F(Messages, AMissingMessageFileIsZ3WhenTheLogOpens) {
    msg_open_input("NONE.MSG");
    // Opening the input did not throw; the failure surfaces here, and the log is already usable,
    // so the Z3 line lands in it and is counted once.
    EXPECT_THROW(msg_open_output(log_path().c_str(), "TESTPROG"), MsgFatalJump);
    EXPECT_EQ(body(), "|> SYSTEM ERROR Z3  Cannot open the input message file NONE.MSG.\n");
    EXPECT_EQ(msg_error_count(), 1);
    EXPECT_EQ(msg_worst_status(), 3);
    // Afterwards no number of 100 or more has a text.
    EXPECT_EQ(msg_format(100), "");
    // Lookups now give empty text instead of the Z5 message that a number absent from an open file
    // produces.
    EXPECT_EQ(msg_format(3120, "x", 1), "");
}

TEST_F(Messages, WithoutALogNameTheBannerAndReportsGoToTheScreen) {
    msg_open_input("TEST.MSG");
    ::testing::internal::CaptureStdout();
    // A null name selects standard output, and closing it afterwards must leave the screen usable
    // for the test output that follows.
    msg_open_output(nullptr, "TESTPROG");
    msg_warning(1, 130, 9);
    msg_close_output();
    std::string screen = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(screen, banner_text("TESTPROG") + "W130 9\n");
}

TEST_F(Messages, ProgressDotsSixtyToALineAndReportsEndTheLine) {
    open();
    // The line breaks after 60 dots, so the 61st starts a second line.
    for (int i = 0; i < 61; ++i) msg_progress_dot();
    msg_print(130, 1);  // printing alone does not end the line
    // A dot is still pending on the line as far as the column count knows, so the warning first
    // writes a line end. After W130 1, which ended its own line, this shows as an empty line.
    msg_warning(1, 130, 2);
    msg_progress_dot();
    msg_newline();
    // With the column set to 0 the next warning adds no line end of its own.
    msg_set_column(0);
    msg_warning(1, 130, 3);
    EXPECT_EQ(body(), std::string(60, '.') + "\n" + ".W130 1\n\nW130 2\n.\nW130 3\n");
}

// Under Seqfuse a failed lookup changes the counts according to the worst status so far: from 0 it
// adds an error, from 2 it takes a warning away. Either way the status ends as fatal.
TEST_F(Messages, SequencerLookupMissesAdjustTheCounts) {
    program_profile_set(VantorProgram::Seqfuse);
    open();
    msg_format(999);
    EXPECT_EQ(msg_error_count(), 1);  // worst status was 0
    msg_reset_for_test();
    open();
    msg_warning(1, 130, 1);
    msg_format(999);
    EXPECT_EQ(msg_warning_count(), 0);  // worst status was 2
    EXPECT_EQ(msg_worst_status(), 3);
}

TEST_F(Messages, AnOverLongExpansionIsCutAtTheTextLimit) {
    open();
    std::string huge(5000, 'x');
    const std::string& text = msg_format(160, huge, 1, 2L);
    // The limit covers the complete text, so the five characters of the prefix leave room for 2994
    // of the 5000.
    EXPECT_EQ(text.size(), 2999u);
    EXPECT_EQ(text.substr(0, 5), "N160 ");
    root.write_data("LONG.MSG", [] {
        std::string s;
        // One hundred lines with the same number join into one message of 100 * 71 = 7100
        // characters, so the limit is also reached without long arguments.
        for (int i = 0; i < 100; ++i) s += "300 " + std::string(70, 'y') + "\r\n";
        return s;
    }());
    msg_reset_for_test();
    msg_open_input("LONG.MSG");
    EXPECT_EQ(msg_format(300).size(), 2999u);
}

TEST_F(Messages, ALogThatLostItsWritesIsZ2AtClose) {
    // The device accepts being opened but fails writes as if the disk were full. It is found on
    // Linux and some other systems, hence the skip.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    msg_open_input("TEST.MSG");
    msg_open_output("/dev/full", "TESTPROG");
    msg_warning(1, 130, 1);
    ::testing::internal::CaptureStdout();
    EXPECT_THROW(msg_close_output(), MsgFatalJump);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "|> SYSTEM ERROR Z2  Cannot close the output message file /dev/full.\n");
    EXPECT_EQ(msg_error_count(), 2);  // counted by the report and by the lookup
    // Output falls back to the screen even though the close ended in a jump, so later reports do
    // not use the closed file.
    EXPECT_EQ(msg_output(), stdout);
}

// Cleanup code may close files that are closed already: the second call must raise no status, and
// output must stay on the screen.
TEST_F(Messages, CloseInputAndOutputAreSafeToRepeat) {
    open();
    msg_close_output();
    msg_close_output();
    msg_close_input();
    msg_close_input();
    EXPECT_EQ(msg_worst_status(), 0);
    EXPECT_EQ(msg_output(), stdout);
}

}  // namespace
