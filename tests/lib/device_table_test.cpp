#include "lib/device_table.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos_memory.h"
#include "tests/support/temp_root.h"

#include <unistd.h>

using vantor_test::TempDir;
using vantor_test::TempProductRoot;

namespace {

const std::string kFixture = std::string(VANTOR_TEST_FIXTURES) + "/fixtures/dev/parse.msg";
const std::string kProduct = std::string(VANTOR_TEST_SOURCE_DIR) + "/dat/parse.msg";

struct DeviceTable : ::testing::Test {
    TempProductRoot root;
    void SetUp() override {
        dev_reset_for_test();
        root.copy_data(kFixture, "PARSE.MSG");
    }
};

using List = std::vector<int16_t>;

TEST_F(DeviceTable, FindsARowAndKeepsItsFields) {
    ASSERT_EQ(dev_find_by_number(118), DEV_FOUND);
    EXPECT_EQ(dev_field(1), "118");
    EXPECT_EQ(dev_field(2), "PAL16L8");
    EXPECT_EQ(dev_field(3), "20");
    EXPECT_EQ(dev_field(8), "YES");
    EXPECT_EQ(dev_field(9), "YES");
    EXPECT_EQ(dev_field(13), "NO");
    EXPECT_EQ(dev_field(14), "NO");
    EXPECT_EQ(dev_field(0), "NO");
    EXPECT_EQ(dev_field(17), "NO");
    EXPECT_EQ(dev_in_first_list(10), 1);  // without lists: field 10 as a pin
    EXPECT_EQ(dev_in_second_list(20), 1);
    EXPECT_EQ(dev_in_first_list(20), 0);
}

TEST_F(DeviceTable, PinListsFollowTheirRowAndTheNextRowStillReads) {
    ASSERT_EQ(dev_find_by_number(200), DEV_FOUND);
    EXPECT_EQ(dev_entry().first_pins, (List{1, 5, 9}));
    EXPECT_EQ(dev_entry().second_pins, (List{7, 8}));
    EXPECT_EQ(dev_field(15), "1 5 9");
    EXPECT_EQ(dev_field(16), "7 8");
    EXPECT_EQ(dev_in_first_list(5), 1);
    EXPECT_EQ(dev_in_first_list(3), 0);  // field 10 is a count here
    EXPECT_EQ(dev_in_second_list(8), 1);
    ASSERT_EQ(dev_find_by_number(201), DEV_FOUND);
    EXPECT_EQ(dev_field(2), "TSTPAIRS");
}

TEST_F(DeviceTable, PairLinesAreConsumedAndLookedUp) {
    ASSERT_EQ(dev_find_by_number(201), DEV_FOUND);
    EXPECT_EQ(dev_field(8), "NO");
    struct Case {
        int16_t first, second;
    } cases[] = {{3, 30}, {4, 40}, {5, 0}, {0, 0}};
    for (const Case& c : cases) EXPECT_EQ(dev_pair_second(c.first), c.second) << c.first;
    // "3 30" and "4 40" were not taken for device rows.
    EXPECT_EQ(dev_find_by_number(3), DEV_NOT_FOUND);
    ASSERT_EQ(dev_find_by_number(202), DEV_FOUND);
}

TEST_F(DeviceTable, TriplesAndTheirLookups) {
    ASSERT_EQ(dev_find_by_number(202), DEV_FOUND);
    EXPECT_EQ(dev_entry().first_pins, (List{11, 12}));
    EXPECT_EQ(dev_entry().second_pins, (List{21, 22, 23}));
    EXPECT_EQ(dev_list(18), (List{1, 2, 3}));
    EXPECT_EQ(dev_list(17), (List{0, 7, 9}));
    EXPECT_EQ(dev_list(16), List{});
    EXPECT_EQ(dev_any_second(), 1);
    EXPECT_EQ(dev_any_third(), 1);
    struct Case {
        const char* what;
        int16_t (*lookup)(int16_t);
        int16_t arg, result;
    } cases[] = {
        {"first by second", dev_first_by_second, 7, 2},
        {"first by second 0", dev_first_by_second, 0, 1},
        {"first by third", dev_first_by_third, 6, 3},
        {"first by third, none", dev_first_by_third, 4, 0},
        {"second by first, a zero result is skipped", dev_second_by_first, 1, 0},
        {"second by first", dev_second_by_first, 2, 7},
        {"third by first", dev_third_by_first, 1, 5},
        {"third by first, zero", dev_third_by_first, 2, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.lookup(c.arg), c.result) << c.what;
    EXPECT_EQ(dev_entry().pair_first, (List{6}));
    EXPECT_EQ(dev_pair_second(6), 60);
    // The rest of the last number's line was skipped.
    ASSERT_EQ(dev_find_by_number(204), DEV_FOUND);
    EXPECT_EQ(dev_field(2), "TSTAFTER");
}

TEST_F(DeviceTable, RowsPastTheReaderLimitsAreBadRowsAndTheirListsAreStillConsumed) {
    // An over-long name: the row matches nothing, its pair line is read as a pair.
    EXPECT_EQ(dev_find_by_number(203), DEV_NOT_FOUND);
    EXPECT_EQ(dev_find_by_name("TSTBAD_NAME_TOO_LONG"), DEV_NOT_FOUND);
    ASSERT_EQ(dev_find_by_number(204), DEV_FOUND);
    EXPECT_EQ(dev_field(2), "TSTAFTER");
    // A first pin list of 11 entries.
    EXPECT_EQ(dev_find_by_number(205), DEV_NOT_FOUND);
    ASSERT_EQ(dev_find_by_number(206), DEV_FOUND);
    EXPECT_EQ(dev_field(2), "TSTLAST");
}

TEST_F(DeviceTable, FindByNameIgnoresCase) {
    ASSERT_EQ(dev_find_by_name("tstlast"), DEV_FOUND);
    EXPECT_EQ(dev_field(1), "206");
    EXPECT_EQ(dev_find_by_name("PAL99X9"), DEV_NOT_FOUND);
}

TEST_F(DeviceTable, EveryLineAfterTheFirstSectionIsReadAsARow) {
    // Later sections and even rows behind "# END" are rows to the number search.
    ASSERT_EQ(dev_find_by_number(300), DEV_FOUND);
    ASSERT_EQ(dev_find_by_number(400), DEV_FOUND);
    // A failed search leaves the last row read.
    EXPECT_EQ(dev_find_by_number(999), DEV_NOT_FOUND);
    EXPECT_EQ(dev_field(2), "TSTPASTEND");
}

TEST_F(DeviceTable, SectionLoaderReadsTypedRecords) {
    DeviceRecord r;
    ASSERT_EQ(dev_load_record("SECOND", "tstsecond", r), DEV_FOUND);
    EXPECT_EQ(r.name, "TSTSECOND");
    EXPECT_EQ(r.number, 300);
    EXPECT_EQ(r.pins, 24);
    EXPECT_EQ(r.field4, 4);
    EXPECT_EQ(r.first_count, 2);
    EXPECT_EQ(r.second_count, 1);
    EXPECT_EQ(r.has_lists, 1);
    EXPECT_EQ(r.triple_count, 1);
    EXPECT_EQ(r.first_pins[0], 5);
    EXPECT_EQ(r.first_pins[1], 6);
    EXPECT_EQ(r.first_pins[2], 0);
    EXPECT_EQ(r.second_pins[0], 7);
    EXPECT_EQ(dev_load_record("DEVICES", "PAL16L8", r), DEV_FOUND);
    EXPECT_EQ(r.number, 118);
    EXPECT_EQ(dev_load_record("SECOND", "PAL16L8", r), DEV_NOT_FOUND);
    // A section named END ends the search.
    EXPECT_EQ(dev_load_record("END", "TSTPASTEND", r), DEV_NOT_FOUND);
}

TEST(DeviceTableFile, MissingFileAndMissingSection) {
    TempProductRoot root;
    dev_reset_for_test();
    EXPECT_EQ(dev_find_by_number(118), DEV_NO_FILE);
    DeviceRecord r;
    EXPECT_EQ(dev_load_record("DEVICES", "X", r), DEV_NO_FILE);
    root.write_data("parse.msg", "no section here\r\n118 PAL16L8 20\r\n");
    EXPECT_EQ(dev_find_by_number(118), DEV_NOT_FOUND);
    root.write_data("parse.msg", "118 PAL16L8 20 0 0 0 0 YES YES 10 20 0 NO 0 0\r\n# LAST\r\n");
    EXPECT_EQ(dev_find_by_number(118), DEV_NOT_FOUND);
}

// The fields of a row as the C library's isspace splits it: the first 15.
std::vector<std::string> isspace_fields(const std::string& row) {
    std::vector<std::string> fields;
    size_t i = 0;
    while (fields.size() < 15) {
        while (i < row.size() && std::isspace(static_cast<unsigned char>(row[i]))) ++i;
        size_t start = i;
        while (i < row.size() && !std::isspace(static_cast<unsigned char>(row[i]))) ++i;
        fields.push_back(row.substr(start, i - start));
    }
    return fields;
}

// Rows are split many bytes at a time: each field must come out the same
// wherever it falls against those runs of bytes, with every blank of isspace
// between fields, bytes that are no blanks inside them, and the row's end
// inside a field or just past one.
TEST(DeviceTableFile, RowsSplitOnEveryBlankWhereverTheirFieldsFall) {
    TempProductRoot root;
    // The lookups read the file again when its size or time changed: many
    // writes of one size fall in one tick of the file clock, so each write
    // gets a time of its own.
    int writes = 0;
    auto write_table = [&](const std::string& text) {
        root.write_data("parse.msg", text);
        std::filesystem::last_write_time(root.root() + "/dat/parse.msg",
                                         std::filesystem::file_time_type(std::chrono::seconds(1000000 + ++writes)));
    };
    struct Case {
        const char* what;
        std::string tail;  // the row after its number and the blanks that grow
    } cases[] = {
        {"spaces", " PAL16L8 20 0 0 0 0 YES YES 10 20 0 NO 0 0"},
        {"every blank", "\tPAL16L8\v20\f0\r0 \t 0\t0 YES\fYES 10\v\v20 0 NO 0 0"},
        {"bytes that are no blanks", " P\x01L\x08\x0e\x1f\x7f\xa0\xff 20 0 0 0 0 YES YES 10 20 0 NO 0 0"},
        {"fields past the 15th", " PAL16L8 20 0 0 0 0 YES YES 10 20 0 NO 0 0 extra words 7 8 9"},
        {"blanks behind the last field", " PAL16L8 20 0 0 0 0 YES YES 10 20 0 NO 0 0   \t "},
        {"fewer than 15 fields", " PAL16L8 20 0"},
    };
    for (const Case& c : cases) {
        for (size_t grown = 0; grown < 140; ++grown) {
            const std::string row = "118" + std::string(grown, ' ') + c.tail;
            write_table("# DEVICES\r\nNUM NAME\r\n" + row + "\r\n");
            dev_reset_for_test();
            ASSERT_EQ(dev_find_by_number(118), DEV_FOUND) << c.what << ", grown " << grown;
            const std::vector<std::string> want = isspace_fields(row);
            for (int16_t key = 1; key <= 13; ++key)
                ASSERT_EQ(dev_field(key), want[static_cast<size_t>(key - 1)])
                    << c.what << ", grown " << grown << ", field " << key;
        }
    }
    // A field one byte past its limit, wherever it falls, is a bad row.
    for (size_t grown = 0; grown < 140; ++grown) {
        write_table("# DEVICES\r\nNUM NAME\r\n118" + std::string(grown, ' ') +
                    " PAL16L8 20 0 0 0 0 YES YES 10 20 0 NO 0 0100\r\n");
        ASSERT_EQ(dev_find_by_number(118), DEV_NOT_FOUND) << grown;
    }
}

TEST(DeviceTableFile, NothingBehindACtrlZIsRead) {
    TempProductRoot root;
    dev_reset_for_test();
    root.write_data("parse.msg",
                    "# DEVICES\r\nNUM NAME\r\n118 PAL16L8 20 0 0 0 0 YES YES 10 20 0 NO 0 0\r\n\x1a"
                    "120 PAL16R4 20 0 0 0 0 YES YES 10 20 0 NO 0 0\r\n");
    EXPECT_EQ(dev_find_by_number(118), DEV_FOUND);
    EXPECT_EQ(dev_find_by_number(120), DEV_NOT_FOUND);
    // A Ctrl-Z inside a row cuts it there: its fields end with the text.
    root.write_data("parse.msg", "# DEVICES\nNUM NAME\n118 PAL16L8 20 0 0 0 0 YES YES 1\x1a" "0 20 0 NO 0 0\n");
    ASSERT_EQ(dev_find_by_number(118), DEV_FOUND);
    EXPECT_EQ(dev_field(10), "1");
    EXPECT_EQ(dev_field(11), "");
}

TEST(DataPath, VantorNamesTheProductRoot) {
    const char* saved = std::getenv("VANTOR");
    std::string keep = saved ? saved : "";
    struct Case {
        const char* vantor;
        std::string path;
    } cases[] = {
        {"C:\\VANTOR\\", "C:\\VANTOR\\dat\\parse.msg"},
        {"/opt/vantor/", "/opt/vantor/dat\\parse.msg"},
        {"/opt/vantor", "/opt/vantor/dat\\parse.msg"},
    };
    for (const Case& c : cases) {
        ::setenv("VANTOR", c.vantor, 1);
        EXPECT_EQ(data_file_path("parse.msg"), c.path) << c.vantor;
    }
    ::unsetenv("VANTOR");
    EXPECT_EQ(data_file_path("parse.msg"), "parse.msg");
    if (saved) ::setenv("VANTOR", keep.c_str(), 1);
}

TEST(DataPath, OpensWithOrWithoutTheClosingSeparatorAndWithoutVantor) {
    for (const char* suffix : {"/", "", "\\"}) {
        TempProductRoot root(false);
        ::setenv("VANTOR", (root.root() + suffix).c_str(), 1);
        root.write_data("FUSEGEN.MSG", "100 x\r\n");
        std::FILE* f = data_file_open("fusegen.msg");
        ASSERT_NE(f, nullptr) << suffix;
        char line[16];
        ASSERT_TRUE(std::fgets(line, sizeof line, f));
        EXPECT_STREQ(line, "100 x\n");
        std::fclose(f);
        EXPECT_EQ(data_file_open("other.msg"), nullptr);
    }
    TempDir here;
    here.write("local.msg", "1\n");
    const char* saved = std::getenv("VANTOR");
    std::string keep = saved ? saved : "";
    ::unsetenv("VANTOR");
    auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(here.path());
    std::FILE* f = data_file_open("LOCAL.MSG");
    EXPECT_NE(f, nullptr);
    if (f) std::fclose(f);
    std::filesystem::current_path(cwd);
    if (saved) ::setenv("VANTOR", keep.c_str(), 1);
}

TEST(DataPath, WithoutHeapMemoryForThePathTheProgramEnds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            dos_mem_reset_for_test(0);
            ::dup2(2, 1);
            data_file_open("parse.msg");
        },
        ::testing::ExitedWithCode(1), "\n %% OUT OF MEMORY.\n %% PROGRAM ABNORMALLY TERMINATED.\n");
}

TEST(ProductDeviceTables, EveryTranslatorDeviceHasItsNumberAndPins) {
    TempProductRoot root;
    root.copy_data(kProduct, "parse.msg");
    struct Case {
        int16_t number;
        const char* name;
        const char* pins;
    } cases[] = {
        {118, "PAL16L8", "20"},  {120, "PAL16R4", "20"},  {121, "PAL16R6", "20"},   {122, "PAL16R8", "20"},
        {127, "PAL16V8", "20"},  {135, "PAL20L8", "24"},  {144, "PAL20V8", "24"},   {151, "PAL22V10", "24"},
        {162, "PLS105", "28"},   {163, "PLS167", "24"},   {164, "PLS168", "24"},    {100, "PAL12K24EF6", "24"},
        {152, "PAL27T6", "20"},  {154, "PAL41Q12", "24"}, {157, "PAL36WY08", "24"}, {158, "PAL48R24", "84"},
        {131, "PAL16V8QD", "24"}, {156, "PAL25W06", "28"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(dev_find_by_number(c.number), DEV_FOUND) << c.number;
        EXPECT_EQ(dev_field(2), c.name) << c.number;
        EXPECT_EQ(dev_field(3), c.pins) << c.number;
    }
    // Every position of the translator's table has a sound row.
    for (int16_t n = 100; n <= 167; ++n) {
        ASSERT_EQ(dev_find_by_number(n), DEV_FOUND) << n;
        std::string name = dev_field(2);
        EXPECT_TRUE(name.rfind("PAL", 0) == 0 || name.rfind("PLS", 0) == 0) << n;
        for (int key : {8, 9}) EXPECT_TRUE(dev_field(key) == "YES" || dev_field(key) == "NO") << n;
        EXPECT_EQ(dev_field(1), std::to_string(n));
    }
    for (const char* generic : {"PAL16V8", "PAL20V8", "PAL16V8QD", "PAL25W06"}) {
        EXPECT_EQ(dev_find_by_name(generic), DEV_FOUND) << generic;
        EXPECT_EQ(dev_field(8), "YES") << generic;
    }
    for (int16_t n : {162, 163, 164}) {
        ASSERT_EQ(dev_find_by_number(n), DEV_FOUND);
        EXPECT_EQ(dev_field(8), "YES") << n;
    }
    ASSERT_EQ(dev_find_by_number(154), DEV_FOUND);
    EXPECT_EQ(dev_entry().first_pins, (List{25, 26, 27, 28, 29, 30, 31, 32}));
}

// The number search reads every line after the first section's heading as a
// device row, later "#" lines and headings included: a heading whose columns
// 13 to 15 read as "YES" or as counts would swallow the rows below it.
TEST(ProductDeviceTables, NoLineButADeviceRowAnnouncesExtraLines) {
    std::string text = vantor_test::read_file(kProduct);
    ASSERT_FALSE(text.empty());
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        size_t nl = text.find('\n', at);
        if (nl == std::string::npos) nl = text.size();
        std::string line = text.substr(at, nl - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        at = nl + 1;
    }
    size_t first = 0;
    while (first < lines.size() && (lines[first].empty() || lines[first][0] != '#')) ++first;
    ASSERT_LT(first + 2, lines.size());
    auto is_count = [](const std::string& s) {
        return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos && std::stoi(s) > 0;
    };
    // The first "#" line and the heading behind it are passed over.
    for (size_t i = first + 2; i < lines.size(); ++i) {
        std::vector<std::string> fields;
        size_t at = 0;
        while (fields.size() < 15) {
            at = lines[i].find_first_not_of(" \t", at);
            if (at == std::string::npos) break;
            size_t end = lines[i].find_first_of(" \t", at);
            if (end == std::string::npos) end = lines[i].size();
            fields.push_back(lines[i].substr(at, end - at));
            at = end;
        }
        fields.resize(15);
        bool announces = fields[12] == "YES" || is_count(fields[13]) || is_count(fields[14]);
        bool device_row = is_count(fields[0]) && (fields[1].rfind("PAL", 0) == 0 || fields[1].rfind("PLS", 0) == 0);
        if (announces) {
            EXPECT_TRUE(device_row) << "line " << i + 1 << ": " << lines[i];
        }
    }
}

}  // namespace
