// The direct reading of the tree file's first EQUATIONS section, and the
// equation echo of the check reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fusegen/check_reports.h"
#include "fusegen/command_line.h"
#include "fusegen/design_model.h"
#include "fusegen/intake.h"
#include "fusegen/tree_pins.h"
#include "lib/symbol_table.h"
#include "tests/fusegen/fusegen_fixture.h"

using namespace fusegen_test;

namespace {

// Tests how the storage type of a signal is read from a tree file's first EQUATIONS section and
// how an equation is echoed to a log. The tree fixture fills the symbol table and loads a 16L8; a
// test then hands a tree path through the command line before read_tree_pin_records runs, and
// looks results up by symbol index. The echo fixture needs no tree file: it passes an equation
// built in memory through intake to echo_equation and reads the closed log.
class TreePins : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        sym_reset_for_test();
        // The pin names are in symbol table 0 once the CHIP part is read.
        for (const char* pin : {"CLK", "A", "Q", "L"}) {
            TreeNode n = leaf(1, pin);
            sym_add_tree(&n, 0);
        }
        load("16L8");
    }
    void TearDown() override {
        // Runs even after a test whose reading ended in a fatal report, so records gathered up to
        // that point are released too.
        free_tree_pin_records();
        DeviceFixture::TearDown();
    }
    void use_tree(const std::string& text) {
        dir_.write("PINS.TRE", text);
        std::string path = dir_.file("PINS.TRE");
        std::vector<char*> argv = {const_cast<char*>("fusegen"), path.data(), nullptr};
        parse_command_line(2, argv.data());
        make_tree_file_name();
    }
    int16_t symbol_of(const std::string& name) {
        TreeNode n = leaf(1, name);
        sym_bind_node(&n, 0);
        return n.symbol_index;
    }
    vantor_test::TempDir dir_;
};

const char* const head = "PINS N N N N N N\n0 0\n1 85 T\n1 86 P\n1 87 R\n1 88 A\n1 89 C\n1 90 D\n-2 -2\n";

// Q appears first inside the 24 record and only later in its own 10 record; the answer must be 10.
// L stands one level deeper, under 18, and must still give 700. An index without a record, here -1
// and 500, gives 0.
TEST_F(TreePins, ClockBeforeItsOutputStillFindsTheStorageType) {
    use_tree(std::string(head) +
             "3 65\n"
             "3 24\n4 50\n5 1 Q\n4 1 CLK\n"
             "3 10\n4 1 Q\n4 1 A\n"
             "3 700\n4 18\n5 1 L\n4 1 A\n"
             "-5 -5\n-9 -9\n");
    read_tree_pin_records();
    EXPECT_EQ(storage_type(symbol_of("Q")), 10);
    EXPECT_EQ(storage_type(symbol_of("L")), 700);
    EXPECT_EQ(storage_type(-1), 0);
    EXPECT_EQ(storage_type(500), 0);
}

// A file cut off inside its equations ends the reading with a fatal report
// instead of reading on for ever.
TEST_F(TreePins, EndOfFileInsideTheSectionIsFatal) {
    use_tree(std::string(head) + "3 65\n3 10\n4 1 Q\n4 1 A\n");
    EXPECT_THROW(read_tree_pin_records(), MsgFatalJump);
    EXPECT_EQ(msg_worst_status(), 3);
}

// No "3 65" record occurs in this text, so the file ends while the section is still being looked
// for.
TEST_F(TreePins, EndOfFileBeforeAnySectionIsFatal) {
    use_tree(std::string(head) + "2 60\n3 1 U1\n");
    EXPECT_THROW(read_tree_pin_records(), MsgFatalJump);
}

TEST_F(TreePins, MissingTreeFileIsFatal) {
    std::string path = dir_.file("NONE.TRE");
    std::vector<char*> argv = {const_cast<char*>("fusegen"), path.data(), nullptr};
    parse_command_line(2, argv.data());
    make_tree_file_name();
    EXPECT_THROW(read_tree_pin_records(), MsgFatalJump);
}

class Echo : public DeviceFixture {
protected:
    std::string echoed(const TreeNode& eq) {
        load("16L8");
        pins({"A", "B", "CLONGNAME0123456789", "D", "E", "F", "G", "H", "I", "GND", "K", "O12", "O13", "O14", "O15",
              "O16", "O17", "O18", "X", "VCC"});
        TreeNode copy = eq;
        take_equation(copy);
        std::string log = dir_.file("ECHO.LOG");
        msg_open_output(log.c_str(), "PAL ASSEMBLER");
        echo_equation('A', 19);
        msg_close_output();
        return vantor_test::read_file(log);
    }
    vantor_test::TempDir dir_;
};

TEST_F(Echo, EveryFurtherTermStartsAContinuationLine) {
    std::string text = echoed(equation(24, inv(name("X")), sum(prod(name("A"), inv(name("B"))), sum(name("D"), name("E")))));
    EXPECT_NE(text.find("            X.  = A * /B\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\n                        + D\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\n                        + E\r\n"), std::string::npos) << text;
}

TEST_F(Echo, ALongTermWrapsAtTheWidth) {
    // On one line the ten factors would take 28 characters of names and 27 of separators, 55 in
    // all; with the 18 characters up to the first factor that makes 73, so a wrap is forced.
    TreeNode p = prod(name("A"), prod(name("B"), prod(name("CLONGNAME0123456789"), prod(name("D"), prod(name("E"), prod(name("F"), prod(name("G"), prod(name("H"), prod(name("I"), name("K"))))))))));
    std::string text = echoed(equation(24, inv(name("X")), p));
    // The line that would pass 65 characters goes on after 24 blanks.
    size_t first = text.find("X.  = ");
    ASSERT_NE(first, std::string::npos) << text;
    size_t end = text.find('\r', first);
    // Length without the line end: a newline at 100 and the next carriage return at 165 give 64.
    // With no newline before it, npos wraps round and the result is end itself.
    EXPECT_LE(end - text.rfind('\n', first) - 1, 65u) << text;
    EXPECT_NE(text.find("\n                        ", first), std::string::npos) << text;
}

}  // namespace
