// FUSEGEN's command line: names, switches, the warning queue and the clash
// checks over the names as they will be opened.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fusegen/command_line.h"
#include "lib/messages.h"

namespace {

// Feeds word lists to the command-line parser and checks the file names, modes and warning numbers
// it leaves in state that outlives the call. A table case runs parse, then finish_names, and only
// then reads the four names through the getters and the warnings through queued, because the
// expected values include the defaults and the clashes found while names are completed. The
// remaining tests look at switches, the cut of the design name, a fatal clash and the building of
// one file name on its own.
void parse(std::vector<std::string> words) {
    // Owns the characters that argv points into, so it must be complete before the first pointer
    // is taken: a later insertion could move the strings.
    std::vector<std::string> storage = {"fusegen"};
    storage.insert(storage.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (auto& w : storage) argv.push_back(w.data());
    // The closing null is not counted in argc: for {"-log"} argc is 2 while argv holds three
    // entries.
    argv.push_back(nullptr);
    parse_command_line(static_cast<int>(storage.size()), argv.data());
}

// Drops the zero slots and keeps slot order, so a case lists just the numbers it expects, whatever
// gaps lie between them.
std::vector<int16_t> queued() {
    std::vector<int16_t> out;
    const int16_t* queue = cmd_warning_queue();
    for (int i = 0; i < 6; ++i)
        if (queue[i]) out.push_back(queue[i]);
    return out;
}

// The names as set-up makes them for a design named DESIGN.
void finish_names(const std::string& design = "DESIGN") {
    // The tree name comes first because the default output names are checked against it.
    make_tree_file_name();
    default_report_name(design);
    default_jedec_name(design);
}

// The four names are expected values after finish_names; an empty log means that no log is wanted.
struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string tree, log, listing, jedec;
    std::vector<int16_t> warnings;
};

TEST(FusegenCommandLine, NamesDefaultsAndWarnings) {
    // Falling back can cause a new clash. With -log a.xpt -xpt fusegen.log -jed A.XPT the log
    // equals the JEDEC name and becomes FUSEGEN.LOG (6030); that now equals the listing, which
    // becomes DESIGN.XPT (6010).
    const std::vector<Case> cases = {
        {"no arguments", {}, "VANTOR2.TRE", "", "DESIGN.XPT", "DESIGN.JED", {}},
        {"-log as the last argument", {"-log"}, "VANTOR2.TRE", "FUSEGEN.LOG", "DESIGN.XPT", "DESIGN.JED", {}},
        {"option words match without regard to case", {"-LOG", "my"}, "VANTOR2.TRE", "my", "DESIGN.XPT", "DESIGN.JED", {}},
        {"a prefix is no option word", {"-lo", "my"}, "VANTOR2.TRE", "", "DESIGN.XPT", "DESIGN.JED", {6040}},
        {"a doubled -log, then a plain word", {"-log", "a", "-log", "b"}, "VANTOR2.TRE", "", "DESIGN.XPT", "DESIGN.JED",
         {6030, 6040}},
        {"-xpt without a name drops -jed too", {"-xpt", "-jed", "x.jed"}, "VANTOR2.TRE", "", "DESIGN.XPT", "DESIGN.JED",
         {6040}},
        {"equal listing and JEDEC names without regard to case", {"-xpt", "same.out", "-jed", "SAME.OUT"}, "VANTOR2.TRE", "",
         "same.out", "DESIGN.JED", {6020}},
        {"a tree argument equal to the listing name", {"d.tre", "-xpt", "D.TRE"}, "VANTOR2.TRE", "", "D.TRE", "DESIGN.JED",
         {6080}},
        {"a directory argument", {"work\\"}, "work\\VANTOR2.TRE", "", "DESIGN.XPT", "DESIGN.JED", {}},
        {"a tree argument without extension", {"mydes"}, "mydes.TRE", "", "DESIGN.XPT", "DESIGN.JED", {}},
        {"a tree argument with an extension", {"mydes.abc"}, "mydes.abc", "", "DESIGN.XPT", "DESIGN.JED", {}},
        {"names given are used as typed", {"-xpt", "out.lst", "-jed", "out.fus"}, "VANTOR2.TRE", "", "out.lst", "out.fus", {}},
        {"warnings in their fixed order", {"-jed", "A.X", "-xpt", "a.x", "-jed", "b", "-log", "q", "-log"}, "VANTOR2.TRE",
         "", "DESIGN.XPT", "DESIGN.JED", {6030, 6020, 6040}},
        // The log must never be opened over the tree file that is read.
        {"a log named as the default tree file", {"-log", "vantor2.tre"}, "VANTOR2.TRE", "FUSEGEN.LOG", "DESIGN.XPT",
         "DESIGN.JED", {6030}},
        {"a listing named as the default tree file", {"-xpt", "Vantor2.Tre"}, "VANTOR2.TRE", "", "DESIGN.XPT",
         "DESIGN.JED", {6010}},
        {"a listing named as the default log", {"-log", "-xpt", "fusegen.log"}, "VANTOR2.TRE", "FUSEGEN.LOG",
         "DESIGN.XPT", "DESIGN.JED", {6010}},
        {"a log that falls back onto the listing's name", {"-log", "a.xpt", "-xpt", "fusegen.log", "-jed", "A.XPT"},
         "VANTOR2.TRE", "FUSEGEN.LOG", "DESIGN.XPT", "A.XPT", {6030, 6010}},
        {"a tree file that falls back onto the log's name", {"x.xpt", "-xpt", "X.XPT", "-log", "vantor2.tre"},
         "VANTOR2.TRE", "FUSEGEN.LOG", "X.XPT", "DESIGN.JED", {6030, 6080}},
        {"a given listing equal to the default JEDEC name", {"-xpt", "design.jed"}, "VANTOR2.TRE", "", "DESIGN.XPT",
         "DESIGN.JED", {6010}},
        {"a path spelt with the other separator", {"-log", ".\\VANTOR2.TRE"}, "VANTOR2.TRE", "FUSEGEN.LOG", "DESIGN.XPT",
         "DESIGN.JED", {6030}},
    };
    // The cases share one process and nothing is reset between them, so each also relies on parse
    // forgetting the names and warnings of the case before.
    for (const auto& c : cases) {
        parse(c.args);
        finish_names();
        EXPECT_EQ(cmd_tree_name(), c.tree) << c.what;
        EXPECT_EQ(cmd_log_name(), c.log) << c.what;
        EXPECT_EQ(cmd_listing_name(), c.listing) << c.what;
        EXPECT_EQ(cmd_jedec_name(), c.jedec) << c.what;
        EXPECT_EQ(queued(), c.warnings) << c.what;
    }
}

// If -mod2 took the next word as its value, -1EQN would be lost and one-item mode would stay off.
// Of two mode switches the later one counts.
TEST(FusegenCommandLine, SwitchesTakeNoValue) {
    parse({"-mod2", "-1EQN", "-vmem", "-mod3"});
    EXPECT_EQ(cmd_generic_mode(), 3);
    EXPECT_TRUE(cmd_one_item_mode());
    EXPECT_TRUE(queued().empty());
}

// A cut at the last dot would give CHIP.V1.XPT instead.
TEST(FusegenCommandLine, DesignNameUpToItsFirstDot) {
    parse({});
    finish_names("CHIP.V1.X");
    EXPECT_EQ(cmd_listing_name(), "CHIP.XPT");
    EXPECT_EQ(cmd_jedec_name(), "CHIP.JED");
}

// A default output that would land on the tree file cannot fall back any
// further: the run stops before anything is written.
TEST(FusegenCommandLine, DefaultOutputOnTheTreeFileIsFatal) {
    msg_reset_for_test();
    // The argument has an extension and is kept as typed, so it equals the default listing
    // DESIGN.XPT when case is ignored.
    parse({"design.xpt"});
    make_tree_file_name();
    EXPECT_THROW(default_report_name("DESIGN"), MsgFatalJump);
    EXPECT_EQ(msg_worst_status(), 3);
    // Clears the fatal status so that it does not reach later tests.
    msg_reset_for_test();
}

// Only a dot behind the last separator counts as an extension, so a.b\file still gets .TRE. An
// empty name or one ending in a separator also gets the base name.
TEST(FusegenCommandLine, MakeFileName) {
    struct {
        const char* name;
        const char* expected;
    } cases[] = {{"", "VANTOR2.TRE"},          {"dir\\", "dir\\VANTOR2.TRE"}, {"dir/", "dir/VANTOR2.TRE"},
                 {"a.b\\file", "a.b\\file.TRE"}, {"file.x", "file.x"},          {"file", "file.TRE"}};
    for (const auto& c : cases) EXPECT_EQ(make_file_name(c.name, "VANTOR2", ".TRE"), c.expected) << c.name;
}

}  // namespace
