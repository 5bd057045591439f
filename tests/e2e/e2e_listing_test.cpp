// The fuse listing end to end: whole-file comparisons with golden listings
// of a few small designs, and the fuse map it shows against the .JED, fuse
// for fuse, with the blown total equal to the count of 1s of the JEDEC file.
//
// VANTOR_UPDATE_GOLDEN=1 rewrites the golden files from this run; they are
// then to be reviewed by eye before they are committed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "tests/e2e/e2e_run.h"

namespace {

using fusegen_test::PalDesign;

struct GoldenCase {
    const char* file;
    PalDesign design;
    std::string tree_extra;
    int fuse_count, rows, columns;
};

std::vector<GoldenCase> cases() {
    std::vector<GoldenCase> c;
    PalDesign l8;
    l8.name = "GOLD16L8";
    l8.device_number = 118;
    l8.pins = e2e::pins20({{1, "A"}, {2, "B"}, {3, "C"}, {19, "X"}, {18, "Y"}});
    l8.equations = {"/X = A * /B + C", "/Y = B", "Y.TRST = A"};
    c.push_back({"GOLD16L8.XPT", l8, "", 2048, 64, 32});

    PalDesign v8;
    v8.name = "GOLDV8";
    v8.device_number = 127;
    v8.pins = e2e::pins20({{2, "A"}, {3, "B"}, {19, "Y"}, {18, "Z"}});
    v8.equations = {"Y = A * B", "/Z = A + /B"};
    c.push_back({"GOLDV8.XPT", v8, "3 801\n4 1 V8\n4 0\n", 2194, 64, 32});

    PalDesign v10;
    v10.name = "GOLDV10";
    v10.device_number = 151;
    v10.pins = e2e::pins24({{1, "CLK"}, {2, "A"}, {3, "B"}, {23, "Q"}, {22, "Y"}});
    v10.pins.push_back("GLOBAL");
    // The preset alone, without a registered output: a warning, so the
    // listing carries its totals line.
    v10.equations = {"Y = A * B", "GLOBAL.SETF = B"};
    c.push_back({"GOLDV10.XPT", v10, "", 5828, 132, 44});
    return c;
}

TEST(E2eListing, MatchesTheGoldenListings) {
    const bool update = std::getenv("VANTOR_UPDATE_GOLDEN") != nullptr;
    const std::string golden_dir = std::string(VANTOR_TEST_FIXTURES) + "/e2e/golden/";
    for (const GoldenCase& c : cases()) {
        SCOPED_TRACE(c.file);
        e2e::Run run;
        e2e::Result r = run.assemble(c.design, "", {}, c.tree_extra);
        ASSERT_TRUE(r.listing_exists) << r.log;
        if (update) std::ofstream(golden_dir + c.file, std::ios::binary) << r.listing;
        std::string golden = vantor_test::read_file(golden_dir + c.file);
        EXPECT_EQ(r.listing, golden);
    }
}

TEST(E2eListing, FuseMapAndBlownTotalAgreeWithTheJedecFile) {
    for (const GoldenCase& c : cases()) {
        SCOPED_TRACE(c.file);
        e2e::Run run;
        e2e::Result r = run.assemble(c.design, "", {}, c.tree_extra);
        ASSERT_TRUE(r.jedec_exists) << r.log;
        std::string fuses = e2e::jedec_fuses(r.jedec, c.fuse_count);
        ASSERT_EQ(fuses.find('?'), std::string::npos);
        EXPECT_EQ(e2e::listing_array_fuses(r.listing, c.rows, c.columns),
                  fuses.substr(0, static_cast<size_t>(c.rows * c.columns)));
        size_t blown = static_cast<size_t>(std::count(fuses.begin(), fuses.end(), '1'));
        EXPECT_NE(r.listing.find("      TOTAL FUSES BLOWN    = " + std::to_string(blown) + "\r\n"), std::string::npos);
    }
}

}  // namespace
