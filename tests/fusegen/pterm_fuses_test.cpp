// Product-term rows and their fuses on the real PAL16L8 and PAL16R4 maps.
#include <gtest/gtest.h>

#include <string>

#include "fusegen/driver.h"
#include "fusegen/intake.h"
#include "fusegen/pterm_fuses.h"
#include "tests/fusegen/fusegen_fixture.h"

using namespace fusegen_test;

namespace {

class PtermFuses : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        load("16L8");
        pins({"A", "B", "C", "/D", "E", "F", "G", "H", "I", "GND", "K", "O12", "O13", "O14", "O15", "O16", "O17",
              "O18", "X", "VCC"});
        fuses_ = matrix_create(device_rows(), device_row_fuses(), 'X', "X- 0");
        set_fuse_array(fuses_);
    }
    void TearDown() override {
        set_fuse_array(nullptr);
        matrix_free(fuses_);
        DeviceFixture::TearDown();
    }
    void take(TreeNode eq) { take_equation(eq); }
    void generate() {
        generate_array_fuses();
        set_term_fuses();
        generate_control_rows();
    }
    std::string row(int16_t r) const {
        std::string cells;
        for (int16_t c = 1; c <= matrix_columns(fuses_); ++c) cells += matrix_get(fuses_, r, c);
        return cells;
    }
    // A row with "X" only in the given columns.
    static std::string intact_at(std::initializer_list<int> columns) {
        std::string cells(32, '-');
        for (int c : columns) cells[c - 1] = 'X';
        return cells;
    }
    CellMatrix* fuses_ = nullptr;
};

// Pin 19's block is rows 1 to 8: its enable, then seven sum terms.
TEST_F(PtermFuses, TrueAndComplementedLiteralsSetTheirColumns) {
    // A (pin 1) has column 3, B (pin 2) column 1; /D is declared active low.
    take(equation(24, inv(name("X")), sum(prod(name("A"), inv(name("B"))), name("D"))));
    generate();
    EXPECT_EQ(row(2), intact_at({3, 2}));
    // D true is pin 4 low: its complement column (pin 4 has column 9).
    EXPECT_EQ(row(3), intact_at({10}));
    EXPECT_EQ(row(4), std::string(32, 'X'));
    // No enable equation: the enable row is always on.
    EXPECT_EQ(row(1), std::string(32, '-'));
}

TEST_F(PtermFuses, SupplyTermsGiveWholeRows) {
    take(equation(24, inv(name("X")), sum(prod(name("A"), leaf(74)), prod(name("A"), leaf(75)))));
    generate();
    EXPECT_EQ(row(2), std::string(32, '-'));
    EXPECT_EQ(row(3), std::string(32, 'X'));
}

TEST_F(PtermFuses, TermsBeyondTheBlockGetNoRow) {
    const char* names[] = {"A", "B", "C", "E", "F", "G", "H", "I"};
    TreeNode right = name(names[7]);
    for (int i = 6; i >= 0; --i) right = sum(name(names[i]), right);
    take(equation(24, inv(name("X")), right));
    generate();
    select_pin(19);
    find_equation('A');
    select_side('L');
    int placed = 0, unplaced = 0;
    for (bool more = first_term(); more; more = next_term()) (term_row() ? placed : unplaced)++;
    EXPECT_EQ(placed, 7);
    EXPECT_EQ(unplaced, 1);
    // The next output's block is untouched.
    EXPECT_EQ(row(10), std::string(32, 'X'));
}

TEST_F(PtermFuses, EnableEquationFillsTheEnableRow) {
    take(equation(24, inv(name("X")), name("A")));
    take(equation(24, node(53, {name("X")}), inv(name("K"))));
    generate();
    // K is pin 11, column 31; its complement is column 32.
    EXPECT_EQ(row(1), intact_at({32}));
    EXPECT_EQ(row(2), intact_at({3}));
}

// A term's cells go into its row's bytes: a literal whose cell lies past
// the last column (in the row's spare bits) is still a fault.
TEST_F(PtermFuses, ACellPastTheLastColumnIsFatal) {
    pair_set_second(11, 32);  // K true in the last column, its complement past it
    take(equation(24, inv(name("X")), sum(name("A"), inv(name("K")))));
    generate_array_fuses();
    EXPECT_THROW(set_term_fuses(), MsgFatalJump);
    // The terms go newest first: the complement's row faulted, A's is untouched.
    EXPECT_EQ(row(2), std::string(32, 'X'));
}

}  // namespace
