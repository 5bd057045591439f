// Hostile tree files: every reader and getter runs over damaged copies of a
// real design and must refuse or answer, never crash or read out of bounds
// (the sanitizer build checks the latter).
#include <gtest/gtest.h>

#include <random>

#include "lib/messages.h"
#include "lib/tree_reader.h"
#include "tests/support/tree_fixture.h"

using namespace tree_writer;

namespace {

// Fills nearly every part a design can have, once inside a macro and once at the top level, so
// that a damaged line can land in the input of any reader used below. A reader added to
// walk_everything needs its section here too.
Design rich_design() {
    Macro m;
    m.pins = {N(1, "MA"), N(18, {N(1, "MB")})};
    m.part.groups = {Group{N(1, "MG"), {N(1, "MA")}}};
    m.part.macrefs = {Macref{"X", "Y", {N(1, "MA")}}};
    m.part.signature = "MS";
    m.part.collector = "MC";
    m.part.sections = {Section{65, "", {N(24, {N(1, "MA"), N(1, "MB")})}, {}}};
    Design d;
    d.macros = {m};
    d.pins = {N(1, "A"), N(1, "B"), N(73)};
    d.pins2 = std::vector<Node>{N(1, "C")};
    // An empty list is assigned on purpose, which is not the same as leaving the optional list
    // unset.
    d.pins3 = std::vector<Node>{};
    d.part.groups = {Group{N(1, "G"), {N(1, "A")}}};
    d.part.macrefs = {Macref{"M1", "U1", {N(1, "A")}}};
    d.part.signature = "S";
    d.part.collector = "C";
    d.part.sections = {
        Section{65, "e", {N(301), N(24, {N(1, "Y"), N(1, "A")}),
                          N(40, {N(1, "A"), N(70, {N(24, {N(1, "Z"), N(1, "B")})}), N(72, {N(24, {N(1, "Z"), N(1, "C")})})}),
                          N(35, {N(1, "S"), N(0, {N(4, "0"), N(0, {N(24, {N(1, "W"), N(1, "A")})})})})},
                {}},
        Section{71, "s", {N(40, {N(1, "A"), N(70, {N(101)}), N(72, {N(102)})}), N(41, {N(30), N(101)})}, {}},
        Section{81, "", {N(10, {N(2, "S0"), N(16, {N(27, {N(3, "G"), N(2, "S1")})}), N(28, {N(2, "S0")})}),
                         N(24, {N(2, "S1"), N(54, {N(1, "A")})}), N(82), N(24, {N(3, "G"), N(1, "A")})},
                N(5, "n", {N(2, "S0"), N(2, "S1")})},
    };
    return d;
}

// Runs every reader and getter in the calling order, ignoring statuses.
void walk_everything() {
    TreeNode n;
    DesignSummary s;
    int16_t kind = 0;
    if (tree_read_status() != 0) return;
    tree_check_status("VECSTEP");
    tree_get_design_name(&n);
    tree_scan(&s);
    tree_read_header();
    tree_get_title(&n);
    // The undamaged design has one macro; up to three rounds leave room for copies a damaged file
    // may appear to have.
    for (int i = 0; i < 3; ++i) {
        if (tree_read_macro() != 0) break;
        tree_read_groups();
        tree_get_next_group(&n);
        tree_read_macrefs();
        tree_get_next_macref(&n);
        tree_read_signature();
        tree_read_collector();
        tree_read_part_sections();
    }
    tree_read_chip();
    tree_get_chip(&n);
    tree_read_pins();
    tree_get_pins(&n);
    tree_get_pins2(&n);
    tree_get_pins3(&n);
    tree_read_groups();
    // Runs until the getter returns a non-zero status, so it depends on that series coming to an
    // end.
    while (tree_get_next_group(&n) == 0) {
    }
    tree_read_macrefs();
    while (tree_get_next_macref(&n) == 0) {
    }
    tree_read_signature();
    tree_get_signature(&n);
    tree_read_collector();
    tree_get_collector(&n);
    // The releases run whether or not the read before them succeeded, and three rounds also ask
    // for groups beyond those the design has.
    for (int g = 0; g < 3; ++g) {
        if (tree_read_equations() == 0)
            for (int i = 0; i < 50 && tree_get_next_equation_tree(&n) == 0; ++i) {
            }
        tree_release_equations();
        if (tree_read_statements() == 0)
            for (int i = 0; i < 50 && tree_get_next_statement(&n) == 0; ++i) {
            }
        tree_release_statements();
        if (tree_read_state() == 0) {
            // The cap of 50 is far above the item counts in the design and ends the loop if a
            // damaged count keeps the getter answering.
            for (int i = 0; i < 50 && tree_get_next_state_statement(&n, &kind) == 0; ++i) {
            }
            // The one-item loader is called in both modes, in whole mode after the getter has
            // already gone through the group.
            for (int i = 0; i < 50 && tree_load_next_state_items() == 0; ++i) {
            }
            for (int i = 0; i < 50 && tree_get_next_condition(&n) == 0; ++i) {
            }
        }
        tree_release_state();
    }
    tree_release_all();
}

struct Hostile : vantor_test::TreeFileTest {};

// Each of the 300 rounds damages a fresh copy and walks it in both modes, which makes 600 walks.
// Nothing is asserted about the statuses; the test passes by getting through them all.
TEST_F(Hostile, DamagedCopiesOfADesign) {
    std::vector<std::string> lines = tree_lines(rich_design());
    // The fixed seed gives the same damage on every run, so a failing round can be repeated.
    std::mt19937 rng(1234);
    const int16_t codes[] = {-9, -6, -5, -4, -3, -2, -102, -200, 0, 1, 18, 24, 27, 28, 35, 40, 41, 60,
                             65, 71, 81, 82, 300, 301, 500, 512, 523, 703, 801, 802};
    for (int round = 0; round < 300; ++round) {
        std::vector<std::string> damaged = lines;
        int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            // Starts at index 2 to leave the two status lines alone. Damage there could make
            // walk_everything return at its first check and leave the other readers untried.
            std::size_t at = 2 + rng() % (damaged.size() - 2);
            switch (rng() % 5) {
            case 0: damaged.erase(damaged.begin() + static_cast<long>(at)); break;
            // The copied line may come from anywhere, the status lines included, so text of quite
            // another form can turn up within a section.
            case 1: damaged.insert(damaged.begin() + static_cast<long>(at), damaged[rng() % damaged.size()]); break;
            case 2: {
                // Levels run from -1 to 4, so the record may close a list, move to another parent
                // or nest too deep.
                int level = static_cast<int>(rng() % 6) - 1;
                damaged[at] = std::to_string(level) + " " + std::to_string(codes[rng() % std::size(codes)]) + " T";
                break;
            }
            // A level of up to 299 lies far below any parent the lines before it could have
            // opened.
            case 3: damaged[at] = std::to_string(rng() % 300) + " 1 X"; break;
            // Adds 0 to 119 characters, enough to push many texts past the 79 that a record may
            // hold.
            default: damaged[at] += std::string(rng() % 120, 'Q'); break;
            }
        }
        for (bool one_item : {false, true}) {
            // Needed before each walk, since a fatal jump can leave the previous one without its
            // releases.
            vantor_test::reset_tree_library();
            use_lines(damaged);
            tree_set_one_item_mode(one_item);
            try {
                walk_everything();
            } catch (const MsgFatalJump&) {
                // An oversized block is the allocator's fatal report, not a crash.
            }
            // Done after every walk, so that messages from a fatal report do not carry over into
            // the next.
            msg_reset_for_test();
        }
    }
    SUCCEED();
}

// 300 children do not fit in eight bits, where the count would wrap to 44. The read must refuse
// with 29, and no pin list may remain for the getter, which answers 15.
TEST_F(Hostile, ChildCountBeyondEightBitsInAPinList) {
    Design d;
    std::vector<Node> many;
    for (int i = 0; i < 300; ++i) many.push_back(N(4, std::to_string(i)));
    d.pins = {N(1, "A", many)};
    use(d);
    ASSERT_EQ(tree_read_status(), 0);
    EXPECT_EQ(tree_read_pins(), 29);
    TreeNode n;
    EXPECT_EQ(tree_get_pins(&n), 15);
}

// Cuts the file after every third line, starting with an empty one. The complete file is never
// among them, so the scan has to fail each time.
TEST_F(Hostile, TruncatedFilesAndEmptyOnes) {
    std::vector<std::string> lines = tree_lines(rich_design());
    for (std::size_t keep = 0; keep < lines.size(); keep += 3) {
        vantor_test::reset_tree_library();
        use_lines(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(keep)));
        DesignSummary s;
        EXPECT_NE(tree_scan(&s), 0) << keep;
        // Walks on after the refused scan without a reset, so the readers also run on the state
        // that failure left.
        walk_everything();
    }
}

}  // namespace
