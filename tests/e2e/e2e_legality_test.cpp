// The legality checks end to end: a table of small designs, each breaking
// one rule of the device, with the report numbers, the exit code and which
// outputs remain. An error keeps the listing and removes the JEDEC file; a
// fatal report removes both; warnings keep both.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/e2e/e2e_run.h"

namespace {

using fusegen_test::PalDesign;

enum Device { L8 = 118, R8 = 122, V10 = 151, V8 = 127 };

PalDesign make(Device device, std::map<int, std::string> pins, std::vector<std::string> equations) {
    PalDesign d;
    d.name = "RULE";
    d.device_number = device;
    d.pins = device == V10 ? e2e::pins24(std::move(pins)) : e2e::pins20(std::move(pins));
    d.equations = std::move(equations);
    return d;
}

struct Case {
    const char* rule;
    PalDesign design;
    std::vector<std::string> args;
    std::vector<int> reports;  // numbers of the counted reports, sorted
    int exit_code;
    bool listing, jedec;
    const char* log_text;  // a printed line the report must bring, or null
};

std::vector<Case> cases() {
    std::vector<Case> c;
    auto d = make(L8, {{2, "A"}, {19, "X"}}, {"/X = A"});
    d.pins.pop_back();
    c.push_back({"a pin list one short of the pin count", d, {}, {3180}, 1, false, false, "19 pins named"});
    d = make(L8, {{2, "A"}, {19, "X"}}, {"/X = A"});
    d.pins.push_back("EXTRA");
    c.push_back({"more named pins than pins and nodes", d, {}, {3170}, 1, false, false, nullptr});
    c.push_back({"a pin named VCC that is no VCC pin", make(L8, {{2, "A"}, {3, "VCC"}, {19, "X"}}, {"/X = A"}), {},
                 {3430}, 1, true, false, "VCC pin of the device: 20"});
    c.push_back({"a pin named GND that is no GND pin", make(L8, {{2, "A"}, {4, "GND"}, {19, "X"}}, {"/X = A"}), {},
                 {3420}, 1, true, false, "GND pin of the device: 10"});
    c.push_back({"an equation for an input pin", make(L8, {{2, "A"}, {3, "B"}, {19, "X"}}, {"B = A", "/X = A"}), {},
                 {3270}, 1, true, false, nullptr});
    c.push_back({"an equation for the GND pin", make(L8, {{2, "A"}, {19, "X"}}, {"GND = A", "/X = A"}), {}, {3275},
                 1, true, false, "is a GND pin"});
    c.push_back({"a registered equation on a combinatorial output", make(L8, {{2, "A"}, {19, "X"}}, {"/X := A"}), {},
                 {3030}, 1, true, false, nullptr});
    c.push_back({"a clock equation on a device without clock terms",
                 make(V10, {{2, "A"}, {23, "Q"}}, {"Q := A", "Q.CLKF = A"}), {}, {3040}, 1, true, false, nullptr});
    c.push_back({"an output enable written with :=", make(V10, {{2, "A"}, {3, "B"}, {23, "Q"}}, {"Q = A", "Q.TRST := B"}),
                 {}, {4110}, 1, true, false, "written registered (:=), the device needs combinatorial (=)"});
    c.push_back({"eight product terms where the output has seven",
                 make(L8, {{2, "A"}, {3, "B"}, {4, "C"}, {19, "X"}},
                      {"/X = A + B + C + /A * /B + /A * /C + /B * /C + A * B * C + /A * /B * /C"}),
                 {}, {3120}, 1, true, false, "(limit 7)"});
    c.push_back({"a second, conflicting equation for an output",
                 make(V10, {{2, "A"}, {3, "B"}, {23, "Q"}}, {"Q = A", "Q := B"}), {}, {3130}, 1, true, false, nullptr});
    c.push_back({"the clock pin used as an array input", make(R8, {{1, "CLK"}, {2, "A"}, {19, "Q"}}, {"/Q := CLK * A"}),
                 {}, {}, 1, true, false, "Pin CLK has no input column"});
    c.push_back({"an output without feedback used as an input in the complex mode",
                 make(V8, {{2, "A"}, {3, "B"}, {19, "P"}, {17, "Y"}}, {"Y = P * A", "Y.TRST = B"}), {"-mod3"}, {}, 1,
                 true, false, "Output P cannot feed the array here"});
    PalDesign global = make(V10, {{2, "A"}, {22, "Y"}}, {"Y = A", "GLOBAL.TRST = A"});
    global.pins.push_back("GLOBAL");
    c.push_back({"an enable on the pseudo pin, which has reset and preset rows only", global, {}, {3080}, 1, true, false,
                 nullptr});
    c.push_back({"a preset on an output without a preset row",
                 make(V10, {{2, "A"}, {23, "Q"}}, {"Q := A", "Q.SETF = A"}), {}, {3040}, 1, true, false, nullptr});
    global = make(V10, {{2, "A"}, {22, "Y"}}, {"Y = A * GLOBAL"});
    global.pins.push_back("GLOBAL");
    c.push_back({"the pseudo pin used as an array input", global, {}, {}, 1, true, false,
                 "Output GLOBAL cannot feed the array here"});
    PalDesign preset = make(V10, {{2, "A"}, {22, "Y"}}, {"Y = A", "GLOBAL.SETF = A"});
    preset.pins.push_back("GLOBAL");
    c.push_back({"a synchronous preset without registered outputs (warning)", preset, {}, {6070}, 2, true, true, nullptr});
    return c;
}

TEST(E2eLegality, EachBrokenRuleIsReported) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.rule);
        e2e::Run run;
        e2e::Result r = run.assemble(c.design, "", c.args);
        std::vector<int> reports = e2e::reported_numbers(r.log);
        std::sort(reports.begin(), reports.end());
        EXPECT_EQ(reports, c.reports) << r.log;
        EXPECT_EQ(r.exit_code, c.exit_code) << r.log;
        EXPECT_EQ(r.listing_exists, c.listing);
        EXPECT_EQ(r.jedec_exists, c.jedec);
        if (c.log_text) {
            EXPECT_NE(r.log.find(c.log_text), std::string::npos) << r.log;
        }
        if (c.exit_code == 1 && c.reports.empty()) {
            EXPECT_NE(r.log.find("ERROR count: 1"), std::string::npos) << r.log;
        }
    }
}

// An unusable input named in several terms and on both sides of an
// equation is noted once per equation; the next equation notes it again.
TEST(E2eLegality, AnUnusableInputIsNotedOncePerEquation) {
    e2e::Run run;
    e2e::Result r = run.assemble(make(R8, {{1, "CLK"}, {2, "A"}, {3, "B"}, {19, "Q"}, {18, "S"}},
                                      {"/Q := CLK * A + CLK * B", "/S := CLK"}),
                                 "");
    EXPECT_EQ(r.exit_code, 1);
    size_t notes = 0;
    for (size_t at = r.log.find("Pin CLK has no input column"); at != std::string::npos;
         at = r.log.find("Pin CLK has no input column", at + 1))
        ++notes;
    EXPECT_EQ(notes, 2u) << r.log;
    EXPECT_NE(r.log.find("ERROR count: 2"), std::string::npos) << r.log;
}

}  // namespace
