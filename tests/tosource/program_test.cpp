// TOSOURCE end to end: the built program on tree files in a temporary
// directory, with VANTOR pointing at a temporary product root.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_root.h"
#include "tests/tosource/golden.h"
#include "tests/tosource/run_program.h"

namespace {

std::string fixture(const std::string& name) {
    return vantor_test::read_file(std::string(VANTOR_TEST_FIXTURES) + "/tosource/fixtures/" + name);
}

class Tosource : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string dat = std::string(VANTOR_TEST_SOURCE_DIR) + "/dat/";
        root_.copy_data(dat + "TOSOURCE.MSG", "TOSOURCE.MSG");
        root_.copy_data(dat + "parse.msg", "parse.msg");
    }
    ProgramRun run(const std::vector<std::string>& args) { return run_program("tosource", args, work_.path()); }
    void tree(const std::string& name, const std::string& text) { work_.write(name, text); }
    std::string file(const std::string& name) { return work_.read(name); }

    vantor_test::TempProductRoot root_;
    vantor_test::TempDir work_;
};

const char* const kSmallText =
    "\r\n"
    "TITLE      Small design\r\n"
    "PATTERN    P1\r\n"
    "REVISION   1\r\n"
    "AUTHOR     A. Author\r\n"
    "COMPANY    Vantor\r\n"
    "DATE       1-1-92\r\n"
    "\r\n\r\n\r\n"
    "CHIP  SMALL  PAL16L8\r\n"
    "\r\n"
    "PIN 1 A \r\n"
    "PIN 2 B \r\n"
    "PIN 3 Y \r\n"
    "\r\n"
    "\r\n"
    "\r\n"
    "EQUATIONS\r\n"
    "\r\n"
    "\r\n\r\n"
    "     Y  =  A * B\r\n";

TEST_F(Tosource, NoArgumentsConvertsVantor2TreIntoOutVnx) {
    tree("VANTOR2.TRE", fixture("small.tre"));
    const ProgramRun r = run({});
    EXPECT_EQ(r.exit_code, 0) << r.screen;
    EXPECT_EQ(file("out.vnx"), kSmallText);
    EXPECT_EQ(r.screen.rfind("VANTOR4  TOSOURCE   - MARKET RELEASE 1.5 (7-10-92)\n", 0), 0u) << r.screen;
    EXPECT_NE(r.screen.find("VANTOR2.TRE"), std::string::npos);
    EXPECT_NE(r.screen.find("out.vnx"), std::string::npos);
    EXPECT_NE(r.screen.find("File Processed Successfully.  File: VANTOR2.TRE."), std::string::npos) << r.screen;
    EXPECT_NE(r.screen.find("ERROR count: 0  WARNING count: 0"), std::string::npos);
}

TEST_F(Tosource, OneItemModeWritesTheSameText) {
    tree("small.tre", fixture("small.tre"));
    const ProgramRun r = run({"small.tre", "-vnx", "small.vnx", "-1eqn"});
    EXPECT_EQ(r.exit_code, 0) << r.screen;
    EXPECT_EQ(file("small.vnx"), kSmallText);
}

// A whole design: a MACRO, the CHIP with its three pin lists, GROUP,
// MACREF, SIGNATURE, COLLECTOR, EQUATIONS with IF and CASE and a MINIMIZE
// switch, two STATE sections in a row with a CONDITIONS list, and a
// SIMULATION section with IF/ELSE, FOR and WHILE blocks.
TEST_F(Tosource, AWholeDesignWholeAndOneItemAtATime) {
    tree("LIGHTS.TRE", fixture("lights.tre"));
    for (const char* mode : {"", "-1eqn"}) {
        std::vector<std::string> args = {"LIGHTS.TRE", "-vnx", "lights.vnx"};
        if (*mode) args.push_back(mode);
        const ProgramRun r = run(args);
        EXPECT_EQ(r.exit_code, 0) << mode << "\n" << r.screen;
        expect_golden("lights.vnx", file("lights.vnx"));
    }
}

TEST_F(Tosource, TheLastNamedVnxWinsAndTheLogTakesTheNextArgument) {
    tree("VANTOR2.TRE", fixture("small.tre"));
    const ProgramRun r = run({"-vnx", "a.vnx", "-log", "-1eqn", "-vnx", "b.vnx"});
    EXPECT_EQ(r.exit_code, 0) << r.screen;
    EXPECT_EQ(file("b.vnx"), kSmallText);
    EXPECT_EQ(file("a.vnx"), "");
    const std::string log = file("-1eqn");
    EXPECT_EQ(log.rfind("VANTOR4  TOSOURCE", 0), 0u) << log;
    EXPECT_NE(log.find("File Processed Successfully"), std::string::npos) << log;
}

TEST_F(Tosource, FailuresAreFatalReports) {
    struct Case {
        const char* what;
        std::string tree_name;
        std::string tree_text;
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {"tree file marked ERROR", "VANTOR2.TRE", "ERROR\n", {}, "|> FATAL ERROR 9011"},
        {"base name of nine characters", "NINECHARS.TRE", fixture("small.tre"), {"NINECHARS.TRE"}, "|> FATAL ERROR 9012"},
        {"no tree file", "OTHER.TRE", fixture("small.tre"), {}, "|> FATAL ERROR 9009"},
        {"-vnx without a name after a named one", "VANTOR2.TRE", fixture("small.tre"),
         {"-vnx", "a.vnx", "-vnx"}, "|> FATAL ERROR 9009"},
        {"a device number the tables do not hold", "VANTOR2.TRE",
         [] {
             std::string t = fixture("small.tre");
             t.replace(t.find("2 118 20"), 8, "2 199 20");
             return t;
         }(),
         {}, "|> FATAL ERROR 9011"},
        {"an operator code that is a device number, not a keyword", "VANTOR2.TRE",
         [] {
             std::string t = fixture("small.tre");
             t.replace(t.find("2 17\n"), 5, "2 118\n");
             return t;
         }(),
         {}, "|> FATAL ERROR 9011"},
    };
    for (const Case& c : cases) {
        vantor_test::TempDir dir;
        dir.write(c.tree_name, c.tree_text);
        const ProgramRun r = run_program("tosource", c.args, dir.path());
        EXPECT_EQ(r.exit_code, 1) << c.what << "\n" << r.screen;
        EXPECT_NE(r.screen.find(c.message), std::string::npos) << c.what << "\n" << r.screen;
        EXPECT_NE(r.screen.find("File Processing Terminated"), std::string::npos) << c.what;
        EXPECT_NE(r.screen.find("ERROR count: 1"), std::string::npos) << c.what << "\n" << r.screen;
    }
}

TEST_F(Tosource, NoDeviceTablesIsItsOwnReport) {
    tree("VANTOR2.TRE", fixture("small.tre"));
    std::remove((root_.root() + "/dat/parse.msg").c_str());
    const ProgramRun r = run({});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.screen.find("|> FATAL ERROR 9014"), std::string::npos) << r.screen;
}

TEST_F(Tosource, NoOutputOrLogNameOverwritesTheTreeFile) {
    const std::string small = fixture("small.tre");
    const std::vector<std::vector<std::string>> clashes = {
        {"-vnx", "VANTOR2.TRE"},
        {"-vnx", "vantor2.tre"},
        {"-log", "Vantor2.Tre"},
        {"design.tre", "-vnx", "DESIGN.TRE"},
        {"design.tre", "-log", "./design.TRE"},
        {"-log", "OUT.VNX"},
        {"-vnx", "same.txt", "-log", "SAME.TXT"},
    };
    for (const auto& args : clashes) {
        vantor_test::TempDir dir;
        dir.write("VANTOR2.TRE", small);
        dir.write("design.tre", small);
        const ProgramRun r = run_program("tosource", args, dir.path());
        EXPECT_EQ(r.exit_code, 1) << args[1] << "\n" << r.screen;
        EXPECT_NE(r.screen.find("|> FATAL ERROR 9013"), std::string::npos) << args[1] << "\n" << r.screen;
        EXPECT_EQ(dir.read("VANTOR2.TRE"), small) << args[1];
        EXPECT_EQ(dir.read("design.tre"), small) << args[1];
    }
}

}  // namespace
