// The equation intake: expression form, kinds, the De Morgan rewrite, term
// counting and the product-term lists.
#include <gtest/gtest.h>

#include "fusegen/design_model.h"
#include "fusegen/intake.h"
#include "tests/fusegen/fusegen_fixture.h"

using namespace fusegen_test;

namespace {

// Follows equations from their expression trees to the product terms stored in the design model.
// The first tests hand trees straight to the form check, the kind choice, the term count and the
// De Morgan rewrite, and need no device. The later ones load the 16L8, name its pins and call
// take_equation, then select pin, equation and side to read the stored terms back. Left sides and
// literals are found by pin name, so load and pins must come first there.
class Intake : public DeviceFixture {};

TEST_F(Intake, UnexpandedProductOfSumIsFatal) {
    // A * (B + C) was not expanded.
    TreeNode eq = equation(24, name("Q"), prod(name("A"), sum(name("B"), name("C"))));
    EXPECT_THROW(check_expression_form(eq, 0), MsgFatalJump);
    EXPECT_EQ(msg_worst_status(), 3);
}

TEST_F(Intake, UnknownCodeIsFatal) {
    TreeNode eq = equation(24, name("Q"), leaf(999));
    EXPECT_THROW(check_expression_form(eq, 0), MsgFatalJump);
}

// Products stand below the sum, never above it, and the supply leaf 74 is accepted as a term.
TEST_F(Intake, SumOfProductsPassesTheFormCheck) {
    TreeNode eq = equation(24, inv(name("Q")), sum(prod(name("A"), inv(name("B"))), leaf(74)));
    EXPECT_NO_THROW(check_expression_form(eq, 0));
}

TEST_F(Intake, KindsFromTheLeftSideAndTheOperator) {
    struct {
        TreeNode eq;
        char kind;
    } cases[] = {
        {equation(10, name("Q"), name("A")), 'E'},         {equation(24, inv(name("Q")), name("A")), 'A'},
        {equation(700, name("Q"), name("A")), 'B'},        {equation(24, node(53, {name("Q")}), name("A")), 'M'},
        {equation(24, node(50, {name("Q")}), name("A")), 'J'}, {equation(24, node(606, {name("Q")}), name("A")), 'C'},
    };
    // With operator 24 the left side decides: an inverted name gives A, while the wrappers 53, 50
    // and 606 give M, J and C. On a plain name the operators 10 and 700 give E and B.
    for (auto& c : cases) EXPECT_EQ(equation_kind_of(c.eq), c.kind);
}

TEST_F(Intake, TermsInSumLeavesOutAFinalSupply) {
    EXPECT_EQ(terms_in_sum(sum(name("X"), leaf(74))), 1);
    // The sum nests to the right: X, then A * B, then /C make three terms. A product counts once,
    // whatever its length.
    EXPECT_EQ(terms_in_sum(sum(name("X"), sum(prod(name("A"), name("B")), inv(name("C"))))), 3);
    EXPECT_EQ(terms_in_sum(name("X")), 1);
}

TEST_F(Intake, DeMorganTurnsASumOfLiteralsIntoOneProduct) {
    // /Q = A + B becomes Q = /A * /B.
    TreeNode eq = equation(24, inv(name("Q")), sum(name("A"), name("B")));
    ASSERT_TRUE(complement_expression(eq));
    // The inversion moves off the left side: code 18 above Q is gone and the name itself is the
    // child.
    EXPECT_EQ(eq.children[0].code, 1);
    const TreeNode& right = eq.children[1];
    ASSERT_EQ(right.code, 17);
    EXPECT_EQ(right.children[0].code, 18);
    EXPECT_EQ(right.children[0].children[0].text, "A");
    EXPECT_EQ(right.children[1].code, 18);
    EXPECT_EQ(right.children[1].children[0].text, "B");
}

TEST_F(Intake, DeMorganLeavesProductsAndSuffixedLeftSidesAlone) {
    TreeNode with_product = equation(24, name("Q"), sum(prod(name("A"), name("B")), name("C")));
    // A * B inside the sum would turn into a sum below a product, the form that the check above
    // rejects.
    EXPECT_FALSE(complement_expression(with_product));
    TreeNode enable = equation(24, node(53, {name("Q")}), sum(inv(name("A")), leaf(74)));
    ASSERT_TRUE(complement_expression(enable));
    // The suffix node stays in place; only the right side is rewritten.
    EXPECT_EQ(enable.children[0].code, 53);
    EXPECT_EQ(enable.children[1].children[0].code, 1);   // /A became A
    EXPECT_EQ(enable.children[1].children[1].code, 75);  // VCC became GND
}

// PAL16L8 pins for the intake cases.
const std::vector<std::string> l8_pins = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "GND",
                                          "K", "O12", "O13", "O14", "O15", "O16", "O17", "O18", "X", "VCC"};

TEST_F(Intake, OutputNotInThePinListIsFatal) {
    load("16L8");
    pins(l8_pins);
    // NOPE is not among the twenty names, so there is no pin to attach the equation to.
    TreeNode eq = equation(24, inv(name("NOPE")), name("A"));
    EXPECT_THROW(take_equation(eq), MsgFatalJump);
}

TEST_F(Intake, AFinalVccIsASecondTermOnTheVccPin) {
    load("16L8");
    pins(l8_pins);
    TreeNode eq = equation(24, inv(name("X")), sum(name("A"), leaf(74)));
    take_equation(eq);
    ASSERT_TRUE(select_pin(19));
    ASSERT_TRUE(find_equation('A'));
    select_side('L');
    // The count leaves out the final supply although the list holds two terms: A, then the one
    // using pin 20.
    EXPECT_EQ(term_count(), 1);
    ASSERT_TRUE(first_term());
    EXPECT_TRUE(term_has_true(1));
    ASSERT_TRUE(next_term());
    EXPECT_TRUE(term_uses(20));
    EXPECT_FALSE(next_term());
    // The pin list has X without a slash while the equation defines /X.
    EXPECT_TRUE(output_has_attribute(ATTR_OPPOSITE_POLARITY));
}

// Both equations define /X with the same operator, so the second finds its kind taken. It leaves a
// mark on the output but adds no term.
TEST_F(Intake, ASecondEquationOfAConflictingKindIsDropped) {
    load("16L8");
    pins(l8_pins);
    TreeNode first = equation(24, inv(name("X")), name("A"));
    TreeNode second = equation(24, inv(name("X")), name("B"));
    take_equation(first);
    take_equation(second);
    ASSERT_TRUE(select_pin(19));
    ASSERT_TRUE(find_equation('A'));
    EXPECT_TRUE(output_has_attribute(ATTR_CONFLICT_DROPPED));
    select_side('L');
    ASSERT_TRUE(first_term());
    EXPECT_TRUE(term_has_true(1));  // the first equation's term stays
    EXPECT_FALSE(next_term());
}

// A * /B + /C * D must arrive as two terms, in the order written, with B and C as complements.
TEST_F(Intake, ProductLiteralsKeepTheirPolarity) {
    load("16L8");
    pins(l8_pins);
    TreeNode eq = equation(24, inv(name("X")), sum(prod(name("A"), inv(name("B"))), prod(inv(name("C")), name("D"))));
    take_equation(eq);
    ASSERT_TRUE(select_pin(19));
    ASSERT_TRUE(find_equation('A'));
    select_side('L');
    EXPECT_EQ(term_count(), 2);
    ASSERT_TRUE(first_term());
    EXPECT_TRUE(term_has_true(1));
    EXPECT_TRUE(term_has_complement(2));
    ASSERT_TRUE(next_term());
    EXPECT_TRUE(term_has_complement(3));
    EXPECT_TRUE(term_has_true(4));
}

TEST_F(Intake, EnableEquationGetsItsOwnKind) {
    load("16L8");
    pins(l8_pins);
    TreeNode eq = equation(24, node(53, {name("X")}), name("K"));
    take_equation(eq);
    EXPECT_TRUE(output_has_equation(19, 'M'));
    // K is pin 11, yet the expected result is 0 and not that number.
    EXPECT_EQ(direct_control_pin(19, 'M'), 0);
}

}  // namespace
