// The device description loader and the device record's accessors, on small
// synthetic descriptions.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/fusegen/device_fixture.h"

using device_test::Env;
using device_test::PdfBlock;
using device_test::pdf_text;
using device_test::small_device;

TEST(DeviceLoader, LoadsTheSmallDeviceAndAnswersItsAccessors) {
    Env env;
    ASSERT_EQ(env.load(pdf_text({small_device()}), "T4"), DEVICE_LOADED);
    EXPECT_EQ(device_pins(), 8);
    EXPECT_EQ(device_rows(), 4);
    EXPECT_EQ(device_row_fuses(), 8);
    EXPECT_EQ(device_fuse_count(), 32);
    EXPECT_TRUE(device_has(1));
    EXPECT_EQ(device_highest_number(), 8);
    EXPECT_EQ(pair_second(1), 1);
    EXPECT_EQ(pair_second(6), 7);
    EXPECT_EQ(pair_second(7), 0);
    EXPECT_TRUE(is_gnd(4));
    EXPECT_FALSE(is_gnd(8));
    // The file lists VCC 5 8 ascending: the walk gives them in that order.
    EXPECT_EQ(next_vcc(0), 5);
    EXPECT_EQ(next_vcc(5), 8);
    EXPECT_EQ(next_vcc(8), 0);
    EXPECT_TRUE(is_vcc(8));
    EXPECT_TRUE(is_vcc(5));
    EXPECT_FALSE(is_vcc(4));
    // Macrocell 6: 2 terms from row 2, owns its rows, enable row 1, combinatorial.
    EXPECT_EQ(device_property(5, 6), 2);
    EXPECT_EQ(device_property(10, 6), 3);
    EXPECT_EQ(device_property(35, 6), 1);
    EXPECT_EQ(device_property(40, 6), 2);
    EXPECT_EQ(device_property(45, 6), 6);
    EXPECT_EQ(device_property(50, 6), 1);
    EXPECT_EQ(device_property(55, 6), 1);
    EXPECT_EQ(device_property(60, 6), 0);
    // Macrocell 7: registered, one term in row 4, which it owns.
    EXPECT_EQ(device_property(5, 7), 4);
    EXPECT_EQ(device_property(10, 7), 4);
    EXPECT_EQ(device_property(60, 7), 1);
    EXPECT_EQ(device_property(55, 7), 0);
    EXPECT_EQ(device_record_name(), "T4");
}

TEST(DeviceLoader, LineEndsAndTheCtrlZThatEndsTheTextReadAsText) {
    // The file is read as text: CR LF or LF alike, and nothing after a Ctrl-Z.
    const std::string crlf = pdf_text({small_device()});
    std::string lf;
    for (char c : crlf)
        if (c != '\r') lf += c;
    for (const std::string& text : {crlf, lf, crlf + "\x1a" + "99 garbage after the end\r\n"}) {
        Env env;
        ASSERT_EQ(env.load(text, "T4"), DEVICE_LOADED);
        EXPECT_EQ(device_rows(), 4);
        EXPECT_EQ(device_fuse_count(), 32);
        EXPECT_EQ(device_property(45, 6), 6);
        EXPECT_EQ(next_vcc(5), 8);
    }
    // A Ctrl-Z inside the block ends the text there: the block is cut short.
    std::string cut = crlf;
    cut.insert(cut.size() / 2, "\x1a");
    Env env;
    EXPECT_EQ(env.load(cut, "T4"), DEVICE_FORMAT_ERROR);
}

// What the small device's record answers, to compare two loads of it.
std::vector<int> small_device_answers() {
    std::vector<int> a = {device_pins(), device_rows(), device_row_fuses(), device_fuse_count(), next_vcc(0),
                          next_vcc(5), pair_second(6), is_gnd(4) ? 1 : 0};
    for (int16_t pin : {6, 7})
        for (int16_t code : {5, 10, 35, 40, 45, 50, 55, 60}) a.push_back(device_property(code, pin));
    return a;
}

// The file is read in blocks of 4096 bytes. A block of lines to pass (another
// device's) is put before the small device and grown a byte at a time, so
// that each byte of the small device's block in turn is the first of a new
// block: every number, line end and line count must read the same, and a
// Ctrl-Z anywhere in the lines passed must still end the text there.
TEST(DeviceLoader, ABlockReadsTheSameWhereverTheFileIsCut) {
    const PdfBlock device = small_device();
    std::string device_bytes;
    for (const auto* lines : {&device.head, &device.special})
        for (const auto& l : *lines) device_bytes += l + "\r\n";
    std::vector<int> expected;
    {
        Env env;
        ASSERT_EQ(env.load(pdf_text({device}), "T4"), DEVICE_LOADED);
        expected = small_device_answers();
    }
    // Lines of 4 to 40 characters, some 3700 bytes of them, then the line
    // that grows and the blank line that a header line number names.
    auto text_with = [&](size_t grown) {
        PdfBlock passed;
        passed.name = "PAD";
        for (size_t i = 0, bytes = 0; bytes < 3700; ++i) {
            passed.head.push_back("pad " + std::string(i % 37, 'x'));
            bytes += passed.head.back().size() + 2;
        }
        passed.head.push_back("last " + std::string(grown, 'y'));
        passed.head.push_back("");
        return pdf_text({passed, device});
    };
    const std::string first = text_with(0);
    const size_t at = first.find(device_bytes);
    ASSERT_NE(at, std::string::npos);
    ASSERT_LT(at, 4096u - device_bytes.size());
    const size_t from = 4096 - device_bytes.size() - at - 2;
    for (size_t grown = from; grown <= 4096 - at + 2; ++grown) {
        const std::string text = text_with(grown);
        ASSERT_EQ(text.find(device_bytes), at + grown);
        {
            Env env;
            ASSERT_EQ(env.load(text, "T4"), DEVICE_LOADED) << "grown " << grown;
            EXPECT_EQ(small_device_answers(), expected) << "grown " << grown;
        }
        {
            // In a line passed before the block: in the first block of the
            // file or, once the last passed line crosses into it, the second.
            std::string cut = text;
            cut.insert(at + grown - 5, "\x1a");
            Env env;
            EXPECT_EQ(env.load(cut, "T4"), DEVICE_FORMAT_ERROR) << "grown " << grown;
        }
    }
    // Behind the whole block, past the first 4096 bytes, a Ctrl-Z ends nothing that is read.
    Env env;
    ASSERT_EQ(env.load(text_with(4096) + "\x1a" + "garbage", "T4"), DEVICE_LOADED);
    EXPECT_EQ(small_device_answers(), expected);
}

TEST(DeviceLoader, Property115IsOneExactlyForMacrocellNumbers) {
    Env env;
    ASSERT_EQ(env.load(pdf_text({small_device()}), "T4"), DEVICE_LOADED);
    for (int16_t pin = 0; pin <= 10; ++pin)
        EXPECT_EQ(device_property(115, pin), (pin == 6 || pin == 7) ? 1 : 0) << "pin " << pin;
}

TEST(DeviceLoader, DirectorySearch) {
    struct Case {
        const char* what;
        std::vector<std::string> names;
        int directory_count;
        std::string request;
        int16_t result;
        const char* loaded_as;
    };
    const Case cases[] = {
        {"exact name", {"T4"}, -1, "T4", DEVICE_LOADED, "T4"},
        {"an entry serves a longer request", {"16R8"}, -1, "16R8A", DEVICE_LOADED, "16R8A"},
        {"the entry found first wins", {"16R8", "16R8A"}, -1, "16R8A", DEVICE_LOADED, "16R8A"},
        {"lower case request", {"16R8"}, -1, "16r8", DEVICE_LOADED, "16R8"},
        {"absent name", {"16R8"}, -1, "16L8", DEVICE_NOT_FOUND, ""},
        {"entries after the N-th are never considered", {"AAA", "16R8"}, 1, "16R8", DEVICE_NOT_FOUND, ""},
    };
    for (const auto& c : cases) {
        Env env;
        std::vector<PdfBlock> blocks;
        for (const auto& n : c.names) blocks.push_back(small_device(n));
        std::string request = c.request;
        env.root.write_data("PALPDF.PDF", pdf_text(blocks, c.directory_count));
        int16_t errors_before = msg_error_count();
        EXPECT_EQ(load_device(request), c.result) << c.what;
        EXPECT_EQ(device_handle().result, c.result) << c.what;
        EXPECT_EQ(device_record_name(), c.loaded_as) << c.what;
        if (c.result == DEVICE_LOADED) {
            EXPECT_NE(device_handle().record, nullptr) << c.what;
            EXPECT_EQ(request, c.loaded_as) << c.what;  // the caller's name is upper-cased
        } else {
            EXPECT_EQ(device_handle().record, nullptr) << c.what;
            EXPECT_EQ(msg_error_count(), errors_before + 1) << c.what;
        }
    }
}

TEST(DeviceLoader, MissingFileIsResultOne) {
    Env env;
    std::string name = "T4";
    EXPECT_EQ(load_device(name), DEVICE_NO_FILE);
    EXPECT_EQ(device_handle().record, nullptr);
}

// Each case damages the small device in one place; every one must end as a
// format error with no record, never as a crash or a record with wild values.
TEST(DeviceLoader, MalformedDescriptionsAreFormatErrors) {
    struct Case {
        const char* what;
        void (*damage)(PdfBlock&);
    };
    const Case cases[] = {
        {"65 macrocells", [](PdfBlock& b) { b.head[6] = "65"; }},
        {"negative input count", [](PdfBlock& b) { b.head[1] = "-3"; }},
        {"feature index above the table", [](PdfBlock& b) { b.special[2] = "2 2 3 6 1 1"; }},
        {"feature index 0", [](PdfBlock& b) { b.special[2] = "2 2 0 6 1 1"; }},
        {"feature-mask count above 40", [](PdfBlock& b) { b.head[11] = "41"; }},
        {"select-code count above 15", [](PdfBlock& b) { b.head[13] = "16"; }},
        {"select entry beyond the select codes", [](PdfBlock& b) { b.special[9] = "2 1"; }},
        {"special item number outside 1 to 28", [](PdfBlock& b) { b.special[0] = "1 29 0"; }},
        {"unknown tag", [](PdfBlock& b) { b.special[10] = "7777 -9"; }},
        {"a word where a number belongs", [](PdfBlock& b) { b.special[3] = "1 4 two 7 1"; }},
        {"the file ends inside the block", [](PdfBlock& b) { b.special.resize(4); }},
        {"a row outside the fuse array", [](PdfBlock& b) { b.special[3] = "1 5 2 7 1"; }},
        {"terms running past the last row", [](PdfBlock& b) { b.special[3] = "3 3 2 7 1"; }},
        {"an enable row outside the array", [](PdfBlock& b) { b.special[2] = "2 2 1 6 1 9"; }},
        {"an input column past the row", [](PdfBlock& b) { b.head[5] = "6 8"; }},
        {"a number beyond int16", [](PdfBlock& b) { b.head[0] = "8 4 99999"; }},
        {"a macrocell number beyond the 96 pins of the design model", [](PdfBlock& b) { b.head[7] = "6 97"; }},
        {"an input pin beyond 96", [](PdfBlock& b) { b.head[5] = "200 7"; }},
        {"a VCC pin beyond 96", [](PdfBlock& b) { b.head[9] = "2 5 1000"; }},
        {"a negative pin in a pin list", [](PdfBlock& b) { b.special[0] = "1 26 1 -4"; }},
        {"macrocell count above 64 in item 6", [](PdfBlock& b) { b.special[0] = "1 6 65"; }},
        {"array larger than the fuse count", [](PdfBlock& b) { b.head[0] = "8 5 8"; }},
        {"selector entry beyond its size", [](PdfBlock& b) { b.special[10] = "1213 2 100 3 0 -1 -9"; }},
        {"more open-collector pairs than announced", [](PdfBlock& b) { b.special[10] = "1550 1 30 6 31 7 -1 -9"; }},
        {"a sharing list of 80 numbers", [](PdfBlock& b) {
             std::string t = "1240 6";
             for (int i = 0; i < 80; ++i) t += " 1";
             b.special[10] = t + " -1 -9";
         }},
    };
    for (const auto& c : cases) {
        Env env;
        PdfBlock b = small_device();
        c.damage(b);
        EXPECT_EQ(env.load(pdf_text({b}), "T4"), DEVICE_FORMAT_ERROR) << c.what;
        EXPECT_EQ(device_handle().record, nullptr) << c.what;
        EXPECT_EQ(device_pins(), 0) << c.what;
    }
}

TEST(DeviceLoader, NameLongerThan19IsAFormatError) {
    Env env;
    EXPECT_EQ(env.load(pdf_text({small_device("ABCDEFGHIJKLMNOPQRST")}), "ABCDEFGHIJKLMNOPQRST"), DEVICE_FORMAT_ERROR);
}

TEST(DeviceLoader, RepeatedFeatureMasksReadLikeDistinctOnes) {
    Env env;
    PdfBlock repeated = small_device();
    repeated.head[11] = "2";
    repeated.head[12] = "288 288";
    repeated.special[3] = "1 4 1 7 1 1 1";  // same index as the previous macrocell
    PdfBlock distinct = repeated;
    distinct.special[3] = "1 4 2 7 1 1 1";
    ASSERT_EQ(env.load(pdf_text({repeated}), "T4"), DEVICE_LOADED);
    int16_t first[] = {device_property(35, 7), device_property(45, 7), device_property(10, 7)};
    free_device();
    ASSERT_EQ(env.load(pdf_text({distinct}), "T4"), DEVICE_LOADED);
    EXPECT_EQ(device_property(35, 7), first[0]);
    EXPECT_EQ(device_property(45, 7), first[1]);
    EXPECT_EQ(device_property(10, 7), first[2]);
    EXPECT_EQ(device_property(35, 7), 1);
    EXPECT_EQ(device_property(10, 7), 4);
}

TEST(DeviceLoader, A48R24BlockWithTwoMacrocellLinesFindsItsSpecialSection) {
    Env env;
    PdfBlock b = small_device("48R24");
    // The macrocell numbers span two lines; the counter allows for it.
    b.head[7] = "6";
    b.head.insert(b.head.begin() + 8, "7");
    EXPECT_EQ(env.load(pdf_text({b}), "48R24"), DEVICE_LOADED);
    EXPECT_EQ(device_property(5, 7), 4);
}

TEST(DeviceLoader, SpecialItems) {
    Env env;
    PdfBlock b = small_device();
    b.special[0] =
        "15  4 6 5   5 2 7   8 3 5 8 20   12 1 4   13 2 1 2   14 1   15 4   17 3   18 0   19 1   20 5"
        "   26 3 3 9 6   27 3 1 2 3   28 1 2   16 1 7 2";
    ASSERT_EQ(env.load(pdf_text({b}), "T4"), DEVICE_LOADED);
    EXPECT_EQ(pair_second(6), 5);  // item 4
    EXPECT_EQ(pair_second(2), 7);  // item 5 puts its entry in front
    EXPECT_EQ(next_vcc(0), 5);
    EXPECT_EQ(next_vcc(8), 20);
    EXPECT_TRUE(is_fourth(1));
    EXPECT_EQ(device_polarity_sense(), 1);
    EXPECT_FALSE(pin_class_free(4));
    EXPECT_EQ(device_option_word2(), 3);
    EXPECT_EQ(device_option_word1(), 1);
    EXPECT_EQ(device_property(365, -2), 5);
    EXPECT_EQ(device_property(365, 6), 5);  // device codes answer for any pin with a macrocell
    EXPECT_EQ(device_property(365, 3), 0);  // but not for a pin without one
    // Pin list 5 read as 3 9 6 stands reversed: 6 9 3.
    EXPECT_EQ(next_in_list5(0), 6);
    EXPECT_EQ(next_in_list5(6), 9);
    // List 6 read as 1 2 3 stands 3 2 1: the value after 2 is 1.
    EXPECT_EQ(list6_before(2), 1);
    EXPECT_EQ(list6_before(1), 0);
    EXPECT_EQ(list_has(2, DevicePinList::List7), 2);
    EXPECT_EQ(list_has(-2, DevicePinList::Vcc), -2);  // negative: looked up in list 7
    EXPECT_EQ(list_has(3, DevicePinList::List7), 0);
}

TEST(DeviceLoader, TagSection) {
    Env env;
    PdfBlock b = small_device();
    b.special[10] =
        "1270 2 1 -1  2000 5 3 9 3 -1  1240 5 1 2 3 -1  1240 6 10 11 12 -1  1250 7 4 0 -1  1200 30 6 -1"
        "  1280 50 31 6 32 5 -1  1260 700 6 -1  2010 7 -1  2020 4 2 -1  1540 20 8 -1  1510 40 41 -1 -9";
    ASSERT_EQ(env.load(pdf_text({b}), "T4"), DEVICE_FORMAT_ERROR);  // fuses 30 ... leave the gap check unmet
    // The same tags with fuse numbers only in fields the gap check does not count.
    b.special[10] =
        "1270 2 1 -1  2000 5 3 9 3 -1  1240 5 1 2 3 -1  1240 6 10 0 -1  1250 7 4 0 -1"
        "  1260 700 6 -1  2010 7 -1  2020 4 2 -1 -9";
    b.special[2] = "2 2 1 6 1 1";
    b.fuse_count = 33;  // fuse 32 from 1240 of pin 6
    ASSERT_EQ(env.load(pdf_text({b}), "T4"), DEVICE_FORMAT_ERROR);  // 10 is not 32
    b.special[10] =
        "1270 2 1 -1  2000 5 3 9 3 -1  1240 5 1 2 3 -1  1240 6 10 32 0 -1  1250 7 4 0 -1"
        "  1260 700 6 -1  2010 7 -1  2020 4 2 -1 -9";
    ASSERT_EQ(env.load(pdf_text({b}), "T4"), DEVICE_LOADED);
    EXPECT_EQ(device_property(150, 6), 0);  // 2 then 1: group flag 1, then 0
    EXPECT_EQ(next_ordered(0), 3);          // break rows 3 3 5 9
    EXPECT_EQ(next_ordered(3), 5);
    EXPECT_EQ(next_ordered(5), 9);
    EXPECT_EQ(next_ordered(9), 0);
    EXPECT_EQ(sharing_list(120, 6, 0), 10);
    EXPECT_EQ(sharing_list(130, 6, 0), 11);
    EXPECT_EQ(sharing_list(80, 6, 10), 32);
    EXPECT_EQ(sharing_list(80, 6, 11), 0);
    EXPECT_EQ(sharing_list(80, 6, 12), 0);   // not covered
    EXPECT_EQ(sharing_list(125, 7, 0), 4);
    EXPECT_EQ(sharing_list(120, 5, 0), 0);   // pin 5 has no macrocell: its list was discarded
    EXPECT_EQ(device_property(117, 6, 700), 1);
    EXPECT_EQ(device_property(117, 7, 700), 0);
    EXPECT_EQ(device_property(75, 7), 1);
    EXPECT_EQ(next_turbo_row(0), 4);
    EXPECT_EQ(next_turbo_row(4), 0);
}

TEST(DeviceLoader, TagSectionThatBeginsWithEndLeavesEverythingZero) {
    Env env;
    ASSERT_EQ(env.load(pdf_text({small_device()}), "T4"), DEVICE_LOADED);
    for (int16_t code : {90, 95, 100, 105, 150, 155, 160, 170, 175, 235, 240, 255})
        EXPECT_EQ(device_property(code, 6), 0) << code;
    EXPECT_EQ(device_sg_fuse(245), 0);
    EXPECT_EQ(next_ordered(0), 0);
    EXPECT_EQ(device_property(-2, 4), 0);  // no selector table
}

TEST(DeviceLoader, SpecialFusesMustFollowTheArrayWithoutGap) {
    struct Case {
        const char* what;
        const char* tags;
        int fuse_count;
        int16_t result;
    };
    const Case cases[] = {
        {"polarity fuses 32 and 33", "1200 32 6 33 7 -1 -9", 34, DEVICE_LOADED},
        {"a doubled polarity fuse covers two", "1200 32 6 -1 1230 33 6 -1 1220 34 7 -1 -9", 35, DEVICE_LOADED},
        {"gap at 33", "1200 32 6 34 7 -1 -9", 35, DEVICE_FORMAT_ERROR},
        {"overlap", "1200 32 6 32 7 -1 -9", 34, DEVICE_FORMAT_ERROR},
        {"short of the fuse count", "1200 32 6 -1 -9", 34, DEVICE_FORMAT_ERROR},
        {"fuse count with no special fuses", "-9", 33, DEVICE_FORMAT_ERROR},
        {"signature range", "1540 32 8 -1 1510 40 -1 -9", 41, DEVICE_LOADED},
        {"an output bank fuse after the entries", "1200 32 6 -1 4010 1 1 0 2 6 7 -1 -9", 34, DEVICE_LOADED},
    };
    for (const auto& c : cases) {
        Env env;
        PdfBlock b = small_device();
        b.special[10] = c.tags;
        b.fuse_count = c.fuse_count;
        EXPECT_EQ(env.load(pdf_text({b}), "T4"), c.result) << c.what;
    }
}

TEST(DeviceLoader, SharedFuseCodes) {
    Env env;
    PdfBlock b = small_device();
    // Group 1: pin set 1 = {7}; group 2: pin sets empty.
    b.special[0] = "2  21 1 7 0 0 0  22 0 0 0 0";
    b.special[4] = "2 2 5";  // list 1 read as 2 5: value 1 = 5, value 2 = 2
    b.special[5] = "1 1";
    ASSERT_EQ(env.load(pdf_text({b}), "T4"), DEVICE_LOADED);
    EXPECT_EQ(device_property(285, 7), 5);
    EXPECT_EQ(device_property(286, 7), 2);
    EXPECT_EQ(device_property(287, 7), 0);  // list shorter than the position
    EXPECT_EQ(device_property(285, 6), 0);  // pin set 1 does not hold pin 6
    // An empty pin set lets every macrocell use the value.
    EXPECT_EQ(device_property(180, 6), 1);
    EXPECT_EQ(device_property(180, 7), 1);
    EXPECT_EQ(device_property(180, 5), 0);  // no macrocell
}

namespace {

// The small device with macrocells 6, 7 and 9, of which 7 shares first
// row 2 with 6.
PdfBlock paired_device() {
    PdfBlock b = small_device();
    b.head[6] = "3";
    b.head[7] = "6 7 9";
    b.special[3] = "2 2 2 7 1";  // shares first row 2 with macrocell 6
    b.special.insert(b.special.begin() + 4, "1 4 2 9 1");
    b.special[10] = "1 1 1";
    return b;
}

}  // namespace

namespace {

// What macrocell_pair says of a macrocell: the shared first row (0: none)
// and the two macrocells it names.
void expect_pair(int16_t number, int16_t row, int16_t first, int16_t second) {
    int16_t a = -1, b = -1;
    EXPECT_EQ(macrocell_pair(number, &a, &b), row) << "macrocell " << number;
    EXPECT_EQ(a, first) << "macrocell " << number;
    EXPECT_EQ(b, second) << "macrocell " << number;
}

}  // namespace

TEST(DeviceLoader, MacrocellPairs) {
    Env env;
    ASSERT_EQ(env.load(pdf_text({paired_device()}), "T4"), DEVICE_LOADED);
    // The list runs from the last macrocell line to the first: 9, 7, 6.
    expect_pair(6, 2, 7, 6);
    expect_pair(7, 2, 7, 6);
    expect_pair(3, 0, 0, 3);
    EXPECT_EQ(device_highest_number(), 9);
}

// The generic-array preparation moves first rows after the pairs may have
// been asked for; the pairs follow once the change is told, and a new load
// starts from the file again.
TEST(DeviceLoader, MacrocellPairsFollowChangedRows) {
    Env env;
    const std::string pdf = pdf_text({paired_device()});
    ASSERT_EQ(env.load(pdf, "T4"), DEVICE_LOADED);
    expect_pair(6, 2, 7, 6);

    device_macrocell(6)->first_row = 4;  // now shares the row of macrocell 9
    macrocell_rows_changed();
    expect_pair(6, 4, 9, 6);
    expect_pair(9, 4, 9, 6);
    expect_pair(7, 0, 0, 7);  // alone on row 2

    ASSERT_EQ(env.load(pdf, "T4"), DEVICE_LOADED);
    expect_pair(7, 2, 7, 6);
}

TEST(DeviceLoader, SharedInputColumns) {
    Env env;
    PdfBlock b = small_device();
    b.head[1] = "5";
    b.head.insert(b.head.begin() + 6, "7 3");  // pin 7 shares column 3 with pin 2
    ASSERT_EQ(env.load(pdf_text({b}), "T4"), DEVICE_LOADED);
    int16_t a = 0, c = 0;
    EXPECT_EQ(next_shared_pair(0, &a, &c), 3);
    EXPECT_EQ(a, 7);  // newest first
    EXPECT_EQ(c, 2);
    EXPECT_EQ(next_shared_pair(4, &a, &c), 0);
    pair_set_second(7, 5);
    EXPECT_EQ(pair_second(7), 5);
}

TEST(DeviceLoader, SelectorTableOperations) {
    Env env;
    PdfBlock b = small_device();
    b.special[10] = "1213 3 11 0 30 1 5 31 2 6 -1 -9";
    b.fuse_count = 32;
    ASSERT_EQ(env.load(pdf_text({b}), "T4"), DEVICE_LOADED);
    EXPECT_EQ(device_property(-2, 4, 0), 3);    // size
    EXPECT_EQ(device_property(-2, 101, 0), 11);  // latch-enable pin
    EXPECT_EQ(device_property(-2, 101, 1), 1);
    EXPECT_EQ(device_property(-2, 102, 1), 30);
    EXPECT_EQ(device_property(-2, 103, 2), 6);
    EXPECT_EQ(device_property(-2, 102, 3), 0);
    EXPECT_EQ(device_property(-2, 102, 4), 0);   // beyond the size
    EXPECT_EQ(device_property(-2, 101, 3), -1);  // not below the size
    EXPECT_EQ(device_property(-2, 1, 0), 0);
    EXPECT_EQ(device_property(-2, 2, 0), 0);  // position 0, advances
    EXPECT_EQ(device_property(-2, 2, 0), 1);
    EXPECT_EQ(device_property(-2, 2, 0), 0);  // position + 1 equals the size
    EXPECT_EQ(device_property(-2, 3, 0), 2);
    EXPECT_EQ(device_property(-2, 99, 0), -1);
}

TEST(DeviceLoader, BankFuseGroups) {
    Env env;
    PdfBlock b = small_device();
    b.special[0] = "1 16 1 4 2";        // group 4 holds two members
    b.head[11] = "2";
    b.head[12] = "1312 257";            // bits 5 (dual sum), 7 and 10
    b.special[2] = "2 2 1 1 0 0 0 1 4 6 1 1";
    ASSERT_EQ(env.load(pdf_text({b}), "T4"), DEVICE_LOADED);
    EXPECT_EQ(device_property(290, 6, 1), 1);
    EXPECT_EQ(device_property(305, 6), 4);
    EXPECT_EQ(bank_group_member(1, 4, false), 6);
    EXPECT_EQ(bank_group_member(1, 4, true), 0);
    EXPECT_TRUE(bank_group_claim(1, 4, 6));
    EXPECT_FALSE(bank_group_claim(1, 4, 7));  // not a member
    EXPECT_EQ(bank_group_owner(1, 4), 6);
    EXPECT_TRUE(bank_group_owned_by(1, 4, 6));
    int16_t kind = 0, number = 0;
    EXPECT_TRUE(bank_group_of_owner(&kind, &number, 6));
    EXPECT_EQ(number, 4);
    int16_t pin = 6;
    number = -1;
    EXPECT_TRUE(bank_find_member(&pin, &kind, &number));
    EXPECT_EQ(number, 4);
    EXPECT_FALSE(bank_fuse_add(1, 5, 7));  // no such group
}

TEST(DeviceLoader, BankGroupClaimByTwoMembersKeepsTheFirstOwner) {
    Env env;
    PdfBlock b = small_device();
    b.special[0] = "1 16 1 4 2";
    b.head[12] = "1312 1025";  // macrocell 7: bits 5 and 15
    b.special[2] = "2 2 1 1 0 0 0 1 4 6 1 1";
    b.special[3] = "1 4 2 1 0 0 0 1 4";
    ASSERT_EQ(env.load(pdf_text({b}), "T4"), DEVICE_LOADED);
    EXPECT_TRUE(bank_group_claim(1, 4, 6));
    EXPECT_TRUE(bank_group_claim(1, 4, 7));
    EXPECT_EQ(bank_group_owner(1, 4), 6);
}

TEST(DeviceLoader, FullBankGroupComplainsOnTheScreenAndLoads) {
    Env env;
    PdfBlock b = small_device();
    b.special[0] = "1 16 1 4 0";  // capacity 0
    b.head[12] = "1312 257";
    b.special[2] = "2 2 1 1 0 0 0 1 4 6 1 1";
    testing::internal::CaptureStdout();
    int16_t result = env.load(pdf_text({b}), "T4");
    std::string screen = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, DEVICE_LOADED);
    EXPECT_NE(screen.find("Bank fuse error, Call NORDAX"), std::string::npos);
    EXPECT_EQ(msg_error_count(), 0);
}

TEST(DeviceLoader, StorageSelectComplaintsGoToTheScreen) {
    Env env;
    PdfBlock b = small_device();
    b.head[12] = "8480 257";  // bits 2, 7, 10
    b.special[2] = "2 2 1 -3 9 6 1 1";
    testing::internal::CaptureStdout();
    int16_t result = env.load(pdf_text({b}), "T4");
    std::string screen = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, DEVICE_LOADED);
    EXPECT_NE(screen.find("Error is in PDF FFSI Storage Select I.\n"), std::string::npos);
    EXPECT_NE(screen.find("Error is in PDF FFSI Storage Select II.\n"), std::string::npos);
}

TEST(DeviceLoader, DeviceFileHasComparesWholeNamesInTheCurrentDirectory) {
    vantor_test::TempDir dir;
    dir.write("PALPDF.PDF", pdf_text({small_device("16R8"), small_device("16L8")}));
    std::string saved = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    EXPECT_TRUE(device_file_has("16L8"));
    EXPECT_FALSE(device_file_has("16R8A"));
    EXPECT_FALSE(device_file_has("16l8"));
    dir.write("PALPDF.PDF", "not a number\r\n");
    EXPECT_FALSE(device_file_has("16L8"));
    std::filesystem::current_path(saved);
}

TEST(DeviceLoader, OpenCollectorPinsByIndex) {
    Env env;
    PdfBlock b = small_device();
    b.special[10] = "1550 3 32 6 33 7 -1 -9";
    b.fuse_count = 34;
    ASSERT_EQ(env.load(pdf_text({b}), "T4"), DEVICE_LOADED);
    EXPECT_EQ(device_property(380, -2), 3);
    EXPECT_EQ(device_property(370, -1, 0), 32);
    EXPECT_EQ(device_property(370, -1, 1), 33);
    EXPECT_EQ(device_property(370, -1, 2), 0);  // announced, never given
    EXPECT_EQ(device_property(370, -1, 3), 0);  // beyond the count
    EXPECT_EQ(device_property(370, -1, -1), 0);
}
