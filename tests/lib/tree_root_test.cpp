// The design root and its readers, walked in the converter's order (each
// MACRO, then the CHIP part), and the releases.
#include <gtest/gtest.h>

#include "lib/mem.h"
#include "lib/symbol_table.h"
#include "lib/tree_reader.h"
#include "tests/support/tree_fixture.h"

using namespace tree_writer;

namespace {

// Builds a code 24 node whose first child is the left side and whose second is the right, both
// with code 1. The tests tell equations apart by children[0].text, so eq("Y", "A") is recognised
// by its "Y".
Node eq(const char* left, const char* right) { return N(24, {N(1, left), N(1, right)}); }

// The MACRO and the CHIP part carry the same kinds of blocks under different texts: MG and G, MSIG
// and S1, MCOL and C1, meq and deq. The same read calls serve both parts, so a reader that took
// the wrong part would return the other text. Keep the texts distinct when changing this design.
Design macro_design() {
    Macro m;
    m.name = "MAC1";
    m.type = 30;
    m.number = "8";
    m.pins = {N(1, "MA", {N(4, "1")}), N(1, "MB", {N(4, "2")}), N(1, "MC", {N(4, "3")})};
    m.part.groups = {Group{N(1, "MG"), {N(1, "MA")}}};
    m.part.macrefs = {Macref{"INNER", "I1", {N(1, "MA")}}};
    m.part.signature = "MSIG";
    m.part.collector = "MCOL";
    m.part.sections = {Section{65, "meq", {eq("MA", "MB")}, {}}};
    Design d;
    d.macros = {m};
    // Two blanks stand inside the name, so dropping a single one is not enough to give the
    // expected "MYCHIP".
    d.chip_name = "MY  CHIP";
    d.pins = {N(1, "A"), N(1, "B")};
    d.part.groups = {Group{N(1, "G", {N(4, "7")}), {N(1, "A"), N(1, "B")}}};
    d.part.macrefs = {Macref{"MAC1", "U1", {N(1, "A"), N(1, "B")}}};
    d.part.signature = "S1";
    d.part.collector = "C1";
    d.part.sections = {Section{65, "deq", {eq("Y", "A")}, {}}};
    return d;
}

struct Root : vantor_test::TreeFileTest {};

// Each block is read, checked and released before the next one is read. Which part the shared
// calls answer for depends on the position in the walk: once tree_read_macro has returned 0 they
// work on the MACRO, and once it has answered 31 and the chip has been read they work on the
// design part.
TEST_F(Root, MacroThenChipPartInTheConvertersOrder) {
    use(macro_design());
    // Taken after the tree file is written and before the first read, so the comparison at the end
    // covers what the walk itself allocates. The inner block closes before that comparison, which
    // also destroys the summary and the node.
    int32_t start = mem_current_total();
    {
        DesignSummary summary;
        ASSERT_EQ(tree_read_status(), 0);
        ASSERT_EQ(tree_scan(&summary), 0);
        ASSERT_EQ(summary.macro_count, 1);
        const MacroSummary& ms = *summary.macros[0];
        EXPECT_EQ(ms.group_count, 1);
        EXPECT_EQ(ms.collector_lines, 2);

        ASSERT_EQ(tree_read_header(), 0);
        tree_release_header();

        ASSERT_EQ(tree_read_macro(), 0);
        MacroRecord* m = tree_current_macro();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->code, 500);
        EXPECT_EQ(m->name, "MAC1");
        EXPECT_EQ(m->type, 30);
        EXPECT_EQ(m->number, 8);
        ASSERT_EQ(m->pin_count, 3);
        EXPECT_EQ(m->pins[2].children[0].text, "3");
        // Empties the pins but keeps the record: m stays valid, and the groups are checked through
        // the same pointer below. The pins have to be checked before this call.
        tree_release_macro_header();
        EXPECT_EQ(m->pin_count, 0);
        EXPECT_TRUE(m->pins.empty());

        ASSERT_EQ(tree_read_groups(), 0);
        ASSERT_EQ(m->groups.size(), 1u);
        EXPECT_EQ(m->groups[0].name.text, "MG");
        tree_release_groups();
        ASSERT_EQ(tree_read_macrefs(), 0);
        // One node serves all the get calls of the walk. Its contents change with each successful
        // get, so the checks on it must come before the next one.
        TreeNode node;
        ASSERT_EQ(tree_get_next_macref(&node), 0);
        EXPECT_EQ(node.code, 703);
        // A MACREF comes back as one flat node: its two texts first, then its pins. INNER, I1 and
        // the single pin MA make three children.
        ASSERT_EQ(node.child_count(), 3);
        EXPECT_EQ(node.children[0].code, 1);
        EXPECT_EQ(node.children[0].text, "INNER");
        EXPECT_EQ(node.children[1].text, "I1");
        EXPECT_EQ(node.children[2].text, "MA");
        // The part holds one MACREF, so the second call meets the end of the list. 30 is the
        // answer for that; the group reader uses 16 for the same case.
        EXPECT_EQ(tree_get_next_macref(&node), 30);
        tree_release_macrefs();
        ASSERT_EQ(tree_read_signature(), 0);
        ASSERT_NE(tree_signature_item(), nullptr);
        EXPECT_EQ(tree_signature_item()->node.code, 801);
        EXPECT_EQ(tree_signature_item()->node.text, "MSIG");
        tree_release_signature();
        ASSERT_EQ(tree_read_collector(), 0);
        ASSERT_NE(tree_collector_item(), nullptr);
        EXPECT_EQ(tree_collector_item()->node.text, "MCOL");
        tree_release_collector();
        ASSERT_EQ(tree_read_equations(), 0);
        ASSERT_NE(tree_current_equation_group(), nullptr);
        EXPECT_EQ(tree_current_equation_group()->text, "meq");
        ASSERT_EQ(tree_get_next_equation(&node), 0);
        EXPECT_EQ(node.children[0].text, "MA");
        tree_release_equations();
        EXPECT_EQ(tree_read_macro(), 31);  // no further MACRO
        tree_release_macros();

        ASSERT_EQ(tree_read_chip(), 0);
        ASSERT_EQ(tree_get_chip(&node), 0);
        EXPECT_EQ(node.text, "MYCHIP");  // blanks removed
        ASSERT_EQ(tree_read_pins(), 0);
        ASSERT_EQ(tree_get_pins(&node), 0);
        EXPECT_EQ(node.child_count(), 2);
        tree_release_chip_line();
        tree_release_pins();
        // The call that gave MG while the MACRO was current has to give the CHIP part's G now.
        ASSERT_EQ(tree_read_groups(), 0);
        ASSERT_EQ(tree_get_next_group(&node), 0);
        EXPECT_EQ(node.code, 512);
        // The group's name is the first child and the pins follow it: G, A and B make three, so
        // the last pin is children[2].
        ASSERT_EQ(node.child_count(), 3);
        EXPECT_EQ(node.children[0].text, "G");
        EXPECT_EQ(node.children[0].children[0].text, "7");  // the name's sub-record
        EXPECT_EQ(node.children[2].text, "B");
        EXPECT_EQ(tree_get_next_group(&node), 16);
        tree_release_groups();
        ASSERT_EQ(tree_read_macrefs(), 0);
        MacrefRecord* r = tree_next_macref_record();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->first_text, "MAC1");
        EXPECT_EQ(r->nodes.size(), 2u);
        tree_release_macrefs();
        ASSERT_EQ(tree_read_signature(), 0);
        ASSERT_EQ(tree_get_signature(&node), 0);
        EXPECT_EQ(node.text, "S1");
        tree_release_signature();
        ASSERT_EQ(tree_read_collector(), 0);
        ASSERT_EQ(tree_get_collector(&node), 0);
        EXPECT_EQ(node.code, 802);
        EXPECT_EQ(node.text, "C1");
        tree_release_collector();
        ASSERT_EQ(tree_read_equations(), 0);
        EXPECT_EQ(tree_current_equation_group()->text, "deq");
        ASSERT_EQ(tree_get_next_equation(&node), 0);
        EXPECT_EQ(node.children[0].text, "Y");
        tree_release_equations();
        // The blocks were released one by one, but the root is still held through the status
        // record. Both calls must run before the total is compared.
        tree_release_all();
        tree_reset();
    }
    EXPECT_EQ(mem_current_total(), start);
}

// With no MACRO in the file the root is still built, but its macros pointer stays null, so callers
// must test it before use. The first tree_read_macro already gives the end answer 31.
TEST_F(Root, DesignWithoutMacrosHasNoMacroTable) {
    use(Design{});
    ASSERT_EQ(tree_read_status(), 0);
    ASSERT_NE(tree_design_root(), nullptr);
    EXPECT_EQ(tree_design_root()->macros, nullptr);
    EXPECT_EQ(tree_read_macro(), 31);
    EXPECT_EQ(tree_current_macro(), nullptr);
}

// Within a round the second request for the chip or the pins answers 1, and so does the request
// for the whole chip part, whose pieces are gone by then. The second round repeats the same reads
// on the same file and gets 0 again because tree_reset ran in between.
TEST_F(Root, ChipNameAndPinsAreHandedOutOncePerReset) {
    Design d;
    d.pins = {N(1, "A")};
    use(d);
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(tree_read_status(), 0) << round;
        ASSERT_EQ(tree_read_chip(), 0) << round;
        ASSERT_EQ(tree_read_pins(), 0) << round;
        EXPECT_EQ(tree_read_pins(), 1);
        EXPECT_EQ(tree_read_chip(), 1);
        EXPECT_EQ(tree_read_chip_part(), 1);
        tree_reset();
    }
}

// Reading an absent signature succeeds with 0; the absence shows in the null item and in the 32
// from tree_get_signature. A caller must therefore not take the 0 as proof that there is an item.
TEST_F(Root, AbsentSignatureHoldsNoItem) {
    Design d;
    d.pins = {N(1, "A")};
    use(d);
    ASSERT_EQ(tree_read_status(), 0);
    EXPECT_EQ(tree_read_signature(), 0);
    EXPECT_EQ(tree_signature_item(), nullptr);
    TreeNode node;
    EXPECT_EQ(tree_get_signature(&node), 32);
    EXPECT_EQ(tree_get_collector(&node), 36);
    EXPECT_EQ(tree_get_next_group(&node), 16);
    EXPECT_EQ(tree_get_next_macref(&node), 30);
    // The file does have a chip and a pin, but neither was read in this test, so the get calls
    // answer 14 and 15. Getting does not trigger reading.
    EXPECT_EQ(tree_get_chip(&node), 14);
    EXPECT_EQ(tree_get_pins(&node), 15);
}

TEST_F(Root, ChipPartAsOneSection) {
    Design d;
    d.pins = {N(1, "A"), N(1, "B")};
    // A list that is present but empty, which is not the same as an absent one: tree_get_pins2
    // still returns 0 and hands out a node with no children.
    d.pins2 = std::vector<Node>{};
    d.pins3 = std::vector<Node>{N(1, "E")};
    use(d);
    ASSERT_EQ(tree_read_status(), 0);
    ASSERT_EQ(tree_read_header(), 0);
    ASSERT_EQ(tree_read_chip_part(), 0);
    TreeNode node;
    ASSERT_EQ(tree_get_chip(&node), 0);
    EXPECT_EQ(node.text, "CHIP1");
    ASSERT_EQ(tree_get_pins(&node), 0);
    EXPECT_EQ(node.child_count(), 2);
    ASSERT_EQ(tree_get_pins2(&node), 0);
    EXPECT_EQ(node.child_count(), 0);
    ASSERT_EQ(tree_get_pins3(&node), 0);
    ASSERT_EQ(node.child_count(), 1);
    EXPECT_EQ(node.children[0].text, "E");
    EXPECT_EQ(tree_chip_part_read(60), 1);
    // A code that names no part gives -1, so a caller that tests for nonzero would take it as
    // read.
    EXPECT_EQ(tree_chip_part_read(99), -1);
    // The pin ranges: start at the chip number, the first list's length after it.
    EXPECT_EQ(tree_in_pin_range1(20), 0);
}

TEST_F(Root, OneItemModeReleasesThePinListsAsTheyAreHandedOut) {
    Design d;
    d.pins = {N(1, "A")};
    use(d);
    // The mode is set before the first read, so the whole walk runs in it.
    tree_set_one_item_mode(1);
    ASSERT_EQ(tree_read_status(), 0);
    ASSERT_EQ(tree_read_chip(), 0);
    ASSERT_EQ(tree_read_pins(), 0);
    TreeNode node;
    ASSERT_EQ(tree_get_pins(&node), 0);
    EXPECT_EQ(node.child_count(), 1);
    // The handed-out node keeps its one child while the chip record's own list is empty, so in
    // this mode the list can be fetched from the node but no longer from the root.
    EXPECT_TRUE(tree_design_root()->chip->pins.empty());
}

// Follows the root's lifetime from the bottom up: the part's sections go with their last group,
// the root outlives the header and chip releases, and tree_release_all removes it.
TEST_F(Root, ReleasingTheLastGroupFreesThePartsSectionGroups) {
    Design d;
    d.pins = {N(1, "A")};
    d.part.sections = {Section{65, "", {eq("Y", "A")}, {}}};
    use(d);
    ASSERT_EQ(tree_read_status(), 0);
    ASSERT_EQ(tree_read_pins(), 0);
    ASSERT_NE(tree_design_root()->sections, nullptr);
    ASSERT_EQ(tree_read_equations(), 0);
    // This reference points into the current group, so it must not be used after
    // tree_release_equations below.
    EquationItem& item = tree_current_equation_group()->items[0];
    ASSERT_EQ(item.plain->right.symbol_table, 0);
    // symbol_index counts from 0 and sym_entry from 1, hence the + 1. The text is copied into a
    // string so that it can be compared after the item is freed.
    std::string entry = sym_entry(item.plain->right.symbol_index + 1);
    tree_free_equation_item(&item);
    EXPECT_TRUE(item.taken);
    EXPECT_EQ(sym_entry(1), entry);  // the table's entry stays
    tree_release_equations();
    EXPECT_EQ(tree_design_root()->sections, nullptr);
    tree_release_header();
    tree_release_chip();
    ASSERT_NE(tree_design_root(), nullptr);  // the status record is still held
    tree_release_all();
    EXPECT_EQ(tree_design_root(), nullptr);
    EXPECT_EQ(tree_read_status(), 0);  // builds the root again
    EXPECT_NE(tree_design_root(), nullptr);
    TreeNode name;
    ASSERT_EQ(tree_get_design_name(&name), 0);
    EXPECT_EQ(name.text, "DESIGN");
}

// Calls each release twice in a row, from the single MACRO up to everything, so a release has to
// cope with records that are already gone.
TEST_F(Root, ReleasesAreHarmlessTwice) {
    use(macro_design());
    ASSERT_EQ(tree_read_status(), 0);
    ASSERT_EQ(tree_read_macro_block(), 0);
    TreeNode node;
    ASSERT_EQ(tree_get_macro(&node), 0);
    // The node carries the MACRO's type as its code and the number as the code of its first child:
    // type 30 and number "8" give 30 and 8.
    EXPECT_EQ(node.code, 30);
    EXPECT_EQ(node.text, "MAC1");
    EXPECT_EQ(node.children[0].code, 8);
    ASSERT_EQ(tree_get_macro_pins(&node), 0);
    EXPECT_EQ(node.child_count(), 3);
    EXPECT_EQ(tree_macro_part_read(499), 1);
    tree_release_macro();
    tree_release_macro();
    tree_release_macros();
    tree_release_macros();
    tree_release_chip();
    tree_release_chip();
    tree_release_all();
    tree_release_all();
    EXPECT_EQ(tree_get_macro(&node), 31);
}

// tree_read_all needs no tree_read_status before it. The equations count is 1 for the MACRO
// because it counts sections here, and after the release and the reset the memory total is back
// where it began.
TEST_F(Root, ReadAllReadsEveryPart) {
    use(macro_design());
    int32_t start = mem_current_total();
    ASSERT_EQ(tree_read_all(), 0);
    ASSERT_NE(tree_design_root(), nullptr);
    ASSERT_NE(tree_design_root()->chip, nullptr);
    EXPECT_EQ(tree_design_root()->chip->groups.size(), 1u);
    EXPECT_EQ(tree_design_root()->macros->records[0].sections.equations.size(), 1u);
    tree_release_all();
    tree_reset();
    EXPECT_EQ(mem_current_total(), start);
}

}  // namespace

namespace {

TEST_F(Root, ChipFoundPastUnreadMacrosAndHeaderReadLate) {
    use(macro_design());
    ASSERT_EQ(tree_read_status(), 0);
    ASSERT_EQ(tree_read_chip(), 0);  // the MACRO's name record is not taken for the CHIP's
    TreeNode node;
    ASSERT_EQ(tree_get_chip(&node), 0);
    EXPECT_EQ(node.text, "MYCHIP");
    // The header stands before the CHIP block in the file but is asked for after it, so the reader
    // has to go back for it. The pins read next must still be the CHIP's A and B, not the MACRO's
    // MA.
    ASSERT_EQ(tree_read_header(), 0);
    ASSERT_EQ(tree_get_title(&node), 0);
    EXPECT_EQ(node.text, "title");
    ASSERT_EQ(tree_read_pins(), 0);
    ASSERT_EQ(tree_get_pins(&node), 0);
    ASSERT_EQ(node.child_count(), 2);
    EXPECT_EQ(node.children[0].text, "A");
    // The design part is current now: its GROUP, not the MACRO's.
    EXPECT_EQ(tree_current_macro(), nullptr);
    ASSERT_EQ(tree_read_groups(), 0);
    ASSERT_EQ(tree_get_next_group(&node), 0);
    EXPECT_EQ(node.children[0].text, "G");
    ASSERT_EQ(tree_read_equations(), 0);
    EXPECT_EQ(tree_current_equation_group()->text, "deq");
}

}  // namespace

namespace {

// Both files have the same shape and differ in the design name, the pin and the statement, so
// anything kept from the first file shows up as a wrong text in the second round.
TEST_F(Root, ResetThenASecondTreeFile) {
    Design first;
    first.status_line = "FIRST N N N N N N";
    first.pins = {N(1, "A")};
    first.part.sections = {Section{71, "", {N(101, "ONE")}, {}}};
    Design second;
    second.status_line = "SECOND N N N N N N";
    second.pins = {N(1, "B")};
    second.part.sections = {Section{71, "", {N(101, "TWO")}, {}}};
    std::string first_path = tree_writer::write_tree(dir.path(), first, "FIRST.TRE");
    std::string second_path = tree_writer::write_tree(dir.path(), second, "SECOND.TRE");
    // Per file, the first word of the status line, read back as the design name, and the text of
    // its one statement.
    const char* expected[][2] = {{"FIRST", "ONE"}, {"SECOND", "TWO"}};
    const std::string* paths[] = {&first_path, &second_path};
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(tree_set_file_name(paths[i]->c_str()), 0);
        ASSERT_EQ(tree_read_status(), 0);
        TreeNode n;
        ASSERT_EQ(tree_get_design_name(&n), 0);
        EXPECT_EQ(n.text, expected[i][0]);
        ASSERT_EQ(tree_read_header(), 0);
        ASSERT_EQ(tree_read_chip(), 0);
        ASSERT_EQ(tree_read_pins(), 0);
        ASSERT_EQ(tree_read_statements(), 0);
        ASSERT_EQ(tree_get_next_statement(&n), 0);
        EXPECT_EQ(n.text, expected[i][1]);
        tree_release_statements();
        // Without this reset the second round would meet the chip and pins as already handed out
        // and get 1 instead of 0.
        EXPECT_EQ(tree_reset(), 0);
    }
}

}  // namespace
