// The device check and the architecture mode of the generic-array devices,
// on tree files read through the library as set-up reads them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fusegen/command_line.h"
#include "fusegen/device_check.h"
#include "lib/tree_reader.h"
#include "tests/support/pal_design.h"
#include "tests/fusegen/fusegen_fixture.h"

using namespace fusegen_test;

namespace {

// Writes a design as a tree file, reads it back through the library and checks which generic
// record the mode choice picks for it. choose runs the whole chain: command line, tree name, scan,
// header, chip, device check and mode. Its results stay in global state, which the tests read
// through the getters once it returns. TearDown releases that state before the base class frees
// the device.
class GenericMode : public DeviceFixture {
protected:
    void TearDown() override {
        tree_release_all();
        tree_reset();
        free_device_names();
        DeviceFixture::TearDown();
    }
    // The set-up steps up to the device check, then the mode choice.
    void choose(const PalDesign& design, std::vector<std::string> options = {}) {
        dir_.write("GEN.TRE", tree_file_text(design));
        std::string path = dir_.file("GEN.TRE");
        // The pointers refer to path and to the strings in options, which both live until choose
        // returns.
        std::vector<char*> argv = {const_cast<char*>("fusegen"), path.data()};
        for (auto& o : options) argv.push_back(o.data());
        argv.push_back(nullptr);
        // The closing null is in the vector but must not be counted.
        parse_command_line(static_cast<int>(argv.size() - 1), argv.data());
        make_tree_file_name();
        tree_reset();
        // A failed ASSERT leaves choose only; the calling test goes on to its own checks.
        ASSERT_EQ(tree_set_file_name(cmd_tree_name().c_str()), 0);
        ASSERT_EQ(tree_read_status(), 0);
        ASSERT_EQ(tree_scan(&summary_), 0);
        ASSERT_EQ(tree_read_header(), 0);
        ASSERT_EQ(tree_read_chip(), 0);
        TreeNode chip;
        ASSERT_EQ(tree_get_chip(&chip), 0);
        check_device(chip);
        ASSERT_TRUE(is_generic_array_device());
        select_generic_mode(&summary_);
    }
    static PalDesign v8(int number, std::vector<std::string> pins, std::vector<std::string> equations) {
        PalDesign d;
        d.name = "GEN";
        d.device_number = number;
        d.pins = std::move(pins);
        d.equations = std::move(equations);
        return d;
    }
    vantor_test::TempDir dir_;
    DesignSummary summary_;
};

std::vector<std::string> v8_pins(std::vector<std::pair<int, std::string>> named) {
    std::vector<std::string> pins(20, "NC");
    pins[9] = "GND";
    pins[19] = "VCC";
    // Pins are given by number from 1, so pin 15 goes to index 14. Pins not named stay NC.
    for (auto& [pin, name] : named) pins[pin - 1] = name;
    return pins;
}

// One registered equation is enough, though /X is combinatorial.
TEST_F(GenericMode, ARegisteredEquationChoosesModeOne) {
    choose(v8(127, v8_pins({{1, "CLK"}, {2, "A"}, {15, "X"}, {16, "Y"}, {17, "Q"}}), {"/Q := A", "/X = A"}));
    EXPECT_EQ(device_short_name(), "16V8");
    EXPECT_EQ(generic_record_name(), "16V8_1");
    EXPECT_EQ(syn_value(), 0);
    EXPECT_EQ(ac0_value(), 1);
}

// Pins 15 and 16 stay NC here; the next test names both.
TEST_F(GenericMode, CombinatorialWithPins15And16FreeChoosesModeTwo) {
    choose(v8(127, v8_pins({{2, "A"}, {3, "B"}, {19, "X"}}), {"/X = A * B"}));
    EXPECT_EQ(generic_record_name(), "16V8_2");
}

TEST_F(GenericMode, AnEnableTermChoosesModeThree) {
    choose(v8(127, v8_pins({{1, "A"}, {2, "B"}, {11, "C"}, {12, "P"}, {15, "X"}, {16, "Y"}, {19, "Z"}}),
              {"/X = A", "X.TRST = B", "/Y = X", "/Z = Y * P"}));
    EXPECT_EQ(generic_record_name(), "16V8_3");
}

TEST_F(GenericMode, TheCommandLineModeWins) {
    // Built by hand because v8_pins makes 20 pins; index 11 is pin 12.
    std::vector<std::string> pins(24, "NC");
    pins[11] = "GND";
    pins[23] = "VCC";
    pins[1] = "A";
    pins[21] = "X";
    // The registered equation alone would speak for mode 1, as in the first test, so the result
    // shows that the switch overrides it.
    choose(v8(144, pins, {"/X := A"}), {"-mod3"});
    EXPECT_EQ(device_short_name(), "20V8");
    EXPECT_EQ(generic_record_name(), "20V8_3");
}

}  // namespace
