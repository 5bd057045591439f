#include "lib/options.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "lib/heap.h"
#include "lib/mem.h"
#include "lib/messages.h"
#include "lib/profile.h"

namespace {

struct Options : ::testing::Test {
    void SetUp() override {
        opt_reset_for_test();
        msg_reset_for_test();
        program_profile_set(VantorProgram::None);
    }
    void TearDown() override {
        opt_reset_for_test();
        msg_reset_for_test();
        program_profile_set(VantorProgram::None);
    }
    void parse(std::vector<std::string> args) {
        args.insert(args.begin(), "prog");
        std::vector<const char*> argv;
        for (const auto& a : args) argv.push_back(a.c_str());
        opt_parse(static_cast<int>(argv.size()), argv.data());
    }
};

const std::vector<std::string> kSimulatorOptions = {"-in", "-log", "-jed", "-jdc", "-hst", "-trf", "-plc", "-s"};

TEST_F(Options, CommandLinesFillValuesAndGivenFlags) {
    struct Expect {
        const char* name;
        const char* stored;  // null: no value
        int16_t given;
    };
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::vector<Expect> expect;
        int16_t bad;
    } cases[] = {
        {"design -log", {"design", "-log"}, {{"-in", "design", 1}, {"-log", nullptr, 1}}, 0},
        {"-log my", {"-log", "my"}, {{"-in", nullptr, 0}, {"-log", "my", 1}}, 0},
        {"design other", {"design", "other"}, {{"-in", "design", 1}, {"-log", nullptr, 0}}, 0},
        {"prefixes and case", {"-L", "a", "-JE", "b.jed"}, {{"-log", "a", 1}, {"-jed", "b.jed", 1}}, 0},
        {"a value never begins with -", {"-log", "-jed", "x"}, {{"-log", nullptr, 1}, {"-jed", "x", 1}}, 0},
        {"first declared of two prefix matches", {"-j", "x"}, {{"-jed", "x", 1}, {"-jdc", nullptr, 0}}, 0},
        {"a lone - sets the first declared", {"-", "v"}, {{"-in", "v", 1}}, 0},
        {"a longer text matches no shorter name", {"-logfile", "x"}, {{"-log", nullptr, 0}}, 1},
        {"unknown option", {"-zz", "x", "-log", "l"}, {{"-log", "l", 1}}, 1},
        {"set twice, the later wins", {"-log", "a", "-log", "b"}, {{"-log", "b", 1}}, 0},
        {"an empty argument in first place", {"", "-log", "x"}, {{"-in", nullptr, 1}, {"-log", "x", 1}}, 0},
    };
    for (const Case& c : cases) {
        opt_reset_for_test();
        opt_define(kSimulatorOptions);
        parse(c.args);
        for (const Expect& e : c.expect) {
            const char* v = opt_stored_value(e.name);
            if (e.stored) {
                ASSERT_NE(v, nullptr) << c.what << " " << e.name;
                EXPECT_STREQ(v, e.stored) << c.what << " " << e.name;
            } else {
                EXPECT_EQ(v, nullptr) << c.what << " " << e.name;
            }
            EXPECT_EQ(opt_given(e.name), e.given) << c.what << " " << e.name;
        }
        EXPECT_EQ(opt_bad_option(), c.bad) << c.what;
    }
}

TEST_F(Options, ValuesAreCompletedWithDefaultAndExtension) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* default_name;
        std::string value;
    } cases[] = {
        {"a value with its own extension stays", {"-jed", "file.v"}, "design", "file.v"},
        {"a bare name gets the extension", {"-jed", "file"}, "design", "file.jed"},
        {"a leading dot only is no extension", {"-jed", ".hidden"}, "design", ".hidden.jed"},
        {"no value: the default with the extension", {"-jed"}, "design", "design.jed"},
        {"no value and no default: empty", {}, "", ""},
    };
    for (const Case& c : cases) {
        opt_reset_for_test();
        opt_define(kSimulatorOptions);
        parse(c.args);
        EXPECT_EQ(opt_value("-jed", c.default_name, ".jed"), c.value) << c.what;
        // The completed value is kept: asking again gives the same name.
        EXPECT_EQ(opt_value("-JED", "other", ".x"), c.value.empty() ? "other.x" : c.value) << c.what;
    }
    opt_reset_for_test();
    opt_define(kSimulatorOptions);
    parse({});
    opt_value("-log", "vecstep", ".log");
    EXPECT_EQ(opt_given("-log"), 0);  // a default does not make an option given
}

TEST_F(Options, UniquenessComparesValueTexts) {
    opt_define(kSimulatorOptions);
    parse({"-jed", "x.jed", "-jdc", "x.jed", "-hst", "X.JED"});
    EXPECT_EQ(opt_is_unique("-jed"), 0);
    EXPECT_EQ(opt_is_unique("-jdc"), 0);
    EXPECT_EQ(opt_is_unique("-hst"), 1);  // compared with regard to case
    EXPECT_EQ(opt_is_unique("-log"), 1);  // no value
}

TEST_F(Options, AnUndeclaredNameIsFatal75) {
    opt_define({"-in", "-log"});
    ::testing::internal::CaptureStdout();
    EXPECT_THROW(opt_value("-out", "", ""), MsgFatalJump);
    EXPECT_THROW(opt_given("-lo"), MsgFatalJump);  // asking needs the whole name
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(msg_error_count(), 2);
    EXPECT_EQ(msg_worst_status(), 3);
}

TEST_F(Options, TheTableHoldsEighteenOptions) {
    std::vector<std::string> names;
    for (int i = 0; i < 19; ++i) names.push_back("-o" + std::to_string(i));
    EXPECT_EQ(opt_define(names), 18);
    parse({"-o17", "last", "-o18", "x"});
    EXPECT_STREQ(opt_stored_value("-o17"), "last");
    EXPECT_EQ(opt_bad_option(), 1);  // -o18 was never declared
    ::testing::internal::CaptureStdout();
    EXPECT_THROW(opt_given("-o18"), MsgFatalJump);
    ::testing::internal::GetCapturedStdout();
}

TEST_F(Options, ValuesLiveInCountedMemory) {
    mem_reset_for_test();
    opt_define({"-in"});
    parse({"design"});
    EXPECT_EQ(mem_current_total(), 12);  // "design" and its NUL in a block of 12
}

TEST_F(Options, TranslatorVariant) {
    program_profile_set(VantorProgram::Langconv);
    opt_define({"-in", "-out", "-list", "-x"});
    parse({"in.pld", "a.vnx", "-list", "l.lst", "b.vnx", "-x", "b.vnx"});
    EXPECT_STREQ(opt_stored_value("-in"), "in.pld");
    EXPECT_STREQ(opt_stored_value("-out"), "b.vnx");  // the last plain argument wins
    EXPECT_STREQ(opt_stored_value("-list"), "l.lst");
    opt_clear_duplicates("-out");
    EXPECT_STREQ(opt_stored_value("-out"), "b.vnx");
    EXPECT_EQ(opt_stored_value("-x"), nullptr);
    EXPECT_STREQ(opt_stored_value("-list"), "l.lst");
    opt_clear_duplicates("-in");  // no other holds its value
    EXPECT_STREQ(opt_stored_value("-in"), "in.pld");
}

TEST_F(Options, TranslatorUndeclaredNameEndsWithExitCode1) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            program_profile_set(VantorProgram::Langconv);
            opt_define({"-in"});
            // The complaint comes before the help text, and the program ends
            // with exit code 1 even when the handler returns.
            ::dup2(2, 1);
            opt_set_invalid_flag_handler([](const std::string&) { std::fputs("help text\n", stdout); });
            opt_given("-zz");
        },
        ::testing::ExitedWithCode(1), " ERROR >>  Invalid flag -zz\nhelp text\n");
}

TEST(OptionHelpers, NameComparisonsAndPaths) {
    EXPECT_EQ(opt_name_equal("-LOG", "-log"), 0);
    EXPECT_EQ(opt_name_equal(nullptr, "-log"), 1);
    EXPECT_EQ(opt_name_equal("-log", "-lOx"), 'g' - 'x');
    EXPECT_EQ(opt_name_prefix("-log", "-L", 2), 0);
    EXPECT_EQ(opt_name_prefix("-log", "-L", 3), 1);  // the given text is shorter
    EXPECT_EQ(opt_name_prefix(nullptr, "-l", 2), 1);
    EXPECT_NE(opt_name_prefix("-lo", "-log", 4), 0);
    EXPECT_EQ(opt_last_dot("a.b.c"), 3);
    EXPECT_EQ(opt_last_dot("abc"), 0);
    EXPECT_EQ(opt_last_dot(".abc"), 0);
    EXPECT_EQ(path_base_name("C:\\DIR\\FILE.TRE"), "FILE.TRE");
    EXPECT_EQ(path_base_name("dir/sub/x"), "x");
    EXPECT_EQ(path_base_name("plain"), "plain");
}

}  // namespace
