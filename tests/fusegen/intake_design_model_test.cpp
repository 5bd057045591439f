// The design model's pin table, output list, equation slots and the
// comparison of paired equations.
#include <gtest/gtest.h>

#include "fusegen/design_model.h"
#include "tests/fusegen/fusegen_fixture.h"

using namespace fusegen_test;

namespace {

// Exercises the design model through free functions that work on a current selection: an output or
// pin, then one of its equations, then a side, then a term. The tests must therefore make their
// calls in that order, both when they build terms and when they read them back. Some checks, such
// as the comparisons, take pins and kind as arguments instead.
class DesignModelTest : public DeviceFixture {};

TEST_F(DesignModelTest, PinTableHoldsAtMost96Pins) {
    design_init();
    EXPECT_TRUE(pin_table_create(96));
    EXPECT_FALSE(pin_table_create(97));
}

TEST_F(DesignModelTest, PinNamesAreCaseSensitive) {
    pins({"Q1", "q1", "/R"});
    EXPECT_EQ(pin_number("Q1"), 1);
    EXPECT_EQ(pin_number("q1"), 2);
    EXPECT_EQ(pin_number("R"), 3);
    EXPECT_EQ(pin_polarity(3), '/');
    // 0 means that no pin has the name, which is why numbering starts at 1.
    EXPECT_EQ(pin_number("r"), 0);
    EXPECT_EQ(pin_name(4), nullptr);
}

// Pin 7 is added twice but visited once. The walk starts from 0 and ends with 0.
TEST_F(DesignModelTest, OutputsAreVisitedInPinOrder) {
    pins({"A", "B", "C", "D", "E", "F", "G", "H"});
    add_output(7);
    add_output(3);
    add_output(7);
    EXPECT_EQ(next_output(0), 3);
    EXPECT_EQ(next_output(3), 7);
    EXPECT_EQ(next_output(7), 0);
}

TEST_F(DesignModelTest, OneEquationOfAKindAndSixSlots) {
    pins({"A", "B"});
    add_output(2);
    EXPECT_TRUE(add_equation('A'));
    EXPECT_FALSE(add_equation('A'));
    for (char kind : {'J', 'K', 'L', 'M', 'P'}) EXPECT_TRUE(add_equation(kind));
    // N would be a new kind, but A, J, K, L, M and P already fill the six slots.
    EXPECT_FALSE(add_equation('N'));
    EXPECT_EQ(next_equation_kind(' '), 'A');
    EXPECT_EQ(next_equation_kind('A'), 'J');
    EXPECT_EQ(next_equation_kind('P'), ' ');
}

// Builds a sum of one true and one complemented literal: with 1 and 2 it is A + /B. The link is
// appended before its product term is made, and each literal is also entered as used.
void two_terms(int16_t pin, char kind, int16_t first_literal, int16_t second_literal) {
    add_output(pin);
    add_equation(kind);
    select_side('L');
    set_term_count(2);
    append_term_link();
    new_product_term();
    add_true(first_literal);
    add_used(first_literal);
    append_term_link();
    new_product_term();
    add_complement(second_literal);
    add_used(second_literal);
}

TEST_F(DesignModelTest, PairedEquationsMatchTermByTermInOrder) {
    pins({"A", "B", "C", "D"});
    two_terms(3, 'A', 1, 2);
    // Pin 3 holds A + /B and pin 4 holds B + /A, so already the first terms differ.
    two_terms(4, 'A', 2, 1);  // term by term the literals differ
    EXPECT_FALSE(compare_paired_equations(3, 4, 'A'));
    EXPECT_EQ(msg_error_count(), 1);
}

// Written out because two_terms complements its second literal: here pin 3 gets A + B and pin 4
// gets B + A.
TEST_F(DesignModelTest, EquationTermsMatchInAnyOrder) {
    pins({"A", "B", "C", "D"});
    add_output(3);
    add_equation('A');
    select_side('L');
    set_term_count(2);
    append_term_link();
    new_product_term();
    add_true(1);
    add_used(1);
    append_term_link();
    new_product_term();
    add_true(2);
    add_used(2);
    add_output(4);
    add_equation('A');
    select_side('L');
    set_term_count(2);
    append_term_link();
    new_product_term();
    add_true(2);
    add_used(2);
    append_term_link();
    new_product_term();
    add_true(1);
    add_used(1);
    EXPECT_FALSE(compare_paired_equations(3, 4, 'A'));  // order matters here
    select_side('L');
    EXPECT_TRUE(compare_equation_terms(3, 4, 'A'));  // and not here
    // The match is recorded on the second output of the pair.
    EXPECT_TRUE(output_equation_has_attribute(4, 'A', ATTR_EQUALS_PARTNER));
}

TEST_F(DesignModelTest, InversionsExchangeTheLiteralsOfTheMarkedPins) {
    pins({"A", "B", "C"});
    two_terms(3, 'A', 1, 2);
    // Only pin 1 is marked, so A + /B becomes /A + /B.
    toggle_inversion(1);
    apply_inversions();
    // Selects pin, equation and side afresh before the terms are read.
    select_pin(3);
    find_equation('A');
    select_side('L');
    ASSERT_TRUE(first_term());
    EXPECT_TRUE(term_has_complement(1));
    EXPECT_FALSE(term_has_true(1));
    ASSERT_TRUE(next_term());
    EXPECT_TRUE(term_has_complement(2));  // not marked, unchanged
}

// A kind without a name still gives a printable text, not a null pointer.
TEST_F(DesignModelTest, KindNames) {
    EXPECT_STREQ(equation_kind_name('J'), "CLKF");
    EXPECT_STREQ(equation_kind_name('M'), "TRST");
    EXPECT_STREQ(equation_kind_name('Z'), "XXXX");
    EXPECT_STREQ(assignment_kind_name(10), "registered (:=)");
    EXPECT_STREQ(assignment_kind_name(24), "combinatorial (=)");
    EXPECT_STREQ(assignment_kind_name(3), "equation unknown (?=)");
}

}  // namespace
