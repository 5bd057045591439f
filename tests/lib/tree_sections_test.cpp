// The EQUATIONS, SIMULATION and STATE section readers, and how hostile
// section contents are refused.
#include <gtest/gtest.h>

#include "lib/profile.h"
#include "lib/tree_reader.h"
#include "tests/support/tree_fixture.h"

using namespace tree_writer;

namespace {

Node eq(const char* left, const char* right) { return N(24, {N(1, left), N(1, right)}); }

struct Sections : vantor_test::TreeFileTest {
    // A design whose part holds the one section given.
    void use_section(Section s) {
        Design d;
        d.pins = {N(1, "A"), N(1, "B")};
        d.part.sections = {std::move(s)};
        use(d);
        ASSERT_EQ(tree_read_status(), 0);
        ASSERT_EQ(tree_read_pins(), 0);
    }
};

TEST_F(Sections, MinimizeModes) {
    for (bool one_item : {false, true}) {
        vantor_test::reset_tree_library();
        use_fixture("minruns.tre");
        tree_set_one_item_mode(one_item);
        ASSERT_EQ(tree_read_status(), 0);
        ASSERT_EQ(tree_read_equations(), 0);
        EquationGroup* g = tree_current_equation_group();
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(g->items.size(), 4u);
        if (one_item) {
            for (int i = 0; i < 4; ++i) ASSERT_EQ(tree_load_next_equation(), 0);
        }
        // Y1 under the initial MINIMIZE_ON; Y2 after MINIMIZE_OFF; Y3 keeps it;
        // Y4 after ON directly followed by OFF.
        int16_t modes[] = {300, 301, 301, 301};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(g->items[i].mode, modes[i]) << i << " " << one_item;
        // The trailing switch holds for what follows.
        EXPECT_EQ(tree_minimize_mode(), 300) << one_item;
        EXPECT_EQ(tree_load_next_equation(), 1);
    }
}

TEST_F(Sections, TwoEquationsSectionsEachHoldTheirOwnEquations) {
    use_fixture("twoeqs.tre");
    for (bool one_item : {false, true}) {
        vantor_test::reset_tree_library();
        use_fixture("twoeqs.tre");
        tree_set_one_item_mode(one_item);
        ASSERT_EQ(tree_read_status(), 0);
        ASSERT_EQ(tree_read_equations(), 0);
        EXPECT_EQ(tree_current_equation_group()->text, "one");
        EXPECT_EQ(tree_current_equation_group()->item_count, 1);
        TreeNode n;
        ASSERT_EQ(tree_get_next_equation(&n), 0);
        EXPECT_EQ(n.children[0].text, "Y1");
        EXPECT_EQ(tree_get_next_equation(&n), 17);
        tree_release_equations();
        ASSERT_EQ(tree_read_equations(), 0);
        EXPECT_EQ(tree_current_equation_group()->text, "two");
        ASSERT_EQ(tree_get_next_equation(&n), 0);
        EXPECT_EQ(n.children[0].text, "Y2");
        ASSERT_EQ(tree_get_next_equation(&n), 0);
        EXPECT_EQ(n.code, 10);
        EXPECT_EQ(n.children[0].text, "Y3");
        EXPECT_EQ(tree_get_next_equation(&n), 17);
        EXPECT_EQ(tree_read_equations(), 1);  // no third section
        tree_release_equations();
        // Once every group was handed back, reading starts again at the first.
        ASSERT_EQ(tree_read_equations(), 0);
        EXPECT_EQ(tree_current_equation_group()->text, "one");
        ASSERT_EQ(tree_get_next_equation(&n), 0);
        EXPECT_EQ(n.children[0].text, "Y1");
        tree_release_equations();
    }
}

TEST_F(Sections, RewindingStartsTheEquationsOverForASecondPass) {
    use_fixture("twoeqs.tre");
    ASSERT_EQ(tree_read_status(), 0);
    TreeNode n;
    for (int pass = 0; pass < 2; ++pass) {
        for (const char* first : {"Y1", "Y2"}) {
            ASSERT_EQ(tree_read_equations(), 0) << pass;
            ASSERT_EQ(tree_get_next_equation_notext(&n), 0);
            EXPECT_EQ(n.children[0].text, first);
        }
        ASSERT_EQ(tree_open(), 0);
    }
}

TEST_F(Sections, IfWithoutElseAndCaseWithAnOddBody) {
    use_section(Section{65, "",
                        {N(40, {N(1, "A"), N(70, {eq("Y", "B")})}),
                         N(35, {N(1, "S"), N(0, {N(4, "0"), N(0, {eq("W", "A")}), N(4, "1"), N(0, {eq("W", "B")}),
                                                 N(4, "2")})})},
                        {}});
    ASSERT_EQ(tree_read_equations(), 0);
    EquationGroup* g = tree_current_equation_group();
    ASSERT_EQ(g->items.size(), 2u);
    ASSERT_NE(g->items[0].if_record, nullptr);
    EXPECT_EQ(g->items[0].if_record->then_items.size(), 1u);
    EXPECT_TRUE(g->items[0].if_record->else_items.empty());
    ASSERT_NE(g->items[1].case_record, nullptr);
    EXPECT_EQ(g->items[1].case_record->branches.size(), 2u);
    EXPECT_EQ(g->items[1].case_record->branches[1].items[0].plain->right.text, "B");
    TreeNode n;
    EXPECT_EQ(tree_get_next_equation(&n), 17);  // neither is a plain equation
    ASSERT_EQ(tree_get_next_equation_tree(&n), 0);
    EXPECT_EQ(n.code, 40);
    EXPECT_EQ(n.child_count(), 2);  // no ELSE node
}

TEST_F(Sections, SwitchesAfterTheLastThenItemLeaveTheElseInPlace) {
    use_section(Section{65, "",
                        {N(40, {N(1, "A"), N(70, {eq("Y", "B"), N(301)}), N(72, {eq("Z", "A")})}), eq("W", "B")},
                        {}});
    ASSERT_EQ(tree_read_equations(), 0);
    EquationGroup* g = tree_current_equation_group();
    ASSERT_EQ(g->items.size(), 2u);
    const IfRecord& r = *g->items[0].if_record;
    ASSERT_EQ(r.then_items.size(), 1u);
    ASSERT_EQ(r.else_items.size(), 1u);
    EXPECT_EQ(r.else_items[0].plain->left.text, "Z");
    ASSERT_NE(g->items[1].plain, nullptr);
    EXPECT_EQ(g->items[1].plain->left.text, "W");
}

TEST_F(Sections, LeftSideOfCode52IsNotBound) {
    use_section(Section{65, "", {N(24, {N(52, "A"), N(1, "B")}), eq("A", "B")}, {}});
    ASSERT_EQ(tree_read_equations(), 0);
    EquationGroup* g = tree_current_equation_group();
    EXPECT_FALSE(g->items[0].plain->right.bound());
    EXPECT_TRUE(g->items[1].plain->right.bound());
    EXPECT_TRUE(g->items[1].plain->left.bound());
}

TEST_F(Sections, EquationTextsAndTheNoTextGetter) {
    use_section(Section{65, "", {N(24, "txt", {N(1, "Y"), N(1, "A")}), eq("Z", "B")}, {}});
    ASSERT_EQ(tree_read_equations(), 0);
    TreeNode n;
    ASSERT_EQ(tree_get_next_equation_notext(&n), 0);
    EXPECT_EQ(n.text, "");
    EXPECT_FALSE(tree_current_equation_group()->items[0].taken);  // kept outside one-item mode
    ASSERT_EQ(tree_get_next_equation_notext(&n), 0);
    EXPECT_EQ(n.children[0].text, "Z");
    EXPECT_EQ(tree_get_next_equation_notext(&n), 17);
}

TEST_F(Sections, StatementShapes) {
    use_section(Section{71, "sim",
                        {N(40, {N(1, "A"), N(70, {N(101, "SETF")})}),
                         N(43, {N(24, {N(1, "A"), N(4, "1")}), N(101, "SETF")}),
                         N(41, {N(30, "TO"), N(101, "A"), N(102, "B")}),
                         N(101, "SETF", {N(300), N(1, "A"), N(301)}), N(101, "AFTER")},
                        {}});
    ASSERT_EQ(tree_read_statements(), 0);
    SimGroup* g = tree_current_sim_group();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->text, "sim");
    ASSERT_EQ(g->count, 5);
    const Statement& if_st = g->statements[0];
    EXPECT_EQ(if_st.child_count, 1);  // THEN only: no inserted ELSE
    ASSERT_NE(if_st.pair, nullptr);
    EXPECT_EQ(if_st.pair->condition->text, "A");
    const Statement& while_st = g->statements[1];
    ASSERT_NE(while_st.pair, nullptr);
    EXPECT_EQ(while_st.pair->condition->child_count(), 2);  // the condition with its sub-records
    const Statement& for_st = g->statements[2];
    ASSERT_NE(for_st.for_node, nullptr);
    EXPECT_EQ(for_st.for_node->code, 30);
    EXPECT_EQ(for_st.child_count, 2);
    EXPECT_EQ(for_st.children[0].text, "A");
    // The MINIMIZE switches are no children, and the statements after such a
    // statement are read from their own lines.
    ASSERT_EQ(g->statements[3].child_count, 1);
    EXPECT_EQ(g->statements[3].children[0].text, "A");
    EXPECT_EQ(g->statements[4].text, "AFTER");
}

TEST_F(Sections, OneItemStatementsUseOneSlot) {
    Design d;
    d.pins = {N(1, "A")};
    d.part.sections = {Section{71, "", {N(101, "S1"), N(101, "S2")}, {}}};
    use(d);
    tree_set_one_item_mode(1);
    ASSERT_EQ(tree_read_status(), 0);
    ASSERT_EQ(tree_read_statements(), 0);
    EXPECT_EQ(tree_current_sim_group()->statements.size(), 1u);
    TreeNode n;
    ASSERT_EQ(tree_get_next_statement(&n), 0);
    EXPECT_EQ(n.text, "S1");
    ASSERT_EQ(tree_get_next_statement(&n), 0);
    EXPECT_EQ(n.text, "S2");
    EXPECT_EQ(tree_get_next_statement(&n), 22);
}

Section state_section(std::vector<Node> items, std::optional<Node> head = std::nullopt) {
    Section s{81, "", std::move(items), std::move(head)};
    return s;
}

TEST_F(Sections, StateChainsAndOutputs) {
    use_section(state_section(
        {N(10, {N(2, "S0"), N(16, {N(27, {N(3, "C1"), N(2, "S1")}), N(27, {N(3, "C2"), N(2, "S2")})}),
                N(28, {N(2, "S0")})}),
         N(24, {N(2, "S1"), N(54, {N(1, "A")})}), N(24, {N(2, "S2"), N(1, "B")})},
        N(5, "words", {N(2, "S0"), N(2, "S1"), N(2, "S2")})));
    ASSERT_EQ(tree_read_state(), 0);
    StateGroup* g = tree_current_state_group();
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->state_names.size(), 3u);
    EXPECT_EQ(g->state_names[2], "S2");
    ASSERT_EQ(g->transitions.size(), 1u);
    const StateRecord& t = g->transitions[0];
    EXPECT_EQ(t.node.text, "S0");
    ASSERT_EQ(t.entries.size(), 2u);
    EXPECT_EQ(t.entries[1].first.text, "C2");
    EXPECT_EQ(t.entries[1].second.text, "S2");
    ASSERT_NE(t.final_node, nullptr);
    EXPECT_EQ(t.final_node->text, "S0");
    ASSERT_EQ(g->outputs.size(), 1u);
    EXPECT_TRUE(g->outputs[0].entries.empty());
    ASSERT_NE(g->outputs[0].final_node, nullptr);
    EXPECT_EQ(g->outputs[0].final_node->code, 54);
    // An "=" line without an output mark is kind 285.
    ASSERT_EQ(g->kind285_nodes.size(), 1u);
    ASSERT_EQ(g->order.size(), 3u);
    EXPECT_EQ(g->order[2].kind, 285);
}

TEST_F(Sections, OrderListWithConditionsBetweenStatements) {
    use_section(state_section({N(10, {N(2, "S0"), N(2, "S1")}), N(82), N(24, {N(3, "C1"), N(1, "A")}),
                               N(24, {N(3, "C2"), N(1, "B")}), N(24, {N(2, "S1"), N(54, {N(1, "A")})})}));
    ASSERT_EQ(tree_read_state(), 0);
    StateGroup* g = tree_current_state_group();
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->order.size(), 5u);
    int16_t kinds[] = {29, 33, 0, 0, 31};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(g->order[i].kind, kinds[i]) << i;
    ASSERT_NE(g->conditions, nullptr);
    EXPECT_EQ(g->conditions->count, 2);
    EXPECT_EQ(g->conditions->entries[1].first.text, "C2");
    EXPECT_EQ(g->outputs.size(), 1u);
}

TEST_F(Sections, AssignmentAmongConditionsIsABrokenFile) {
    use_section(state_section({N(82), N(24, {N(3, "C1"), N(1, "A")}), N(10, {N(3, "C2"), N(1, "B")})}));
    EXPECT_EQ(tree_read_state(), 29);
}

TEST_F(Sections, StateReaderIsAStubInSeqfuse) {
    program_profile_set(VantorProgram::Seqfuse);
    use_section(state_section({N(10, {N(2, "S0"), N(2, "S1")})}));
    EXPECT_EQ(tree_read_state(), 0);
    EXPECT_EQ(tree_current_state_group(), nullptr);
    TreeNode n;
    EXPECT_EQ(tree_get_next_transition(&n), 0);
}

TEST_F(Sections, DeepNestingIsRefusedNotOverflowed) {
    Node inner = eq("Y", "A");
    for (int i = 0; i < 600; ++i) inner = N(40, {N(1, "A"), N(70, {inner})});
    use_section(Section{65, "", {inner}, {}});
    EXPECT_EQ(tree_read_equations(), 29);
}

TEST_F(Sections, ASectionAbsentFromThePartIsAbsent) {
    Design d;
    d.pins = {N(1, "A")};
    use(d);
    ASSERT_EQ(tree_read_status(), 0);
    EXPECT_EQ(tree_read_equations(), 1);
    EXPECT_EQ(tree_read_statements(), 1);
    EXPECT_EQ(tree_read_state(), 1);
    TreeNode n;
    EXPECT_EQ(tree_get_next_equation(&n), 17);
    EXPECT_EQ(tree_get_next_statement(&n), 22);
    int16_t kind = 0;
    EXPECT_EQ(tree_get_next_state_statement(&n, &kind), 1);
}

}  // namespace
