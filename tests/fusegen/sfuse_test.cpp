// The special-fuse store.

#include <gtest/gtest.h>

#include "fusegen/sfuse.h"
#include "tests/fusegen/device_fixture.h"

namespace {

std::string whole_stream() {
    std::string s;
    for (char c = next_special_fuse_char(); c != ' '; c = next_special_fuse_char()) s.push_back(c);
    return s;
}

}  // namespace

TEST(Sfuse, MergedStreamRunsInFuseOrder) {
    device_test::Env env;
    sfuse_init();
    sfuse_use_kind(0);
    sfuse_add(352, "X", 19);
    sfuse_use_kind(2);
    sfuse_add(350, "-", 18);
    sfuse_add(351, "X-", 17);
    ASSERT_TRUE(sfuse_merge());
    EXPECT_EQ(sfuse_current_kind(), 255);
    sfuse_sort_by_fuse();
    EXPECT_EQ(whole_stream(), "-X-X");
    EXPECT_EQ(next_special_fuse_char(), ' ');
}

TEST(Sfuse, EmptyStoreMergesToNothing) {
    device_test::Env env;
    sfuse_init();
    EXPECT_FALSE(sfuse_merge());
    EXPECT_EQ(next_special_fuse_char(), ' ');
    EXPECT_EQ(special_fuse_label(), std::string(28, ' '));
}

TEST(Sfuse, KindsAreGroupedInOrderOfFirstUse) {
    device_test::Env env;
    sfuse_init();
    sfuse_use_kind(2);
    sfuse_use_kind(0);
    sfuse_use_kind(2);
    std::vector<int16_t> kinds;
    for (bool more = sfuse_first_group(); more; more = sfuse_next_group()) kinds.push_back(sfuse_current_kind());
    EXPECT_EQ(kinds, (std::vector<int16_t>{2, 0}));
    EXPECT_FALSE(sfuse_find_kind(7));
    EXPECT_EQ(sfuse_current_kind(), 0);
    EXPECT_FALSE(sfuse_add(1, "X", 1));  // no current group
}

TEST(Sfuse, CellsOfTheCursorEntry) {
    device_test::Env env;
    sfuse_init();
    sfuse_use_kind(0);
    sfuse_add(40, "XX", 12);
    EXPECT_EQ(sfuse_cell(1), 'X');
    EXPECT_EQ(sfuse_cell(5), ' ');
    EXPECT_EQ(sfuse_cell(0), ' ');
    EXPECT_TRUE(sfuse_set_cell(2, '-'));
    EXPECT_FALSE(sfuse_set_cell(3, '-'));
    EXPECT_EQ(sfuse_cells(), "X-");
    EXPECT_EQ(sfuse_pin(), 12);
    EXPECT_EQ(sfuse_fuse(), 40);
}

TEST(Sfuse, FindNameAfterSortingByName) {
    device_test::Env env;
    sfuse_init();
    sfuse_use_kind(0);
    for (int16_t pin : {14, 19, 12, 17}) {
        char name[8];
        std::snprintf(name, sizeof name, "%02d", pin);
        sfuse_add(pin, "X", pin);
        sfuse_set_name(name);
    }
    sfuse_sort_by_name();
    std::vector<std::string> names;
    for (bool more = sfuse_first_entry(); more; more = sfuse_next_entry()) names.push_back(sfuse_name());
    EXPECT_EQ(names, (std::vector<std::string>{"12", "14", "17", "19"}));
    sfuse_first_entry();
    EXPECT_TRUE(sfuse_find_name("17"));
    EXPECT_EQ(sfuse_pin(), 17);
    EXPECT_TRUE(sfuse_find_name("12"));  // backward from the cursor
    EXPECT_EQ(sfuse_pin(), 12);
    EXPECT_TRUE(sfuse_find_name("19"));
    EXPECT_FALSE(sfuse_find_name("15"));
}

TEST(Sfuse, SortByNameKeepsEqualNamesInOrder) {
    device_test::Env env;
    sfuse_init();
    sfuse_use_kind(3);
    sfuse_add(1, "X", 1);
    sfuse_set_name("005");
    sfuse_add(2, "X", 2);
    sfuse_set_name("005");
    sfuse_add(3, "X", 3);
    sfuse_set_name("001");
    sfuse_sort_by_name();
    std::vector<int16_t> fuses;
    for (bool more = sfuse_first_entry(); more; more = sfuse_next_entry()) fuses.push_back(sfuse_fuse());
    EXPECT_EQ(fuses, (std::vector<int16_t>{3, 2, 1}));
}

TEST(Sfuse, Labels) {
    device_test::Env env;
    sfuse_init();
    struct Case {
        int16_t kind;
        const char* label;
    };
    const Case cases[] = {
        {0, "POLARITY FUSES:         "}, {4, "PRODUCT TERM SHARING:   "}, {11, "REG/LATCH SELECT FUSES:"},
        {12, "REG/LATCH FUSES:        "}, {64, "SIGNATURE FUSES:        "}, {61, "SG0 FUSE:               "},
    };
    for (const auto& c : cases) {
        sfuse_use_kind(c.kind);
        EXPECT_EQ(special_fuse_label(), c.label) << c.kind;
    }
    sfuse_use_kind(5);
    testing::internal::CaptureStdout();
    EXPECT_EQ(special_fuse_label(), std::string(28, ' '));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Corruption in sfuse. CALL NORDAX"), std::string::npos);
}

TEST(Sfuse, OutputBankFusesFollowTheEntries) {
    device_test::Env env;
    device_test::PdfBlock b = device_test::small_device();
    b.special[10] = "1200 32 6 -1 4010 2 1 0 1 6 2 0 1 7 -1 -9";
    b.fuse_count = 35;
    ASSERT_EQ(env.load(device_test::pdf_text({b}), "T4"), DEVICE_LOADED);
    OutputBankGroup* banks = device_output_banks();
    ASSERT_NE(banks, nullptr);
    ASSERT_EQ(banks->records.size(), 2u);
    banks->records[0].fuse_char = '-';
    banks->records[1].fuse_char = 'X';
    sfuse_init();
    sfuse_use_kind(0);
    sfuse_add(32, "X", 6);
    sfuse_merge();
    sfuse_sort_by_fuse();
    EXPECT_EQ(whole_stream(), "X-X");
    // A bank character still blank ends the stream there.
    banks->records[0].fuse_char = ' ';
    sfuse_sort_by_fuse();
    EXPECT_EQ(whole_stream(), "X");
}
