// The architecture-fuse passes on a small synthetic device with an output
// bank: the bank fuse from its outputs' storage, the clash of a registered
// and a combinatorial output in one bank, and the fuse entries the creation
// pass makes for the 22V10.
#include <gtest/gtest.h>

#include "fusegen/sfuse.h"
#include "fusegen/special_fuses.h"
#include "tests/fusegen/device_fixture.h"
#include "tests/fusegen/fusegen_fixture.h"

namespace {

using fusegen_test::DeviceFixture;

class OutputBanks : public DeviceFixture {
protected:
    // The small device with one bank of its two outputs 6 and 7.
    void load_banked() {
        device_test::PdfBlock block = device_test::small_device();
        block.fuse_count = 33;
        block.special[10] = "4010 1 1 0 2 6 7 -1 -9";
        root_.write_data("PALPDF.PDF", device_test::pdf_text({block}));
        load("T4");
        pins({"A", "B", "C", "NC", "GND", "Q6", "Q7", "VCC"});
    }
    void equation_on(int16_t pin, char kind) {
        add_output(pin);
        add_equation(kind);
    }
    char bank_fuse() { return device_output_banks()->records.at(0).fuse_char; }
};

TEST_F(OutputBanks, TheBankFuseFollowsItsOutputs) {
    struct Case {
        const char* what;
        char kind6, kind7;  // blank: no equation
        char fuse;
        int16_t errors;
    } cases[] = {
        {"no output used: the unprogrammed state", ' ', ' ', 'X', 0},
        {"combinatorial outputs", 'A', 'A', '-', 0},
        {"registered outputs", 'E', ' ', 'X', 0},
        {"a registered and a combinatorial output clash", 'A', 'E', 'X', 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        load_banked();
        if (c.kind6 != ' ') equation_on(6, c.kind6);
        if (c.kind7 != ' ') equation_on(7, c.kind7);
        program_output_banks();
        EXPECT_EQ(bank_fuse(), c.fuse);
        EXPECT_EQ(msg_error_count(), c.errors);
        TearDown();
    }
}

TEST_F(OutputBanks, ACombinatorialBankWhoseOutputFeedsTheArrayIsAnError) {
    load_banked();
    equation_on(6, 'A');
    design_set(2).add(7);
    program_output_banks();
    EXPECT_EQ(bank_fuse(), '-');
    EXPECT_EQ(msg_error_count(), 1);
}

TEST_F(OutputBanks, The22V10GetsItsS0AndS1Entries) {
    load("22V10");
    pins(std::vector<std::string>(24, "NC"));
    generate_special_fuses();
    ASSERT_TRUE(sfuse_find_kind(0));
    int16_t fuse = 5808;
    for (bool more = sfuse_first_entry(); more; more = sfuse_next_entry()) {
        // Sorted by name: pins 14 to 23, whose S0 fuses run from 5826 down.
        EXPECT_EQ(sfuse_fuse(), 5826 - 2 * (sfuse_pin() - 14));
        EXPECT_EQ(sfuse_cells(), "X");
        ++fuse;
    }
    EXPECT_EQ(fuse, 5818);
    ASSERT_TRUE(sfuse_find_kind(1));
    for (bool more = sfuse_first_entry(); more; more = sfuse_next_entry()) EXPECT_EQ(sfuse_cells(), "-");
    EXPECT_FALSE(sfuse_find_kind(60));
    sfuse_free();
}

}  // namespace
