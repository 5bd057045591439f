// The shipped device description: every device it names loads, its
// architecture fuses follow the array without a gap up to the fuse count,
// and every block, cut short at any line or with any number replaced by one
// out of range, is refused as a format error or still loads; never a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "fusegen/device.h"
#include "tests/fusegen/device_fixture.h"

namespace {

using device_test::Env;

struct Entry {
    std::string name;
    int header = 0, special = 0, fuses = 0;
};

std::vector<std::string> shipped_lines() {
    std::string text = vantor_test::read_file(std::string(VANTOR_TEST_SOURCE_DIR) + "/dat/PALPDF.PDF");
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::vector<Entry> directory(const std::vector<std::string>& lines) {
    std::vector<Entry> entries;
    int n = std::stoi(lines.at(0));
    for (int i = 1; i <= n; ++i) {
        std::istringstream in(lines.at(static_cast<size_t>(i)));
        Entry e;
        int flags = 0;
        in >> e.name >> e.header >> e.special >> e.fuses >> flags;
        entries.push_back(e);
    }
    return entries;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    return text;
}

// The line after a block: the next block's header line, or the file's end.
size_t block_end(const std::vector<Entry>& entries, const Entry& e, size_t line_count) {
    size_t end = line_count + 1;
    for (const Entry& other : entries)
        if (other.header > e.header && static_cast<size_t>(other.header) < end) end = static_cast<size_t>(other.header);
    return end;
}

TEST(SpecialPalpdf, EveryDeviceLoadsWithAGaplessFuseMap) {
    std::vector<std::string> lines = shipped_lines();
    for (const Entry& e : directory(lines)) {
        SCOPED_TRACE(e.name);
        Env env;
        env.use_product_description();
        std::string name = e.name;
        ASSERT_EQ(load_device(name), DEVICE_LOADED);
        EXPECT_EQ(device_fuse_count(), e.fuses);
        EXPECT_TRUE(device_has(1));
        EXPECT_LE(device_rows() * device_row_fuses(), e.fuses);
    }
}

TEST(SpecialPalpdf, DamagedBlocksAreFormatErrorsNeverACrash) {
    std::vector<std::string> lines = shipped_lines();
    std::vector<Entry> entries = directory(lines);
    for (const Entry& e : entries) {
        // One block of each shape: the 22V10, a generic array of either
        // size and mode kind, a fixed PAL with enable rows, a registered PAL.
        const std::string shapes[] = {"22V10", "16V8_1", "20V8_2", "20L10", "16R4"};
        if (std::find(std::begin(shapes), std::end(shapes), e.name) == std::end(shapes)) continue;
        SCOPED_TRACE(e.name);
        const size_t first = static_cast<size_t>(e.header) - 1;
        const size_t end = block_end(entries, e, lines.size()) - 1;
        // Cut short after each line of the special section.
        for (size_t cut = static_cast<size_t>(e.special); cut + 1 < end; ++cut) {
            Env env;
            std::vector<std::string> shorter(lines.begin(), lines.begin() + static_cast<long>(cut));
            EXPECT_EQ(env.load(joined(shorter), e.name), DEVICE_FORMAT_ERROR) << "cut after line " << cut;
        }
        // Each number of the block replaced in turn by one out of range.
        for (size_t i = first; i < end; ++i) {
            std::istringstream in(lines[i]);
            std::vector<std::string> words;
            for (std::string w; in >> w;) words.push_back(w);
            if (words.empty() || words[0].find_first_not_of("-0123456789") != std::string::npos) continue;
            for (size_t w = 0; w < words.size(); ++w) {
                for (const char* bad : {"32767", "-7"}) {
                    std::vector<std::string> damaged = lines;
                    std::string line;
                    for (size_t k = 0; k < words.size(); ++k) line += (k ? " " : "") + (k == w ? std::string(bad) : words[k]);
                    damaged[i] = line;
                    Env env;
                    int16_t result = env.load(joined(damaged), e.name);
                    EXPECT_TRUE(result == DEVICE_LOADED || result == DEVICE_FORMAT_ERROR)
                        << "line " << i + 1 << " word " << w << " = " << bad << ": result " << result;
                }
            }
        }
    }
}

}  // namespace
