// Feedback pin sets: an input taken from an output that has no feedback
// path is an error, reported once with a note per such pin.
#include <gtest/gtest.h>

#include <string>

#include "fusegen/design_model.h"
#include "fusegen/intake.h"
#include "fusegen/legality.h"
#include "tests/fusegen/device_fixture.h"
#include "tests/fusegen/fusegen_fixture.h"

using namespace fusegen_test;

namespace {

// 8 pins and the buried node 10; 4 rows of 8 fuses. Pin 6 is a combinatorial
// output with an enable row; node 10 a combinatorial node with one row.
device_test::PdfBlock node_device() {
    device_test::PdfBlock b;
    b.name = "T10";
    b.fuse_count = 32;
    b.head = {"8 4 8", "4", "1 1", "2 3", "10 5", "6 7", "2", "6 10", "1 4", "2 5 8", "1", "1", "288", "1", "0",
              "note line, skipped"};
    b.special = {"0", "0 0", "2 2 1 6 1 1", "1 4 1 10 1 0", "0", "0", "0", "0", "0", "1 1", "-9"};
    return b;
}

class Feedback : public DeviceFixture {
protected:
    std::string check(const std::vector<TreeNode>& equations) {
        root_.write_data("PALPDF.PDF", device_test::pdf_text({node_device()}));
        load("T10");
        pins({"A", "B", "C", "GND", "VCC", "O6", "NC", "VCC", "NC", "N10"});
        for (auto eq : equations) take_equation(eq);
        collect_used_pins();
        std::string log = dir_.file("CHECK.LOG");
        msg_open_output(log.c_str(), "PAL ASSEMBLER");
        check_equation_kinds();
        msg_close_output();
        return vantor_test::read_file(log);
    }
    static size_t count(const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
    vantor_test::TempDir dir_;
};

TEST_F(Feedback, ANodeWithoutFeedbackUsedAsAnInputIsOneError) {
    std::string log = check({equation(24, inv(name("N10")), name("A")),
                             equation(24, inv(name("O6")), sum(prod(name("N10"), name("B")), prod(inv(name("N10")), name("A"))))});
    EXPECT_EQ(count(log, "ERROR 3720"), 1u) << log;
    EXPECT_EQ(count(log, "N10 (Combinatorial) has no feedback"), 1u) << log;
    EXPECT_EQ(msg_error_count(), 1);
}

TEST_F(Feedback, AnOutputWithFeedbackIsNoError) {
    std::string log = check({equation(24, inv(name("O6")), name("A")), equation(24, inv(name("N10")), name("O6"))});
    EXPECT_EQ(count(log, "ERROR"), 0u) << log;
    EXPECT_EQ(msg_error_count(), 0);
}

}  // namespace
