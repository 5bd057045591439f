// The product's device description file: every entry loads and describes
// the public device of its name.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/fusegen/device_fixture.h"

namespace {

// What one device must answer, written down here and not derived from the description file. The
// entries of outputs and kinds belong together by index, and that index is also the row group: in
// 16R4, index 2 is pin 17, registered, in rows 17 to 24.
struct DeviceCase {
    const char* name;
    // These devices have no fuses outside the array, so fuse_count is rows times row_fuses: 64 *
    // 32 = 2048, or 64 * 40 = 2560.
    int pins, rows, row_fuses, fuse_count;
    int gnd, vcc;
    // Outputs from the first row group to the last, "R" registered, "C" combinatorial.
    std::vector<int> outputs;
    // Needs one letter for each entry of outputs: the test loops over outputs and indexes this
    // string without checking its length.
    const char* kinds;
    int clock_pin, enable_pin;  // 0 on devices without registers
};

// Built once, on first use, and shared by the architecture test and the directory test, so a
// device added here is checked by both.
const std::vector<DeviceCase>& cases() {
    static const std::vector<DeviceCase> c = {
        {"16L8", 20, 64, 32, 2048, 10, 20, {19, 18, 17, 16, 15, 14, 13, 12}, "CCCCCCCC", 0, 0},
        {"16R4", 20, 64, 32, 2048, 10, 20, {19, 18, 17, 16, 15, 14, 13, 12}, "CCRRRRCC", 1, 11},
        {"16R6", 20, 64, 32, 2048, 10, 20, {19, 18, 17, 16, 15, 14, 13, 12}, "CRRRRRRC", 1, 11},
        {"16R8", 20, 64, 32, 2048, 10, 20, {19, 18, 17, 16, 15, 14, 13, 12}, "RRRRRRRR", 1, 11},
        {"20L8", 24, 64, 40, 2560, 12, 24, {22, 21, 20, 19, 18, 17, 16, 15}, "CCCCCCCC", 0, 0},
        {"20R4", 24, 64, 40, 2560, 12, 24, {22, 21, 20, 19, 18, 17, 16, 15}, "CCRRRRCC", 1, 13},
        {"20R6", 24, 64, 40, 2560, 12, 24, {22, 21, 20, 19, 18, 17, 16, 15}, "CRRRRRRC", 1, 13},
        {"20R8", 24, 64, 40, 2560, 12, 24, {22, 21, 20, 19, 18, 17, 16, 15}, "RRRRRRRR", 1, 13},
    };
    return c;
}

}  // namespace

TEST(DevicePalpdf, EveryDeviceLoadsWithItsPublicArchitecture) {
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.name);
        device_test::Env env;
        env.use_product_description();
        // load_device upper-cases the name in place, so it needs a string of its own that it may
        // change, not the table's literal.
        std::string name = c.name;
        ASSERT_EQ(load_device(name), DEVICE_LOADED);
        EXPECT_EQ(device_pins(), c.pins);
        EXPECT_EQ(device_rows(), c.rows);
        EXPECT_EQ(device_row_fuses(), c.row_fuses);
        EXPECT_EQ(device_fuse_count(), c.fuse_count);
        EXPECT_TRUE(device_has(1));
        EXPECT_EQ(next_gnd(0), c.gnd);
        EXPECT_EQ(next_vcc(0), c.vcc);
        // Equal to the pin count because no macrocell number lies above the last pin; the 22V10
        // below, with its pseudo-pin, answers one more.
        EXPECT_EQ(device_highest_number(), c.pins);
        EXPECT_EQ(device_option(0x7FFF), 0);
        EXPECT_EQ(device_option_word1(), 0);  // inputs are not inverted
        for (size_t g = 0; g < c.outputs.size(); ++g) {
            int16_t pin = static_cast<int16_t>(c.outputs[g]);
            SCOPED_TRACE(pin);
            bool registered = c.kinds[g] == 'R';
            // Rows count from 1, eight to a group: group 0 starts at row 1 and group 7 at row 57,
            // whose last row, 57 + 7, is row 64.
            int16_t group_row = static_cast<int16_t>(8 * g + 1);
            EXPECT_EQ(device_property(115, pin), 1);
            EXPECT_EQ(device_property(60, pin), registered ? 1 : 0);
            EXPECT_EQ(device_property(55, pin), registered ? 0 : 1);
            // Fixed active-low outputs: no polarity fuse, no active-high flag,
            // no register feedback exchange.
            EXPECT_EQ(device_property(90, pin), 0);
            EXPECT_EQ(device_property(110, pin), 0);
            EXPECT_FALSE(macrocell_has_flag_b(pin));
            // Combinatorial: the group's first row enables the output, seven
            // product terms follow. Registered: eight product terms, the
            // clock and enable are pins.
            EXPECT_EQ(device_property(35, pin), registered ? 0 : group_row);
            // First term row, number of terms and last term row must agree. For the group at row
            // 9, a combinatorial output has 7 terms in rows 10 to 16, a registered one 8 terms in
            // rows 9 to 16; both end at row 16.
            EXPECT_EQ(device_property(5, pin), registered ? group_row : group_row + 1);
            EXPECT_EQ(device_property(40, pin), registered ? 8 : 7);
            EXPECT_EQ(device_property(10, pin), group_row + 7);
            EXPECT_EQ(device_property(50, pin), 1);
            EXPECT_EQ(device_property(180, pin), registered ? c.clock_pin : 0);
            EXPECT_EQ(device_property(285, pin), registered ? c.enable_pin : 0);
            EXPECT_EQ(device_property(25, pin), 0);
        }
        // Clock, enable, power and ground pins have no input column; every
        // column pair is taken by exactly one pin.
        std::vector<int16_t> columns;
        for (int16_t pin = 1; pin <= c.pins; ++pin) {
            int16_t column = pair_second(pin);
            // clock_pin is tested first because 0 stands for no such pin. On the combinatorial
            // devices the pins that would be clock and enable are ordinary inputs and do have
            // columns.
            if (pin == c.gnd || pin == c.vcc || (c.clock_pin && (pin == c.clock_pin || pin == c.enable_pin))) {
                EXPECT_EQ(column, 0) << "pin " << pin;
            }
            if (column) columns.push_back(column);
        }
        // Pins do not take their columns in pin order, so the list is sorted before it is compared
        // with 1, 3, 5 and so on. A column used twice leaves two equal neighbours and breaks that
        // sequence, as does a skipped one. With 32 fuses in a row there must be 16 columns, the
        // last being 31.
        std::sort(columns.begin(), columns.end());
        ASSERT_EQ(static_cast<int>(columns.size()) * 2, c.row_fuses);
        for (size_t i = 0; i < columns.size(); ++i) EXPECT_EQ(columns[i], static_cast<int16_t>(2 * i + 1));
        int16_t a = 0, b = 0;
        EXPECT_EQ(next_shared_pair(0, &a, &b), 0);
    }
}

// The outermost two outputs give up their column pairs, which leaves pairs for the two pins that
// are clock and enable on the registered devices: 1 and 11 on the 16L8, 1 and 13 on the 20L8.
TEST(DevicePalpdf, OutputOnlyPinsOfTheCombinatorialDevicesHaveNoFeedback) {
    device_test::Env env;
    env.use_product_description();
    std::string name = "16L8";
    ASSERT_EQ(load_device(name), DEVICE_LOADED);
    EXPECT_EQ(pair_second(19), 0);
    EXPECT_EQ(pair_second(12), 0);
    EXPECT_EQ(pair_second(1), 3);
    EXPECT_EQ(pair_second(11), 31);
    name = "20L8";
    ASSERT_EQ(load_device(name), DEVICE_LOADED);
    EXPECT_EQ(pair_second(22), 0);
    EXPECT_EQ(pair_second(15), 0);
    EXPECT_EQ(pair_second(13), 39);
}

// device_file_has looks in the current directory, so the product file is copied to a temporary one
// and the test moves there. The checks are EXPECT, not ASSERT, so that a failure still reaches the
// line that restores the old directory for the tests that follow.
TEST(DevicePalpdf, DirectoryNamesTheDevicesExactly) {
    vantor_test::TempDir dir;
    dir.write("PALPDF.PDF", vantor_test::read_file(std::string(VANTOR_TEST_SOURCE_DIR) + "/dat/PALPDF.PDF"));
    std::string saved = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    for (const auto& c : cases()) EXPECT_TRUE(device_file_has(c.name)) << c.name;
    EXPECT_TRUE(device_file_has("22V10"));
    // Names are compared whole, and the generic array is listed only by its mode records, such as
    // 16V8_1.
    EXPECT_FALSE(device_file_has("16V8"));
    std::filesystem::current_path(saved);
}

TEST(DevicePalpdf, GenericArrayRecordsCarryTheirModeFuses) {
    struct Case {
        const char* record;
        // From xor0 on, these are first fuse numbers, and the ranges follow the array without a
        // gap: 2048 + 8 = 2056, + 64 = 2120, + 8 = 2128, + 64 = 2192, + 2 = 2194, the fuse count.
        // The modes of one device share these numbers.
        int pins, row_fuses, fuse_count, xor0, sig, ac1, ptd, syn;
        // Selects the expected row use: mode 2 has no enable row and eight terms, modes 1 and 3
        // have an enable row and seven. Only mode 1 has pins for codes 180 and 285.
        int mode;
        std::vector<int> no_feedback;
    };
    const Case cases[] = {
        {"16V8_1", 20, 32, 2194, 2048, 2056, 2120, 2128, 2192, 1, {1, 11}},
        {"16V8_2", 20, 32, 2194, 2048, 2056, 2120, 2128, 2192, 2, {15, 16}},
        {"16V8_3", 20, 32, 2194, 2048, 2056, 2120, 2128, 2192, 3, {12, 19}},
        {"20V8_1", 24, 40, 2706, 2560, 2568, 2632, 2640, 2704, 1, {1, 13}},
        {"20V8_2", 24, 40, 2706, 2560, 2568, 2632, 2640, 2704, 2, {18, 19}},
        {"20V8_3", 24, 40, 2706, 2560, 2568, 2632, 2640, 2704, 3, {15, 22}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        device_test::Env env;
        env.use_product_description();
        std::string name = c.record;
        ASSERT_EQ(load_device(name), DEVICE_LOADED);
        EXPECT_EQ(device_pins(), c.pins);
        EXPECT_EQ(device_row_fuses(), c.row_fuses);
        EXPECT_EQ(device_fuse_count(), c.fuse_count);
        EXPECT_EQ(device_sg_fuse(245), c.syn);
        EXPECT_EQ(device_sg_fuse(250), c.syn + 1);
        EXPECT_EQ(device_property(260, -2), c.sig);
        EXPECT_EQ(device_property(265, -2), 64);
        int16_t first = static_cast<int16_t>(c.pins == 20 ? 19 : 22);
        for (int16_t g = 0; g < 8; ++g) {
            int16_t pin = static_cast<int16_t>(first - g);
            EXPECT_EQ(device_property(90, pin), c.xor0 + g);
            EXPECT_EQ(device_property(240, pin), c.ac1 + g);
            // Eight fuses to a macrocell, where the two codes above take one each: on the 16V8 the
            // last macrocell starts at 2128 + 56 = 2184 and ends at 2191, just before syn.
            EXPECT_EQ(device_property(255, pin), c.ptd + 8 * g);
            EXPECT_EQ(device_property(35, pin), c.mode == 2 ? 0 : 8 * g + 1);
            EXPECT_EQ(device_property(40, pin), c.mode == 2 ? 8 : 7);
            EXPECT_EQ(device_property(180, pin), c.mode == 1 ? 1 : 0);
            EXPECT_EQ(device_property(285, pin), c.mode == 1 ? (c.pins == 20 ? 11 : 13) : 0);
        }
        for (int pin : c.no_feedback) EXPECT_EQ(pair_second(static_cast<int16_t>(pin)), 0) << pin;
    }
}

TEST(DevicePalpdf, The22V10HasVariableTermsAndSharedResetAndPresetRows) {
    device_test::Env env;
    env.use_product_description();
    std::string name = "22V10";
    ASSERT_EQ(load_device(name), DEVICE_LOADED);
    // One reset row, ten enable rows, 120 term rows and one preset row make 132. The array then
    // ends at 132 * 44 = 5808, and two fuses for each of ten macrocells bring the count to 5828.
    EXPECT_EQ(device_rows(), 132);
    EXPECT_EQ(device_row_fuses(), 44);
    EXPECT_EQ(device_fuse_count(), 5828);
    const int terms[] = {8, 10, 12, 14, 16, 16, 14, 12, 10, 8};
    // Row 1 is the reset row, so the first macrocell's enable row is 2.
    int16_t row = 2;
    for (int k = 0; k < 10; ++k) {
        int16_t pin = static_cast<int16_t>(23 - k);
        SCOPED_TRACE(pin);
        EXPECT_EQ(device_property(35, pin), row);
        EXPECT_EQ(device_property(5, pin), row + 1);
        EXPECT_EQ(device_property(40, pin), terms[k]);
        EXPECT_EQ(device_property(15, pin), 0);  // the global rows belong to the pseudo-pin
        EXPECT_EQ(device_property(20, pin), 0);
        // The two fuses of a macrocell lie side by side, so each code advances by 2: pin 23 has
        // 5808 and 5809, pin 14 has 5826 and 5827.
        EXPECT_EQ(device_property(90, pin), 5808 + 2 * k);
        EXPECT_EQ(device_property(100, pin), 5809 + 2 * k);
        EXPECT_EQ(device_property(340, pin), 0);
        // The register feeds back from its inverted output, ahead of the
        // polarity choice: an active-high registered output exchanges its
        // feedback columns.
        EXPECT_TRUE(macrocell_has_flag_b(pin));
        EXPECT_NE(pair_second(pin), 0);
        // Steps over the enable row and the terms: pin 23 uses rows 2 to 10, so pin 22 starts at
        // 11.
        row = static_cast<int16_t>(row + terms[k] + 1);
    }
    // The walk must stop exactly on the preset row, which shows that the macrocells fill rows 2 to
    // 131.
    EXPECT_EQ(row, 132);
    EXPECT_EQ(pair_second(1), 1);  // the clock pin is an input as well
    // Asynchronous reset (row 1) and synchronous preset (row 132) are the
    // RSTF and SETF rows of the pseudo-pin after the last device pin.
    EXPECT_EQ(device_highest_number(), 25);
    EXPECT_EQ(device_property(115, 25), 1);
    EXPECT_EQ(device_property(15, 25), 1);
    EXPECT_EQ(device_property(20, 25), 132);
    EXPECT_EQ(device_property(40, 25), 0);
    EXPECT_EQ(pair_second(25), 0);
}
