// A whole design walked in the batch programs' calling order, normally and
// in one-item mode: every item and status, and the counted total back where
// it started after the releases.
#include <gtest/gtest.h>

#include "lib/mem.h"
#include "lib/symbol_table.h"
#include "lib/tree_reader.h"
#include "tests/support/tree_fixture.h"

using namespace tree_writer;

namespace {

// Builds the design that the walk below reads back item by item, so a change to a node here needs
// the matching expectation changed too. The section list holds two equation groups with the 523
// separator between them, then a statement section, then a state section.
Design walk_design() {
    Design d;
    d.status_line = "WALKER N N x N N N";
    d.numbers_line = "3 17";
    // The 73 entry has no text here but is read back as NC, and the 74 in pins3 as VCC: the reader
    // supplies both names from the code. The 18 entry nests its pin C one level down.
    d.pins = {N(1, "A"), N(1, "B"), N(18, {N(1, "C")}), N(73)};
    d.pins2 = std::vector<Node>{N(1, "D")};
    d.pins3 = std::vector<Node>{N(74)};
    // The 301 node is not an item of its own but sets the mode of the equation after it. Four
    // nodes therefore give an item_count of 3, with 301 found in items[1].mode.
    Section eq1{65, "first", {}, {}};
    eq1.items = {
        N(24, {N(1, "Y"), N(1, "A")}),
        N(301),
        N(10, {N(1, "Q"), N(1, "B")}),
        N(40, {N(1, "A"), N(70, {N(24, {N(1, "Z"), N(1, "B")})}), N(72, {N(24, {N(1, "Z"), N(1, "C")})})}),
    };
    // Here 300 stands before the first equation, so three nodes give two items. The CASE lists its
    // values and bodies flat, as 4, 0, 4, 0, and the getter pairs them into two branches.
    Section eq2{65, "second", {}, {}};
    eq2.items = {
        N(300),
        N(24, {N(1, "W"), N(1, "D")}),
        N(35, {N(1, "S"), N(0, {N(4, "0"), N(0, {N(24, {N(1, "W"), N(1, "A")})}), N(4, "1"),
                                N(0, {N(24, {N(1, "W"), N(1, "B")})})})}),
    };
    Section sim{71, "test", {}, {}};
    sim.items = {
        N(101, "SETF", {N(1, "A")}),
        N(40, {N(24, {N(1, "A"), N(4, "1")}), N(70, {N(102, "CHECK", {N(1, "Y")})}),
               N(72, {N(103, "CLOCKF", {N(1, "CLK")})})}),
        N(41, {N(30, "TO", {N(1, "I"), N(4, "3")}), N(101, "SETF", {N(1, "B")})}),
    };
    // The scan counts 3 state items: the 10, the 24 and the 82. It also gives 3 for the
    // conditions, although only two equations follow the 82, so that count is not the number of
    // conditions the getters hand out.
    Section state{81, "", {}, N(5, "names", {N(2, "S0"), N(2, "S1")})};
    state.items = {
        N(10, {N(2, "S0"), N(16, {N(27, {N(3, "GO"), N(2, "S1")}), N(27, {N(3, "STOP"), N(2, "S0")})}),
               N(28, {N(27, {N(3, "X"), N(2, "S1")}), N(2, "S0")})}),
        N(24, {N(2, "S1"), N(54, {N(1, "Y")})}),
        N(82),
        N(24, {N(3, "GO"), N(1, "A")}),
        N(24, {N(3, "STOP"), N(1, "B")}),
    };
    d.part.sections = {eq1, Section{523, "", {}, {}}, eq2, sim, state};
    return d;
}

// A true parameter selects one-item mode, in which items are loaded on demand instead of with
// their group.
struct DesignWalk : vantor_test::TreeFileTest, ::testing::WithParamInterface<bool> {};

// Joins the direct children into one string for comparison, with a comma after each. A child
// without text shows its code, so the pin list gives "A,B,18,NC,".
std::string texts_of_children(const TreeNode& node) {
    std::string out;
    for (const TreeNode& c : node.children) out += (c.text.empty() ? std::to_string(c.code) : c.text) + ",";
    return out;
}

// Reads, getters and releases follow one another section by section, on state the library keeps
// between calls. Checks whose failure would leave a null pointer or a missing child for the next
// lines are ASSERTs, the others EXPECTs.
TEST_P(DesignWalk, EveryItemInCallingOrder) {
    bool one_item = GetParam();
    use(walk_design());
    // Taken after use() and before the first read, so that the comparison at the end covers what
    // the reads allocate and the releases give back.
    int32_t start = mem_current_total();
    tree_set_one_item_mode(one_item ? 1 : 0);
    {
        // Both objects live in an inner block so that they are destroyed before the total is
        // compared.
        DesignSummary summary;
        TreeNode node;
        ASSERT_EQ(tree_read_status(), 0);
        EXPECT_EQ(tree_check_status("FUSEGEN"), 0);
        ASSERT_EQ(tree_get_design_name(&node), 0);
        EXPECT_EQ(node.text, "WALKER");
        ASSERT_EQ(tree_get_status_flag3(&node), 0);
        EXPECT_EQ(node.text, "x");
        ASSERT_EQ(tree_get_status_number(&node), 0);
        // The status number is the second one on the line "3 17".
        EXPECT_EQ(node.text, "17");
        ASSERT_EQ(tree_scan(&summary), 0);
        EXPECT_EQ(summary.macro_count, 0);
        EXPECT_EQ(summary.equation_sections, 2);
        // Three items in the first group and two in the second; the 301 and 300 mode nodes are not
        // counted.
        EXPECT_EQ(summary.equation_count, 5);
        EXPECT_EQ(summary.statement_count, 3);
        EXPECT_EQ(summary.state_sections, 1);
        EXPECT_EQ(summary.state_item_count, 3);
        EXPECT_EQ(summary.conditions_item_count, 3);
        EXPECT_EQ(summary.pin_lists, 2);
        // The design's section list has five entries when the 523 separator is included.
        EXPECT_EQ(summary.section_order.count, 5);

        ASSERT_EQ(tree_read_header(), 0);
        ASSERT_EQ(tree_get_title(&node), 0);
        EXPECT_EQ(node.code, 85);
        EXPECT_EQ(node.text, "title");
        ASSERT_EQ(tree_get_date(&node), 0);
        EXPECT_EQ(node.text, "date");

        ASSERT_EQ(tree_read_chip(), 0);
        ASSERT_EQ(tree_get_chip(&node), 0);
        EXPECT_EQ(node.code, 12);
        EXPECT_EQ(node.text, "CHIP1");
        ASSERT_EQ(node.child_count(), 1);
        EXPECT_EQ(node.children[0].code, 20);

        ASSERT_EQ(tree_read_pins(), 0);
        ASSERT_EQ(tree_get_pins(&node), 0);
        EXPECT_EQ(texts_of_children(node), "A,B,18,NC,");
        EXPECT_EQ(node.children[2].children[0].text, "C");
        // A pin nested under the 18 entry is bound to the symbol table just like one at the top
        // level.
        EXPECT_EQ(node.children[2].children[0].symbol_table, 0);
        ASSERT_EQ(tree_get_pins2(&node), 0);
        EXPECT_EQ(texts_of_children(node), "D,");
        ASSERT_EQ(tree_get_pins3(&node), 0);
        EXPECT_EQ(texts_of_children(node), "VCC,");

        // First EQUATIONS group: two plain equations; the IF is not handed
        // out by the plain getter.
        ASSERT_EQ(tree_read_equations(), 0);
        // The group pointer, and the IfRecord reference taken from it below, are used only until
        // tree_release_equations.
        EquationGroup* g1 = tree_current_equation_group();
        ASSERT_NE(g1, nullptr);
        EXPECT_EQ(g1->text, "first");
        EXPECT_EQ(g1->item_count, 3);
        ASSERT_EQ(tree_get_next_equation(&node), 0);
        EXPECT_EQ(node.code, 24);
        EXPECT_EQ(texts_of_children(node), "Y,A,");
        // A pin name is bound to its entry; Y names no pin and stays unbound.
        EXPECT_EQ(node.children[1].symbol_table, 0);
        EXPECT_EQ(node.children[0].symbol_table, 255);
        ASSERT_EQ(tree_get_next_equation(&node), 0);
        EXPECT_EQ(node.code, 10);
        EXPECT_EQ(texts_of_children(node), "Q,B,");
        EXPECT_EQ(g1->items[1].mode, 301);
        if (one_item) {
            // The IF is loaded by the next call, which the plain getter passes over.
            EXPECT_EQ(tree_get_next_equation(&node), 17);
            ASSERT_NE(g1->items[2].if_record, nullptr);
        } else {
            ASSERT_NE(g1->items[2].if_record, nullptr);
        }
        const IfRecord& ifr = *g1->items[2].if_record;
        EXPECT_EQ(ifr.condition.text, "A");
        ASSERT_EQ(ifr.then_items.size(), 1u);
        ASSERT_EQ(ifr.else_items.size(), 1u);
        EXPECT_EQ(ifr.else_items[0].plain->right.text, "C");
        // The end status is stable: in one-item mode this is the second call in a row to get 17.
        EXPECT_EQ(tree_get_next_equation(&node), 17);
        tree_release_equations();

        // Second group, after the separator: a plain equation and a CASE.
        ASSERT_EQ(tree_read_equations(), 0);
        EquationGroup* g2 = tree_current_equation_group();
        ASSERT_NE(g2, nullptr);
        EXPECT_EQ(g2->text, "second");
        EXPECT_EQ(g2->item_count, 2);
        // This getter also hands out structured items, so the CASE arrives as a node where the
        // plain getter passed over the IF.
        ASSERT_EQ(tree_get_next_equation_tree(&node), 0);
        EXPECT_EQ(node.code, 24);
        EXPECT_EQ(texts_of_children(node), "W,D,");
        EXPECT_EQ(g2->items[0].mode, 300);
        ASSERT_EQ(tree_get_next_equation_tree(&node), 0);
        EXPECT_EQ(node.code, 35);
        ASSERT_EQ(node.child_count(), 2);
        EXPECT_EQ(node.children[0].text, "S");
        ASSERT_EQ(node.children[1].child_count(), 2);  // two branches
        EXPECT_EQ(node.children[1].children[1].children[0].text, "1");
        // The path runs from the branch list to the second branch, its body, the equation in it
        // and that equation's right side, which is B.
        EXPECT_EQ(node.children[1].children[1].children[1].children[0].children[1].text, "B");
        EXPECT_EQ(tree_get_next_equation_tree(&node), 17);
        EXPECT_EQ(tree_read_equations(), 1);  // no third group
        tree_release_equations();

        ASSERT_EQ(tree_read_statements(), 0);
        ASSERT_EQ(tree_get_next_statement(&node), 0);
        EXPECT_EQ(node.code, 101);
        EXPECT_EQ(node.text, "SETF");
        ASSERT_EQ(tree_get_next_statement(&node), 0);
        EXPECT_EQ(node.code, 40);
        ASSERT_EQ(node.child_count(), 4);  // condition, THEN, inserted ELSE, ELSE part
        EXPECT_EQ(node.children[0].code, 24);
        EXPECT_EQ(node.children[1].code, 70);
        EXPECT_EQ(node.children[2].code, 72);
        EXPECT_EQ(node.children[2].child_count(), 0);
        // The ELSE part from the file is the fourth child, so code looking for its contents must
        // go past the empty 72 node.
        EXPECT_EQ(node.children[3].children[0].text, "CLOCKF");
        ASSERT_EQ(tree_get_next_statement(&node), 0);
        EXPECT_EQ(node.code, 41);
        ASSERT_EQ(node.child_count(), 2);
        EXPECT_EQ(node.children[0].code, 30);  // the FOR node first
        EXPECT_EQ(node.children[1].text, "SETF");
        // Each series has its own end status: 17 for equations, 22 for statements, 21 for
        // conditions.
        EXPECT_EQ(tree_get_next_statement(&node), 22);
        tree_release_statements();

        ASSERT_EQ(tree_read_state(), 0);
        StateGroup* sg = tree_current_state_group();
        ASSERT_NE(sg, nullptr);
        EXPECT_EQ(sg->text, "names");
        ASSERT_EQ(sg->state_names.size(), 2u);
        EXPECT_EQ(sg->state_names[1], "S1");
        // The modes part here. Whole mode has all five entries in the order list at once, while
        // one-item mode keeps a single entry that each load replaces.
        if (!one_item) {
            ASSERT_EQ(sg->order.size(), 5u);
            // The 10 node gets kind 29, the 24 gets 31 and the 82 gets 33. The two conditions have
            // kind 0, and the state getter stops before them with status 1.
            int16_t kinds[] = {29, 31, 33, 0, 0};
            for (int i = 0; i < 5; ++i) EXPECT_EQ(sg->order[i].kind, kinds[i]) << i;
            int16_t kind = -1;
            ASSERT_EQ(tree_get_next_state_statement(&node, &kind), 0);
            EXPECT_EQ(kind, 29);
            // state node, three entries, default node
            ASSERT_EQ(node.child_count(), 5);
            EXPECT_EQ(node.children[0].text, "S0");
            // The X entry sits inside the 28 node in the file but is handed out beside GO and
            // STOP, ahead of the default state.
            EXPECT_EQ(node.children[3].children[0].text, "X");
            EXPECT_EQ(node.children[4].text, "S0");
            ASSERT_EQ(tree_get_next_state_statement(&node, &kind), 0);
            EXPECT_EQ(kind, 31);
            ASSERT_EQ(node.child_count(), 2);
            EXPECT_EQ(node.children[1].code, 54);
            ASSERT_EQ(tree_get_next_state_statement(&node, &kind), 0);
            EXPECT_EQ(kind, 33);
            EXPECT_EQ(tree_get_next_state_statement(&node, &kind), 1);
            ASSERT_EQ(tree_get_next_condition(&node), 0);
            EXPECT_EQ(node.children[0].text, "GO");
            ASSERT_EQ(tree_get_next_condition(&node), 0);
            EXPECT_EQ(node.children[1].text, "B");
            EXPECT_EQ(tree_get_next_condition(&node), 21);
        } else {
            EXPECT_EQ(tree_state_item_count(), 3);
            ASSERT_EQ(tree_load_next_state_items(), 0);
            ASSERT_EQ(sg->order.size(), 1u);
            EXPECT_EQ(sg->order[0].kind, 29);
            EXPECT_EQ(sg->transitions[0].entries.size(), 3u);
            ASSERT_EQ(tree_load_next_state_items(), 0);
            // The second load overwrites slot 0, so anything needed from the first item must be
            // taken before this call.
            EXPECT_EQ(sg->order[0].kind, 31);
            EXPECT_EQ(tree_load_next_state_items(), 1);  // the series' end
            // The conditions can be loaded only one by one here too, and each again lands in
            // entries[0].
            ASSERT_EQ(tree_load_next_conditions(), 0);
            EXPECT_EQ(sg->conditions->entries[0].first.text, "GO");
            ASSERT_EQ(tree_load_next_conditions(), 0);
            EXPECT_EQ(sg->conditions->entries[0].first.text, "STOP");
            EXPECT_EQ(sg->conditions->entries[0].second.text, "B");
            EXPECT_EQ(tree_load_next_conditions(), 1);
        }
        tree_release_state();

        tree_release_header();
        tree_release_chip_line();
        tree_release_pins();
        tree_release_all();
        EXPECT_EQ(tree_design_root(), nullptr);
        tree_reset();
    }
    // Fails if a read left a block behind that none of the releases gave back, in either mode.
    EXPECT_EQ(mem_current_total(), start);
}

INSTANTIATE_TEST_SUITE_P(Modes, DesignWalk, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OneItem" : "Whole"; });

}  // namespace
