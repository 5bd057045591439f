// The fuse listing's parts on a small synthetic device: the fuse map's
// groups and separators, the SUMMARY tables in their two forms, and the
// output-bank tables, whose rows grow rather than overflow.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "fusegen/cell_matrix.h"
#include "fusegen/listing.h"
#include "fusegen/sfuse.h"
#include "tests/fusegen/device_fixture.h"

namespace {

using device_test::Env;

// Runs a listing part into a temporary stream and returns what it wrote.
template <class F> std::string written(F&& part, int16_t* blown = nullptr) {
    std::FILE* stream = std::tmpfile();
    int16_t n = part(stream);
    if (blown) *blown = n;
    std::fflush(stream);
    std::rewind(stream);
    std::string text;
    for (int c; (c = std::fgetc(stream)) != EOF;) text += static_cast<char>(c);
    std::fclose(stream);
    return text;
}

struct ListingTest : ::testing::Test {
    Env env;
    void SetUp() override {
        device_test::PdfBlock block = device_test::small_device();
        ASSERT_EQ(env.load(device_test::pdf_text({block}), "T4"), DEVICE_LOADED);
        sfuse_init();
    }
};

TEST_F(ListingTest, FuseMapGroupsByFourBelow52ColumnsAndByEightAbove) {
    struct Case {
        int16_t columns;
        const char* first_row;
    } cases[] = {
        {8, "0    X-XX  XXXX    \n"},
        {64, "0    X-XXXXXX XXXXXXXX XXXXXXXX XXXXXXXX XXXXXXXX XXXXXXXX XXXXXXXX XXXXXXXX   \n"},
    };
    for (const Case& c : cases) {
        CellMatrix* fuses = matrix_create(2, c.columns, 'X', "X- 0");
        matrix_set(fuses, 1, 2, '-');
        int16_t blown = 0;
        std::string text = written([&](std::FILE* s) { return list_fuse_map(s, fuses, nullptr); }, &blown);
        EXPECT_NE(text.find(c.first_row), std::string::npos) << text;
        EXPECT_EQ(blown, 1);
        matrix_free(fuses);
    }
}

TEST_F(ListingTest, ColumnHeaderShowsTensAndUnits) {
    CellMatrix* fuses = matrix_create(1, 12, 'X', "X- 0");
    std::string text = written([&](std::FILE* s) { return list_fuse_map(s, fuses, nullptr); });
    EXPECT_EQ(text.substr(0, 2 * 24), std::string("\n") + "                   11  " + "\n" + "     0123  4567  8901  ");
    matrix_free(fuses);
}

TEST_F(ListingTest, SharingColumnsFollowEachRowAndCount) {
    CellMatrix* fuses = matrix_create(2, 4, 'X', "X- 0");
    CellMatrix* sharing = matrix_create(2, 2, ' ', "X- 0");
    matrix_set(sharing, 2, 1, '-');
    matrix_set(sharing, 2, 2, 'X');
    int16_t blown = 0;
    std::string text = written([&](std::FILE* s) { return list_fuse_map(s, fuses, sharing); }, &blown);
    EXPECT_NE(text.find("1    XXXX  -X\n"), std::string::npos) << text;
    EXPECT_EQ(blown, 1);
    matrix_free(fuses);
    matrix_free(sharing);
}

// The fuse rows of widths whose last group is whole or not, in groups of
// four and of eight with one or two blanks between, against the rows made
// cell by cell; enough rows to fill the writer's buffer more than once.
TEST_F(ListingTest, FuseRowsMatchTheirCellsForEveryGroupForm) {
    const char letters[] = "X- 0";
    for (int16_t columns : {1, 6, 44, 45, 54, 60, 62, 66}) {
        const int16_t rows = 50;
        CellMatrix* fuses = matrix_create(rows, columns, 'X', "X- 0");
        CellMatrix* sharing = matrix_create(rows, 2, ' ', "X- 0");
        for (int16_t r = 1; r <= rows; ++r) {
            for (int16_t c = 1; c <= columns; ++c) matrix_set(fuses, r, c, letters[(r * 5 + c * 3 + r * c) % 7 % 4]);
            matrix_set(sharing, r, static_cast<int16_t>(r % 2 + 1), r % 3 ? '-' : 'X');
        }
        const int group = columns > 51 ? 8 : 4;
        const std::string separator = columns > 59 ? " " : "  ";
        std::string expected = "\n\n";
        int16_t expected_blown = 0;
        for (int16_t r = 1; r <= rows; ++r) {
            std::string number = std::to_string(r - 1);
            expected += number + std::string(5 - number.size(), ' ');
            for (int16_t c = 1; c <= columns; ++c) {
                expected += matrix_get(fuses, r, c);
                if (c % group == 0) expected += separator;
            }
            expected += matrix_get(sharing, r, 1);
            expected += matrix_get(sharing, r, 2);
            expected += '\n';
        }
        for (char ch : expected) expected_blown = static_cast<int16_t>(expected_blown + (ch == '-'));
        int16_t blown = 0;
        std::string text = written([&](std::FILE* s) { return list_fuse_map(s, fuses, sharing); }, &blown);
        const size_t rows_start = text.find("\n\n");
        ASSERT_NE(rows_start, std::string::npos) << columns;
        EXPECT_EQ(text.substr(rows_start), expected) << columns;
        EXPECT_EQ(blown, expected_blown) << columns;
        matrix_free(fuses);
        matrix_free(sharing);
    }
}

TEST_F(ListingTest, TableFormPrintsOneCellLinePerCell) {
    sfuse_use_kind(0);
    sfuse_add(33, "X-", 7);
    sfuse_set_name("07");
    sfuse_add(32, "--", 6);
    sfuse_set_name("06");
    sfuse_sort_by_name();
    int16_t blown = 0;
    std::string text = written([](std::FILE* s) { return list_special_fuses(s); }, &blown);
    EXPECT_EQ(text, "\n      OUTPUT PINS:           00\n                             67"
                    "\n    POLARITY FUSES:          -X"
                    "\n    POLARITY FUSES:          --\n");
    EXPECT_EQ(blown, 3);
}

TEST_F(ListingTest, LineFormWrapsAfter32Cells) {
    sfuse_use_kind(64);
    for (int i = 0; i < 33; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "%02d", i);
        sfuse_add(static_cast<int16_t>(100 + i), i == 32 ? "-" : "X", 0);
        sfuse_set_name(name);
    }
    sfuse_sort_by_name();
    int16_t blown = 0;
    std::string text = written([](std::FILE* s) { return list_special_fuses(s); }, &blown);
    EXPECT_EQ(text, "\n    SIGNATURE FUSES:         " + std::string(32, 'X') + "\n" + std::string(29, ' ') + "-\n");
    EXPECT_EQ(blown, 1);
}

TEST_F(ListingTest, TriVccGndTakesTheLineFormBesideTriStateFuses) {
    sfuse_use_kind(8);
    sfuse_add(40, "-", 6);
    sfuse_set_name("06");
    std::string alone = written([](std::FILE* s) { return list_special_fuses(s); });
    EXPECT_NE(alone.find("OUTPUT PINS:"), std::string::npos) << alone;
    sfuse_use_kind(2);
    sfuse_add(41, "X", 6);
    sfuse_set_name("06");
    std::string both = written([](std::FILE* s) { return list_special_fuses(s); });
    EXPECT_NE(both.find("\n    TRI-VCC/GND FUSES:       -\n"), std::string::npos) << both;
}

TEST(ListingBanks, BankRowsGrowForBanksBeyondTheRecordCount) {
    Env env;
    device_test::PdfBlock block = device_test::small_device();
    // Two bank records: bank 1 of pins 6 and 7, and bank 9, whose positions
    // lie far beyond the 16 positions of two records.
    block.fuse_count = 34;  // the two bank fuses follow the array
    block.special[10] = "4010 2 1 0 2 6 7 9 0 2 7 6 -1 -9";
    ASSERT_EQ(env.load(device_test::pdf_text({block}), "T4"), DEVICE_LOADED);
    OutputBankGroup* banks = device_output_banks();
    ASSERT_NE(banks, nullptr);
    ASSERT_EQ(banks->records.size(), 2u);
    banks->records[0].fuse_char = '-';
    banks->records[1].fuse_char = 'X';
    int16_t blown = 0;
    std::string text = written([](std::FILE* s) { return list_output_banks(s); }, &blown);
    EXPECT_EQ(blown, 1);
    EXPECT_NE(text.find("\n      OUTPUT BANK:              06-07" + std::string(11, ' ') + "07-06"), std::string::npos)
        << text;
    EXPECT_NE(text.find("\n    REG/BYPASS FUSES:        " + std::string(7, ' ') + "-" + std::string(15, ' ') + "X"),
              std::string::npos)
        << text;
}

}  // namespace
