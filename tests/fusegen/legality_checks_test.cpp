// The term-count and two-sum checks on the design model of a real device,
// the signature and collector values, and the pin-name accessor outside the
// pin table that every report relies on.
#include <gtest/gtest.h>

#include "fusegen/check_reports.h"
#include "fusegen/intake.h"
#include "fusegen/legality.h"
#include "fusegen/special_fuses.h"
#include "fusegen/term_checks.h"
#include "tests/fusegen/device_fixture.h"
#include "tests/fusegen/fusegen_fixture.h"

namespace {

using fusegen_test::DeviceFixture;

// Tests the checks that refuse or warn about an equation, along with pin names, the echo of long
// names and the bit values of special text. The fixtures load a device, name its pins, add an
// output and then an equation, which becomes the current one; attributes, side and term count are
// set on it afterwards, so that order matters. A check is then called by pin and equation kind,
// and its outcome is read from the message counts, the refused mark or a log file. The special
// text test works on strings alone and needs no device.
class TermChecks : public DeviceFixture {
protected:
    // One equation of the given kind on pin 19 of a 16L8 with n left terms.
    void equation_with_terms(char kind, int16_t type, int16_t n) {
        load("16L8");
        std::vector<std::string> names(20, "NC");
        // The list counts from 0 and pins from 1, so names[1] is pin 2 and names[18] is pin 19,
        // the output.
        names[1] = "A";
        names[18] = "X";
        pins(names);
        add_output(19);
        ASSERT_TRUE(add_equation(kind));
        set_equation_type(type);
        set_attribute(ATTR_OPPOSITE_POLARITY);
        select_side('L');
        // Sets only the number for the side selected just before; no product terms are built.
        set_term_count(n);
    }
};

TEST_F(TermChecks, TermsBeyondTheOutputsRowsAreRefused) {
    struct Case {
        int16_t terms;
        int16_t errors;
    } cases[] = {{7, 0}, {8, 1}};
    for (const Case& c : cases) {
        // Each case gets a SetUp and TearDown of its own, inside the pair the framework runs
        // around the whole test.
        SetUp();
        equation_with_terms('A', 24, c.terms);
        term_count_check(19, 'A');
        EXPECT_EQ(msg_error_count(), c.errors) << c.terms;
        // The mark is read from the current equation, so pin and kind are selected again first.
        select_pin(19);
        find_equation('A');
        EXPECT_EQ(output_has_attribute(ATTR_REFUSED), c.errors != 0) << c.terms;
        TearDown();
    }
}

TEST_F(TermChecks, AProductOfSumsIsRefusedOnEveryPin) {
    equation_with_terms('A', 24, 1);
    set_attribute(ATTR_PRODUCT_OF_SUMS);
    // True means the equation is refused here; a pass returns false.
    EXPECT_TRUE(two_sum_check(19, 'A'));
    EXPECT_EQ(msg_error_count(), 1);
    EXPECT_TRUE(output_has_attribute(ATTR_REFUSED));
}

TEST_F(TermChecks, ASplitSumNeedsADualSumPin) {
    equation_with_terms('A', 24, 1);
    set_attribute(ATTR_SPLIT_SUM);
    EXPECT_TRUE(two_sum_check_split(19, 'A'));
    EXPECT_FALSE(two_sum_check_product(19, 'A'));
    // The count covers both calls: the split check gives the one error and the product check adds
    // none.
    EXPECT_EQ(msg_error_count(), 1);
}

TEST_F(TermChecks, ChecksLeaveTheEquationCurrent) {
    // Nine terms exceed the seven that pin 19 can take, so the checks are also tried on their
    // error path.
    equation_with_terms('A', 24, 9);
    term_count_check(19, 'A');
    two_sum_check(19, 'A');
    split_sum_polarity_check(19, 'A');
    ASSERT_NE(design().current_equation, nullptr);
    EXPECT_EQ(equation_kind(), 'A');
    EXPECT_EQ(current_output_pin(), 19);
}

// An equation complemented both by the device's rule and by De Morgan is
// announced with both warnings, each followed by its echo.
TEST_F(TermChecks, BothComplementWarningsAreGiven) {
    equation_with_terms('A', 24, 1);
    set_attribute(ATTR_DEVICE_COMPLEMENT);
    set_attribute(ATTR_DE_MORGAN);
    check_equation(19, 'A');
    EXPECT_EQ(msg_warning_count(), 2);
}

TEST_F(TermChecks, KindsFollowTheDevice) {
    load("22V10");
    EXPECT_TRUE(kind_supported('A', 23));
    EXPECT_TRUE(kind_supported('E', 23));
    EXPECT_TRUE(kind_supported('M', 23));
    EXPECT_FALSE(kind_supported('J', 23));
    // 25 lies beyond the 24 pins of the package, yet it is the number under which kinds K and L
    // are supported.
    EXPECT_TRUE(kind_supported('K', 25));
    EXPECT_TRUE(kind_supported('L', 25));
    EXPECT_FALSE(kind_supported('A', 2));
}

TEST_F(TermChecks, PinNamesOutsideThePinTableAreEmpty) {
    load("16L8");
    pins({"A", "B"});
    // pin_name gives null for a pin without a name, while pin_name_text turns that, and numbers
    // outside the device, into an empty string.
    EXPECT_EQ(pin_name(3), nullptr);
    EXPECT_EQ(pin_name_text(3), "");
    EXPECT_EQ(pin_name_text(0), "");
    EXPECT_EQ(pin_name_text(-1), "");
    EXPECT_EQ(pin_name_text(200), "");
    // A report handed a null name prints nothing in its place.
    EXPECT_EQ(MsgArg(static_cast<const char*>(nullptr)).text, "");
}

// The echo line holds whatever a design names: a name far longer than the
// line width is printed whole on a continuation line, never cut or overrun.
TEST_F(TermChecks, EchoOfANameLongerThanTheLine) {
    using namespace fusegen_test;
    load("16L8");
    const std::string long_name(300, 'N');
    std::vector<std::string> names(20, "NC");
    names[0] = "A";
    names[1] = long_name;
    names[18] = "X";
    pins(names);
    TreeNode eq = equation(24, inv(name("X")), prod(name("A"), name(long_name)));
    take_equation(eq);
    vantor_test::TempDir dir;
    std::string log = dir.file("ECHO.LOG");
    msg_open_output(log.c_str(), "PAL ASSEMBLER");
    echo_equation('A', 19);
    msg_close_output();
    std::string text = vantor_test::read_file(log);
    EXPECT_NE(text.find("            X.  = A\r\n"), std::string::npos) << text;
    // The break falls before the operator, so the first line ends after A and the "*" opens the
    // continuation line together with the 300-character name.
    EXPECT_NE(text.find("\r\n                        * " + long_name + "\r\n"), std::string::npos) << text;
}


// The small device of the loader tests, its macrocell 6 given a dual sum
// (left-sum offset and right-sum term count of one term each), or no term
// count at all.
class SplitSums : public DeviceFixture {
protected:
    void load_small(const char* macrocell6_line) {
        device_test::PdfBlock block = device_test::small_device();
        block.head[11] = "3";
        block.head[12] = "288 257 1280";
        block.special[2] = macrocell6_line;
        // The description must be in place before load, which reads T4 from it.
        root_.write_data("PALPDF.PDF", device_test::pdf_text({block}));
        load("T4");
        pins({"A", "B", "C", "NC", "GND", "Q6", "Q7", "VCC"});
        add_output(6);
        add_equation('A');
        set_equation_type(24);
    }
    void counts(int16_t left, int16_t right) {
        // set_term_count acts on the selected side, so each count needs its own select_side; the
        // right side stays selected afterwards.
        select_side('L');
        set_term_count(left);
        select_side('R');
        set_term_count(right);
    }
    std::vector<std::string> log_lines_with(const std::string& word) {
        // Closes the log before reading, so call this after the checks are done.
        msg_close_output();
        std::vector<std::string> lines;
        std::string text = vantor_test::read_file(log_);
        size_t at = 0;
        while ((at = text.find(word, at)) != std::string::npos) {
            size_t end = text.find('\n', at);
            lines.push_back(text.substr(at, end - at));
            // Going on from the line end gives one entry per line, even if the word occurs twice
            // in it. On a last line without a newline, end is npos, the entry runs to the end of
            // the text and the next find stops the loop.
            at = end;
        }
        return lines;
    }
    void open_log() {
        log_ = dir_.file("CHECK.LOG");
        msg_open_output(log_.c_str(), "PAL ASSEMBLER");
    }
    vantor_test::TempDir dir_;
    std::string log_;
};

// Three terms on each side exceed both limits of 1. Searching for the prefix "ERROR 36" would also
// catch a separate 3650, so the size of 1 shows that the two overruns share a single report.
TEST_F(SplitSums, BothSumsTooLongGiveOneErrorWithBothLimits) {
    load_small("2 2 3 0 0 1 1 0 0 6 1");
    set_attribute(ATTR_SPLIT_SUM);
    counts(3, 3);
    open_log();
    term_count_check(6, 'A');
    EXPECT_EQ(msg_error_count(), 1);
    EXPECT_TRUE(output_has_attribute(ATTR_REFUSED));
    std::vector<std::string> errors = log_lines_with("ERROR 36");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("ERROR 3640"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("(1, 1)"), std::string::npos) << errors[0];
}

// Two left terms exceed the limit of 1, while one right term just meets it.
TEST_F(SplitSums, OnlyTheFirstSumTooLong) {
    load_small("2 2 3 0 0 1 1 0 0 6 1");
    set_attribute(ATTR_SPLIT_SUM);
    counts(2, 1);
    open_log();
    term_count_check(6, 'A');
    std::vector<std::string> errors = log_lines_with("ERROR 36");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("ERROR 3650"), std::string::npos) << errors[0];
}

TEST_F(SplitSums, ASplitSumIsAllowedOnADualSumPin) {
    load_small("2 2 3 0 0 1 1 0 0 6 1");
    set_attribute(ATTR_SPLIT_SUM);
    EXPECT_FALSE(two_sum_check(6, 'A'));
    EXPECT_EQ(msg_error_count(), 0);
}

TEST_F(SplitSums, NoTermLimitAcceptsAnyNumberOfTerms) {
    load_small("0 2 1 6 1 1");
    counts(40, 0);
    term_count_check(6, 'A');
    EXPECT_EQ(msg_error_count(), 0);
}

// Macrocell 6 of the small device with a clock select fuse and the two
// dedicated clock pins 1 and 2 (shared-fuse group 2).
class DedicatedClocks : public SplitSums {
protected:
    void load_clocked(int16_t terms) {
        device_test::PdfBlock block = device_test::small_device();
        // The array takes fuses 0 to 31 and the clock select fuse is number 32, which makes 33 in
        // all.
        block.fuse_count = 33;
        block.special[5] = "2 2 1";
        block.special[10] = "1410 32 6 -1 -9";
        root_.write_data("PALPDF.PDF", device_test::pdf_text({block}));
        load("T4");
        pins({"CK1", "CK2", "C", "NC", "GND", "Q6", "Q7", "VCC"});
        add_output(6);
        add_equation('J');
        set_equation_type(24);
        select_side('L');
        // Unlike the helpers above, this one builds real product terms, each with a single
        // literal, and sets the count to match them afterwards.
        for (int16_t t = 0; t < terms; ++t) {
            append_term_link();
            new_product_term();
            add_true(1);
            add_used(1);
        }
        set_term_count(terms);
    }
};

TEST_F(DedicatedClocks, OneTermOfOneClockPinPasses) {
    load_clocked(1);
    ASSERT_EQ(device_property(180, 6), 1);
    ASSERT_EQ(device_property(185, 6), 2);
    // True means a pass here, the opposite of two_sum_check. The two asserts before it make sure
    // that the description really gave pin 6 the clock pins 1 and 2.
    EXPECT_TRUE(dedicated_clock_check(6, 'J'));
    EXPECT_EQ(msg_error_count(), 0);
}

TEST_F(DedicatedClocks, ASecondTermIsRefusedAndTheMarkFollows) {
    load_clocked(2);
    open_log();
    // Only the term count check is called, yet two errors must come out, 3530 before 3700, and the
    // equation must end up marked as refused.
    term_count_check(6, 'J');
    EXPECT_EQ(msg_error_count(), 2);
    EXPECT_TRUE(output_has_attribute(ATTR_REFUSED));
    std::vector<std::string> errors = log_lines_with("ERROR 3");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("ERROR 3530"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("ERROR 3700"), std::string::npos) << errors[1];
}

// Bits come lowest first: "#d12" is 1100 and gives "0011", and "AB" gives the eight bits of 0x41
// and then of 0x42, each reversed. Hex digits keep their full width, so "#h1F" fills eight bits,
// while a decimal takes only what it needs and zero gives none. Fifteen nines are still in range;
// the next number up is not. Text that is no number is refused when characters are not allowed.
TEST(SpecialTextBits, SignatureAndCollectorValues) {
    struct Case {
        const char* text;
        bool characters;
        int16_t fuses;
        bool ok;
        bool out_of_range;
        const char* bits;
    } cases[] = {
        {"#h1F", true, 8, true, false, "11111000"},
        {"#b101", false, 3, true, false, "101"},
        {"#o7", false, 3, true, false, "111"},
        {"#d12", true, 8, true, false, "0011"},
        {"6", true, 8, true, false, "011"},
        {"AB", true, 16, true, false, "1000001001000010"},
        {"ABC", false, 3, false, false, ""},
        {"1000000000000000", true, 64, true, true, ""},
        {"999999999999999", true, 64, true, false, nullptr},
        {"00000000000000000006", true, 8, true, false, "011"},  // leading zeros add no value
        {"000", true, 8, true, false, ""},
        {"#hG1", true, 8, true, false, nullptr},  // no number: its characters
    };
    for (const Case& c : cases) {
        SpecialBits b = special_text_bits(c.text, c.characters, c.fuses);
        EXPECT_EQ(b.ok, c.ok) << c.text;
        EXPECT_EQ(b.decimal_out_of_range, c.out_of_range) << c.text;
        // A null entry leaves the bits of that row unchecked; only the two flags are compared.
        if (c.bits) {
            EXPECT_EQ(b.bits, c.bits) << c.text;
        }
    }
    // A decimal value takes as many bits as it needs, at most the fuses plus one.
    EXPECT_EQ(special_text_bits("255", true, 4).bits, "11111");
}

}  // namespace
