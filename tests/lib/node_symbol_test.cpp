// TreeNode, the line table and the symbol tables.
#include <gtest/gtest.h>

#include "lib/heap.h"
#include "lib/mem.h"
#include "lib/messages.h"
#include "lib/profile.h"
#include "lib/symbol_table.h"
#include "lib/tree_node.h"
#include "lib/tree_reader.h"
#include "tests/support/tree_fixture.h"

namespace {

struct Line {
    int16_t level;
    int16_t code;
    const char* text;
};

void load_lines(std::initializer_list<Line> lines) {
    line_table_alloc(static_cast<uint16_t>(lines.size()));
    int16_t i = 0;
    for (const Line& l : lines) line_set(i++, l.level, l.code, l.text);
    line_set_cursor(0);
}

TreeNode named(int16_t code, const char* text, std::vector<TreeNode> children = {}) {
    TreeNode n;
    n.code = code;
    n.text = text;
    for (auto& c : children) n.children.push_back(c);
    return n;
}

struct NodeTest : vantor_test::TreeFileTest {
    void TearDown() override {
        line_table_free();
        vantor_test::TreeFileTest::TearDown();
    }
};

TEST_F(NodeTest, FreshNodesAndBuffers) {
    EXPECT_TRUE(node_array_new(0).empty());
    EXPECT_TRUE(node_array_new(-3).empty());
    counted_vector<TreeNode> one = node_array_new(1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].code, 0);
    EXPECT_EQ(one[0].symbol_index, -1);
    EXPECT_EQ(one[0].symbol_table, 255);
    EXPECT_FALSE(one[0].bound());
    TreeNode* n = node_new();
    n->children = node_array_new(3);
    node_free(n);
    node_free(nullptr);
    EXPECT_EQ(str_new(0), nullptr);
    EXPECT_EQ(str_new(-1), nullptr);
    int32_t before = mem_current_total();
    char* text = str_new(5);
    ASSERT_NE(text, nullptr);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(text[i], 0) << i;
    EXPECT_GT(mem_current_total(), before);
    mem_free(text);
    EXPECT_EQ(mem_current_total(), before);
}

TEST_F(NodeTest, BuildingFromLines) {
    // A(0) with children B(1) {C(2)} and D(1); E(0) is A's sibling.
    load_lines({{0, 10, "A"}, {1, 1, "B"}, {2, 1, "C"}, {1, 1, "D"}, {0, 1, "E"}});
    TreeNode a;
    ASSERT_EQ(node_from_lines(&a), 0);
    EXPECT_EQ(a.text, "A");
    ASSERT_EQ(a.child_count(), 2);
    EXPECT_EQ(a.children[0].children[0].text, "C");
    EXPECT_EQ(a.children[1].text, "D");
    EXPECT_EQ(line_cursor(), 3);  // the subtree's last line
    line_set_cursor(4);
    TreeNode e;
    ASSERT_EQ(node_from_lines(&e), 0);
    EXPECT_EQ(e.child_count(), 0);
    EXPECT_TRUE(e.children.empty());
}

TEST_F(NodeTest, MinimizeSwitchesAreNoChildren) {
    load_lines({{0, 24, ""}, {1, 300, ""}, {1, 1, "N"}, {1, 301, ""}});
    EXPECT_EQ(node_child_count(0), 1);
    EXPECT_EQ(node_count_siblings(0), 1);
    line_set_cursor(1);
    EXPECT_EQ(node_count_siblings(1), 1);
    line_set_cursor(0);
    TreeNode n;
    ASSERT_EQ(node_from_lines(&n), 0);
    ASSERT_EQ(n.child_count(), 1);
    EXPECT_EQ(n.children[0].text, "N");  // the child is the name, not the switch
}

// Children counted line by line: the lines of the first child's level up to
// the first line above it, switches left out.
int16_t children_by_walking(uint16_t at) {
    if (at + 1 >= line_count() || line_level(at + 1) <= line_level(at)) return 0;
    int16_t level = line_level(at + 1), count = 0;
    for (uint16_t i = at + 1; i < line_count() && line_level(i) >= level; ++i)
        if (line_level(i) == level && line_code(i) != 300 && line_code(i) != 301) ++count;
    return count;
}

TEST_F(NodeTest, ChildCountsAtEveryLine) {
    // Levels that climb and fall by more than one, a first child deeper than
    // its siblings, switches at the start, in the middle and at the end.
    std::vector<std::vector<Line>> tables = {
        {{0, 10, ""}, {1, 1, "A"}, {1, 16, ""}, {2, 1, "B"}, {2, 1, "C"}, {1, 1, "D"}},
        {{0, 10, ""}, {3, 1, "A"}, {2, 1, "B"}, {3, 1, "C"}, {2, 1, "D"}, {1, 1, "E"}, {0, 1, "F"}},
        {{0, 24, ""}, {1, 300, ""}, {1, 1, "N"}, {2, 301, ""}, {2, 1, "M"}, {1, 301, ""}, {1, 1, "K"}},
        {{3, 65, ""}, {3, 10, ""}, {4, 1, "Q"}, {4, 16, ""}, {5, 17, ""}, {6, 1, "A"}, {6, 1, "B"},
         {5, 17, ""}, {6, 1, "C"}, {3, 300, ""}, {3, 10, ""}, {4, 1, "R"}, {-5, -5, ""}},
    };
    for (std::size_t t = 0; t < tables.size(); ++t) {
        const std::vector<Line>& lines = tables[t];
        line_table_alloc(static_cast<uint16_t>(lines.size()));
        for (std::size_t i = 0; i < lines.size(); ++i)
            line_set(static_cast<int16_t>(i), lines[i].level, lines[i].code, lines[i].text);
        for (uint16_t at = 0; at < line_count(); ++at) {
            line_set_cursor(at);
            EXPECT_EQ(node_child_count(line_level(at)), children_by_walking(at)) << "table " << t << " line " << at;
        }
        // A line changed after the counts were asked for counts anew.
        line_set(1, 9, 1, "X");
        line_set_cursor(0);
        EXPECT_EQ(node_child_count(line_level(0)), children_by_walking(0)) << "table " << t << " changed";
    }
}

TEST_F(NodeTest, MoreThan255ChildrenIsABrokenFile) {
    line_table_alloc(258);
    line_set(0, 0, 10, "P");
    for (int16_t i = 1; i < 258; ++i) line_set(i, 1, 1, "c");
    line_set_cursor(0);
    TreeNode n;
    EXPECT_EQ(node_from_lines(&n), 29);
    line_table_alloc(256);
    line_set(0, 0, 10, "P");
    for (int16_t i = 1; i < 256; ++i) line_set(i, 1, 1, "c");
    line_set_cursor(0);
    EXPECT_EQ(node_from_lines(&n), 0);
    EXPECT_EQ(n.child_count(), 255);
}

TEST_F(NodeTest, CursorStaysInsideTheTable) {
    load_lines({{0, 1, "A"}, {0, 1, "B"}});
    EXPECT_EQ(line_step(-1), 29);
    EXPECT_EQ(line_cursor(), 0);
    EXPECT_EQ(line_step(1), 0);
    EXPECT_EQ(line_step(1), 29);
    EXPECT_EQ(line_cursor(), 1);
    // Reads outside the table see the end record.
    EXPECT_EQ(line_level(2), -9);
    EXPECT_EQ(line_code(-1), -9);
    EXPECT_EQ(line_text(500), "");
    line_set_cursor(2);
    TreeNode n;
    EXPECT_EQ(node_from_lines(&n), 29);
}

TEST_F(NodeTest, CopyAndEquality) {
    TreeNode a = named(10, "", {named(1, "X"), named(1, "Y")});
    TreeNode copy;
    ASSERT_EQ(node_copy(&copy, &a), 0);
    EXPECT_EQ(copy.text, "");
    EXPECT_EQ(copy.children[1].text, "Y");
    EXPECT_EQ(node_equal(&a, &copy), 1);
    copy.children[0].text = "other";  // texts are never compared
    EXPECT_EQ(node_equal(&a, &copy), 1);
    copy.children[0].symbol_index = 4;
    EXPECT_EQ(node_equal(&a, &copy), 0);
    TreeNode fewer = named(10, "", {named(1, "X")});
    EXPECT_EQ(node_equal(&a, &fewer), 0);
}

TEST_F(NodeTest, FreeChildrenKeepsTheNodeAndInSeqfuseReleasesTexts) {
    TreeNode a = named(10, "top", {named(1, "X")});
    node_free_children(&a);
    EXPECT_EQ(a.text, "top");
    EXPECT_TRUE(a.children.empty());
    program_profile_set(VantorProgram::Seqfuse);
    TreeNode b = named(10, "top", {named(1, "X")});
    node_free_children(&b);
    EXPECT_EQ(b.text, "");
    TreeNode bound = named(1, "kept");
    bound.symbol_table = 1;
    bound.symbol_index = 0;
    node_free_children(&bound);
    EXPECT_EQ(bound.text, "kept");
}

TEST_F(NodeTest, LineTableRefusedAt8190LinesInSeqfuseAndTosource) {
    for (VantorProgram p : {VantorProgram::Tosource, VantorProgram::Seqfuse}) {
        program_profile_set(p);
        for (uint16_t lines : {8190, 9000}) {
            testing::internal::CaptureStdout();
            EXPECT_THROW(line_table_alloc(lines), MsgFatalJump) << lines;
            testing::internal::GetCapturedStdout();
        }
        EXPECT_EQ(line_table_alloc(8189), 0);
        EXPECT_EQ(line_count(), 8189);
    }
}

// The refusal is a fatal report to the program's recovery point, so its
// finish (outputs, trailer) runs as after any other.
TEST_F(NodeTest, RefusalMessageNamesTheOneItemOption) {
    program_profile_set(VantorProgram::Tosource);
    testing::internal::CaptureStdout();
    EXPECT_THROW(line_table_alloc(8190), MsgFatalJump);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(msg_worst_status(), 3);
    EXPECT_EQ(out, "\n %% TREEFILE TOO LARGE: RUN WITH -1EQN OPTION %%\n %% PROGRAM ABNORMALLY TERMINATED\n");
}

TEST_F(NodeTest, LineTableBeyondOneBlockIsZ7ElsewhereAndUntouchedBelow) {
    program_profile_set(VantorProgram::Fusegen);
    EXPECT_EQ(line_table_alloc(8191), 0);  // 8191 records of 8 bytes fit one block
    line_table_free();
    testing::internal::CaptureStdout();
    bool fatal = false;
    try {
        line_table_alloc(8192);
    } catch (const MsgFatalJump&) {
        fatal = true;
    }
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(fatal);
    EXPECT_NE(out.find("Z7"), std::string::npos);
    msg_reset_for_test();
}

// ---------------------------------------------------------------------------

struct SymbolTest : vantor_test::TreeFileTest {};

TEST_F(SymbolTest, PinListEntries) {
    std::vector<TreeNode> pins = {named(1, "A"), named(18, "", {named(1, "B")}), named(73, "")};
    sym_intern_list(pins.data(), 3);
    ASSERT_EQ(sym_count(0), 3);
    EXPECT_EQ(sym_entry(1), " A");
    EXPECT_EQ(sym_entry(2), "/B");
    EXPECT_EQ(sym_entry(3), " NC");
    EXPECT_FALSE(pins[1].bound());  // the "/" node enters nothing itself
    EXPECT_EQ(pins[1].children[0].symbol_index, 1);
    EXPECT_EQ(pins[1].children[0].text, "B");
    EXPECT_EQ(pins[2].text, "NC");
    EXPECT_EQ(sym_entry_plain(1), 1);
    EXPECT_EQ(sym_entry_plain(2), 0);
    EXPECT_EQ(sym_node_text(&pins[2]), "NC");
}

TEST_F(SymbolTest, BindingFindsTheFirstExactName) {
    TreeNode a = named(1, "SIG"), b = named(1, "SIG");
    sym_add_tree(&a, 0);
    sym_add_tree(&b, 0);  // no test for names already present
    ASSERT_EQ(sym_count(0), 2);
    TreeNode probe = named(1, "SIG");
    sym_bind_node(&probe, 0);
    EXPECT_EQ(probe.symbol_table, 0);
    EXPECT_EQ(probe.symbol_index, 0);
    TreeNode lower = named(1, "sig");
    sym_bind_node(&lower, 0);
    EXPECT_FALSE(lower.bound());
    TreeNode empty = named(1, "");
    sym_bind_node(&empty, 0);
    EXPECT_FALSE(empty.bound());
    EXPECT_FALSE(sym_find("SIG", 1).bound());  // table 1 is empty
}

// Lookups go through an index of the names; every change of the entries
// must show in the next lookup, and the first of equal names still wins.
TEST_F(SymbolTest, LookupsFollowEveryChangeOfTheEntries) {
    auto index_of = [](const char* text, int16_t table) { return sym_find(text, table).symbol_index; };
    // Enough names to make the index grow several times, each twice.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 300; ++i) {
            TreeNode n = named(1, ("N" + std::to_string(i)).c_str());
            sym_add_node(&n, 0);
        }
    EXPECT_EQ(index_of("N0", 0), 0);
    EXPECT_EQ(index_of("N299", 0), 299);
    EXPECT_EQ(index_of("N300", 0), TREE_UNBOUND_INDEX);
    sym_set_entry(0, 1, " RENAMED");  // the first N0 goes: the second one is found
    EXPECT_EQ(index_of("N0", 0), 300);
    EXPECT_EQ(index_of("RENAMED", 0), 0);
    sym_append_entry(601, "/N1X");
    EXPECT_EQ(index_of("N1X", 0), 600);
    sym_set_entry(0, 2, " N1X");  // an earlier one of the same name now
    EXPECT_EQ(index_of("N1X", 0), 1);
    EXPECT_EQ(index_of("N1", 0), 301);
    TreeNode late = named(1, "LATE");
    sym_add_node(&late, 0);
    EXPECT_EQ(index_of("LATE", 0), 601);

    for (const char* name : {"S0", "S1", "S2"}) sym_add_state_name(2, name);
    EXPECT_EQ(index_of("S2", 1), 2);
    sym_set_count_table1(2);  // S2 is beyond the count now
    EXPECT_EQ(index_of("S2", 1), TREE_UNBOUND_INDEX);
    sym_add_state_name(2, "S3");  // takes S2's place
    EXPECT_EQ(index_of("S3", 1), 2);
    EXPECT_EQ(index_of("S2", 1), TREE_UNBOUND_INDEX);
}

TEST_F(SymbolTest, TablesGrowByTheirStep) {
    for (int i = 0; i < 51; ++i) {
        TreeNode n = named(1, "N");
        sym_add_node(&n, 0);
    }
    EXPECT_EQ(sym_capacity(0), 100);
    for (int i = 0; i < 20; ++i) sym_add_state_name(2, "S");
    EXPECT_EQ(sym_capacity(1), 20);
    sym_add_state_name(2, "S21");
    EXPECT_EQ(sym_capacity(1), 40);
    sym_add_state_name(3, "C");
    sym_add_state_name(5, "ignored");
    EXPECT_EQ(sym_count(2), 1);
    EXPECT_EQ(sym_entry_table1(21), " S21");
}

TEST_F(SymbolTest, PowerUpInterningAndUnenteredSubtrees) {
    TreeNode p = named(1, "POWER_UP");
    sym_add_tree(&p, 0);
    TreeNode pu = named(77, "whatever");
    sym_intern_tree(&pu, 0);
    EXPECT_EQ(pu.text, "POWER_UP");
    EXPECT_EQ(pu.symbol_index, 0);
    TreeNode skip = named(706, "X", {named(1, "Y")});
    sym_add_tree(&skip, 0);
    EXPECT_EQ(sym_count(0), 1);
}

TEST_F(SymbolTest, BindTreeByCode) {
    TreeNode sig = named(1, "A"), st = named(2, "S0");
    sym_add_tree(&sig, 0);
    sym_add_tree(&st, 1);
    TreeNode eq = named(24, "A", {named(2, "S0"), named(1, "A")});
    sym_bind_tree(&eq);
    EXPECT_EQ(eq.symbol_table, 0);                // the assignment like a name
    EXPECT_EQ(eq.children[0].symbol_table, 1);    // not in table 0, found in table 1
    EXPECT_EQ(eq.children[1].symbol_table, 0);
    TreeNode cmp = named(21, "", {named(3, "NEWCOND")});
    sym_bind_tree(&cmp);
    EXPECT_EQ(cmp.children[0].symbol_table, 2);   // added to table 2
    TreeNode other = named(99, "A");
    sym_bind_tree(&other);
    EXPECT_FALSE(other.bound());
    EXPECT_EQ(other.text, "A");
}

TEST_F(SymbolTest, EntryAccessAndZ9) {
    TreeNode a = named(1, "A");
    sym_add_tree(&a, 0);
    sym_set_entry_flag(1, 0);
    EXPECT_EQ(sym_entry(1), "/A");
    sym_set_entry_flag(1, 1);
    EXPECT_EQ(sym_entry(1), " A");
    sym_append_entry(2, " B");
    EXPECT_EQ(sym_count(0), 2);
    sym_set_entry(0, 2, "/B");
    EXPECT_EQ(sym_entry(2), "/B");
    // An entry always keeps its flag character, so a lookup over it is safe.
    sym_append_entry(3, "");
    EXPECT_EQ(sym_entry(3), " ");
    sym_set_entry(0, 1, "");
    EXPECT_EQ(sym_entry(1), " ");
    TreeNode b = sym_find("B", 0);
    EXPECT_EQ(b.symbol_index, 1);
    testing::internal::CaptureStdout();
    bool fatal = false;
    try {
        sym_entry(0);
    } catch (const MsgFatalJump&) {
        fatal = true;
    }
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(fatal);
    EXPECT_NE(out.find("Z9"), std::string::npos);
    msg_reset_for_test();
}

}  // namespace
