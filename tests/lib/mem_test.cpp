/*
 * Exercises the counted allocator that sits on a DOS-style segmented heap, then some small number,
 * path, string and file helpers. Requests go through mem_alloc and its relatives, and the outcome
 * is read from the returned pointers, the running total and peak, and the zm_ heap queries. Heap,
 * arena, counters, message status and program profile are process-wide, so the Mem fixture resets
 * them around its tests. Fatal failures arrive as exceptions through fatal_text, except under the
 * Langconv profile, where the process exits and death tests take over. The SmallUtilities tests
 * run without the fixture.
 */
#include "lib/mem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>
#include <functional>
#include <new>
#include <tuple>
#include <vector>
#include <string>

#include "lib/heap.h"
#include "lib/messages.h"
#include "lib/profile.h"
#include "platform/dos_memory.h"
#include "tests/support/temp_root.h"

using vantor_test::TempDir;

namespace {

// Totals, peaks and error counts are compared as exact numbers, so a block or an error left over
// from another test would shift them.
struct Mem : ::testing::Test {
    void SetUp() override {
        zm_reset_for_test();
        dos_mem_reset_for_test(960);
        mem_reset_for_test();
        msg_reset_for_test();
        program_profile_set(VantorProgram::None);
    }
    void TearDown() override {
        zm_reset_for_test();
        // The arena goes back to the size taken from the environment, not to the 960 of SetUp, so
        // tests outside this fixture get the configured size.
        dos_mem_reset_for_test(dos_mem_kb_from_environment());
        mem_reset_for_test();
        msg_reset_for_test();
        program_profile_set(VantorProgram::None);
    }
};

// Runs an allocation that must fail fatally and returns what it printed.
std::string fatal_text(const std::function<void()>& f) {
    ::testing::internal::CaptureStdout();
    bool fatal = false;
    try {
        f();
    } catch (const MsgFatalJump&) {
        fatal = true;
    }
    // The capture ends after the try block, on the normal path as well as after the jump. Left
    // open, it would make the next CaptureStdout abort the test program.
    std::string out = ::testing::internal::GetCapturedStdout();
    // A function that returns a value cannot use ASSERT_TRUE, so a call that came back normally is
    // recorded as a failure and its text is still returned.
    EXPECT_TRUE(fatal);
    return out;
}

// Z6 is expected when the heap cannot supply a block, Z7 when the request is over the size limit.
// The whole output is compared, so an extra line fails a test too.
const char kZ6[] = "|> SYSTEM ERROR Z6  OUT OF MEMORY.\n";
const char kZ7[] = "|> SYSTEM ERROR Z7  ALLOCATING A MEMORY BLOCK SIZE GREATER THAN 64K.\n";

TEST_F(Mem, ZeroCountOrSizeGivesNullAndCountsNothing) {
    EXPECT_EQ(mem_alloc(0, 10), nullptr);
    EXPECT_EQ(mem_alloc(10, 0), nullptr);
    EXPECT_EQ(mem_current_total(), 0);
    // mem_free tells the cases apart by its result: 0 for null, 1 for a block it released.
    EXPECT_EQ(mem_free(nullptr), 0);
    EXPECT_EQ(msg_worst_status(), 0);
}

// The counted size is the request rounded up to an even number plus 4 bytes: 3 becomes 4 + 4 = 8,
// and 4 * 25 = 100 becomes 104.
TEST_F(Mem, CountedSizesAreTheHeapBlockSizes) {
    struct Case {
        uint16_t count, size;
        int32_t counted;
    } cases[] = {{1, 1, 6}, {1, 2, 6}, {1, 3, 8}, {1, 40000, 40004}, {4, 25, 104}};
    for (const Case& c : cases) {
        auto* p = static_cast<uint8_t*>(mem_alloc(c.count, c.size));
        ASSERT_NE(p, nullptr);
        // New blocks must come back filled with zeros over the full count * size bytes.
        for (uint32_t i = 0; i < static_cast<uint32_t>(c.count) * c.size; ++i) ASSERT_EQ(p[i], 0);
        EXPECT_EQ(mem_current_total(), c.counted);
        EXPECT_EQ(mem_free(p), 1);
        EXPECT_EQ(mem_current_total(), 0);
    }
    // Each block is released before the next is taken, so the peak is the largest single block and
    // not a sum.
    EXPECT_EQ(mem_peak(), 40004);
}

TEST_F(Mem, PeakFollowsTheHighestTotal) {
    // Odd sizes: no alignment asked, so the counts are the heap's sizes.
    void* a = mem_alloc(1, 1001);
    void* b = mem_alloc(1, 2001);
    mem_free(a);
    void* c = mem_alloc(1, 501);
    // After a is released, b (2002 + 4) and c (502 + 4) remain, 2512 in total. That is below the
    // 3012 reached while a and b were held together, so the peak must not move.
    EXPECT_EQ(mem_current_total(), 2006 + 506);
    EXPECT_EQ(mem_peak(), 1006 + 2006);
    mem_free(b);
    mem_free(c);
    ::testing::internal::CaptureStdout();
    mem_print_peak();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\nMaximum memory allocated: 3012\n\n");
}

TEST_F(Mem, RequestsAboveTheLimitAreZ7) {
    EXPECT_EQ(fatal_text([] { mem_alloc(1, 65531); }), kZ7);
    // 300 * 300 is 90000, which would wrap to 24464 in sixteen bits and look acceptable. The limit
    // has to be applied to the full product.
    EXPECT_EQ(fatal_text([] { mem_alloc(300, 300); }), kZ7);
    EXPECT_EQ(msg_error_count(), 2);
    EXPECT_EQ(msg_worst_status(), 3);
}

TEST_F(Mem, RequestsThePartLetThroughButNoSegmentHoldsFailAsZ6WithoutAHook) {
    // 65530 is the largest size tested that passes the limit check, one below the 65531 that gives
    // Z7. The refusal then comes from the heap itself, hence Z6 and the heap's own error code
    // below.
    for (uint16_t size : {65525, 65530}) EXPECT_EQ(fatal_text([size] { mem_alloc(1, size); }), kZ6) << size;
    EXPECT_EQ(zm_last_error().code, ZM_ERR_TOO_LARGE);
}

TEST_F(Mem, AnEmptyDosArenaIsZ6) {
    // With an arena of 0 the heap has nowhere to take a segment from, so even ten bytes fail, and
    // the failed request must not be counted.
    dos_mem_reset_for_test(0);
    EXPECT_EQ(fatal_text([] { mem_alloc(1, 10); }), kZ6);
    EXPECT_EQ(mem_current_total(), 0);
}

TEST_F(Mem, ReallocCountsTheNewBlockAndKeepsContents) {
    auto* p = static_cast<char*>(mem_alloc(1, 10));
    // Eight bytes take in the terminating zero, which EXPECT_STREQ needs after the move.
    std::memcpy(p, "counted", 8);
    auto* q = static_cast<char*>(mem_realloc(p, 1000));
    EXPECT_STREQ(q, "counted");
    // The total is 1000 + 4 alone: the 14 bytes counted for the old block have been taken off.
    EXPECT_EQ(mem_current_total(), 1004);
    EXPECT_EQ(mem_realloc(q, 0), nullptr);  // a resize to nothing releases
    EXPECT_EQ(mem_current_total(), 0);
    EXPECT_EQ(msg_worst_status(), 0);
    void* r = mem_alloc(1, 10);
    EXPECT_EQ(fatal_text([r] { mem_realloc(r, 65531); }), kZ7);
}

TEST_F(Mem, CountedContainersAreAlignedAndCounted) {
    {
        counted_vector<double> v;
        for (int i = 0; i < 500; ++i) v.push_back(i * 0.5);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(v.data()) % alignof(double), 0u);
        counted_vector<std::string> names(3, "PIN");
        EXPECT_EQ(reinterpret_cast<uintptr_t>(names.data()) % alignof(std::string), 0u);
        // The 500 doubles alone need 4000 bytes, and the string array and block overhead come on
        // top. The exact figure depends on how the vector grows, so a lower bound is tested.
        EXPECT_GT(mem_current_total(), 4000);
        counted_vector<char> bytes(100, 'x');
        EXPECT_EQ(bytes[99], 'x');
    }
    EXPECT_EQ(mem_current_total(), 0);
    // 20000 elements of 4 bytes are 80000 bytes, so a container's request meets the same limit as
    // a direct one.
    EXPECT_EQ(fatal_text([] { counted_vector<int32_t> big(20000); }), kZ7);
}

TEST_F(Mem, BlocksAreAlignedForTheirElementSize) {
    // The pointer member gives the record a stricter alignment than the even sizes of the heap
    // provide by themselves.
    struct Record {
        void* link;
        int16_t code;
    };
    std::vector<void*> held;
    for (int i = 0; i < 50; ++i) {
        held.push_back(mem_alloc(1, 3));  // odd blocks between the records
        void* r = mem_alloc(2, sizeof(Record));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(r) % alignof(Record), 0u) << i;
        new (r) Record{nullptr, static_cast<int16_t>(i)};
        held.push_back(r);
        void* b = mem_alloc_bytes(sizeof(Record));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % alignof(Record), 0u) << i;
        held.push_back(b);
    }
    // A resize keeps the contents and the alignment.
    for (size_t i = 1; i < held.size(); i += 3) {
        auto* r = static_cast<Record*>(mem_realloc(held[i], 40 * sizeof(Record)));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(r) % alignof(Record), 0u);
        // Records from mem_alloc sit at indexes 1, 4, 7 and so on, so i / 3 gives back the loop
        // number stored in code: index 7 holds record 2.
        EXPECT_EQ(r->code, static_cast<int16_t>(i / 3));
        held[i] = r;
    }
    for (void* p : held) EXPECT_EQ(mem_free(p), 1);
    EXPECT_EQ(mem_current_total(), 0);
    EXPECT_EQ(zm_segment_count(), 0);
    EXPECT_EQ(zm_check_heap(), 0);
}

// A repeatable sequence of 16-bit numbers from a seed.
struct Seeded {
    uint32_t seed;
    explicit Seeded(uint32_t s) : seed(s) {}
    uint32_t operator()() {
        // Unsigned arithmetic wraps at 32 bits by definition, which keeps the sequence equal on
        // each platform. The shift drops the low bits, which repeat quickly in this kind of
        // generator.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFF;
    }
};

TEST_F(Mem, ManyShiftedBlocksAreReleasedInAnyOrder) {
    // Thousands of blocks of mixed alignment held at once and released in a
    // scrambled order, with resizes between: every release finds its heap
    // block, so the count and the heap end empty.
    std::vector<void*> held;
    Seeded next(12345);
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 1500; ++i) {
            // Gives an alignment of 4, 8 or 16.
            size_t alignment = size_t{4} << (next() % 3);
            void* p = mem_alloc_aligned(alignment * (1 + next() % 4), alignment);
            ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u);
            // The size is one to four times the alignment, so filling one alignment's worth stays
            // inside even the smallest block.
            std::memset(p, 0x5A, alignment);
            held.push_back(p);
        }
        for (size_t i = 0; i < held.size(); i += 7) {
            // New sizes run from 8 to 71 bytes, so blocks both grow and shrink.
            held[i] = mem_realloc(held[i], static_cast<uint16_t>(8 + next() % 64));
            ASSERT_NE(held[i], nullptr);
        }
        // Swaps each position with a random one at or below it, which shuffles the whole list.
        for (size_t i = held.size(); i > 1; --i) std::swap(held[i - 1], held[next() % i]);
        // 500 blocks stay for the next round, so later allocations must fit into the holes between
        // them.
        while (held.size() > 500) {
            EXPECT_EQ(mem_free(held.back()), 1);
            held.pop_back();
        }
        EXPECT_EQ(zm_check_heap(), 0);
    }
    for (void* p : held) EXPECT_EQ(mem_free(p), 1);
    EXPECT_EQ(mem_current_total(), 0);
    EXPECT_EQ(zm_segment_count(), 0);
    EXPECT_EQ(zm_check_heap(), 0);
}

TEST_F(Mem, AlignedBlocksAreWhereTakeReleaseAndRetakeWouldPutThem) {
    // A block that starts unsuitably is released and a padded one taken; the
    // heap may skip the take and release when they would change nothing.
    // Checking after every release runs the whole sequence step by step and
    // changes nothing else, so both runs must place every block alike and
    // end with the same heap, counts and peak.
    struct Run {
        // Segment and offset of each allocation, in order, including blocks that are released
        // later.
        std::vector<std::pair<uint16_t, uint16_t>> places;
        std::vector<std::tuple<uint16_t, uint16_t, uint16_t, bool>> blocks;
        uint16_t operations, allocations, releases;
        int32_t peak;
    };
    auto run = [](bool step_by_step) {
        zm_reset_for_test();
        dos_mem_reset_for_test(960);
        mem_reset_for_test();
        if (step_by_step) zm_set_flags(0, ZM_CHECK_AFTER_FREE);
        Run r;
        std::vector<void*> held;
        Seeded next(99);
        for (int i = 0; i < 6000; ++i) {
            if (!held.empty() && next() % 3 == 0) {
                size_t k = next() % held.size();
                mem_free(held[k]);
                // The last entry fills the gap, which also works when k is the last entry itself.
                held[k] = held.back();
                held.pop_back();
                continue;
            }
            size_t alignment = size_t{2} << (next() % 4);
            void* p = next() % 4 == 0 ? mem_alloc(static_cast<uint16_t>(1 + next() % 5), static_cast<uint16_t>(alignment))
                                      : mem_alloc_aligned(1 + next() % 200, alignment);
            r.places.emplace_back(zm_segment_of(p), zm_offset_of(p));
            held.push_back(p);
        }
        // Heap layout, counters and peak are recorded before the remaining blocks are released,
        // since releasing them would change the heap being compared.
        zm_walk([&r](uint16_t seg, uint16_t off, uint16_t size, bool used) { r.blocks.emplace_back(seg, off, size, used); });
        r.operations = zm_operation_count();
        r.allocations = zm_allocation_count();
        r.releases = zm_release_count();
        r.peak = mem_peak();
        EXPECT_EQ(zm_check_heap(), 0);
        for (void* p : held) mem_free(p);
        return r;
    };
    Run quick = run(false);
    Run stepwise = run(true);
    EXPECT_EQ(quick.places, stepwise.places);
    EXPECT_EQ(quick.blocks, stepwise.blocks);
    EXPECT_EQ(quick.operations, stepwise.operations);
    EXPECT_EQ(quick.allocations, stepwise.allocations);
    EXPECT_EQ(quick.releases, stepwise.releases);
    EXPECT_EQ(quick.peak, stepwise.peak);
    // Guards against two empty walks passing as equal.
    EXPECT_GT(quick.blocks.size(), 100u);
}

TEST_F(Mem, TranslatorVariantPassesEveryRequestToTheHeap) {
    program_profile_set(VantorProgram::Langconv);
    void* p = mem_alloc(1, 7);
    EXPECT_EQ(mem_current_total(), 12);
    mem_free(p);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In the threadsafe style the child process starts the test again from the top, and the empty
    // pattern accepts any error text. What counts is the exit with code 1 for a zero count, which
    // gives null under the None profile.
    EXPECT_EXIT(
        {
            program_profile_set(VantorProgram::Langconv);
            mem_alloc(0, 5);
        },
        ::testing::ExitedWithCode(1), "");
}

TEST_F(Mem, TranslatorOutOfMemoryText) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            program_profile_set(VantorProgram::Langconv);
            ::dup2(2, 1);  // the text goes to the standard output
            mem_alloc(1, 65530);
        },
        ::testing::ExitedWithCode(1), "\n %% OUT OF MEMORY.\n %% PROGRAM ABNORMALLY TERMINATED.\n$");
}

TEST(SmallUtilities, PathBaseNameCheck) {
    struct Case {
        const char* path;
        int16_t result;
    } cases[] = {
        {"C:\\DESIGNS\\ABCDEFGH.TRE", 0},
        {"C:\\DESIGNS\\ABCDEFGHI.TRE", 8},
        {"dir/ABCDEFGHIJ", 8},
        {"SHORT", 0},
        {"a.b.c", 0},
        {"x/", 0},
    };
    // A base name longer than eight characters gives 8, otherwise 0. The extension does not count,
    // both slash kinds end the directory part, and an empty name passes.
    for (const Case& c : cases) EXPECT_EQ(path_base_name_check(c.path), c.result) << c.path;
}

TEST(SmallUtilities, IntPlaceValue) {
    struct Case {
        int16_t base, position;
        int32_t value;
    } cases[] = {{2, 1, 1}, {2, 4, 8}, {10, 0, 1}, {10, 3, 100}, {3, -2, 1}};
    // The value is base to the power position - 1, so 2 at position 4 gives 8. Positions of zero
    // or less give 1.
    for (const Case& c : cases) EXPECT_EQ(int_place_value(c.base, c.position), c.value) << c.base << "^" << c.position;
}

TEST(SmallUtilities, DigitConversions) {
    EXPECT_EQ(int_to_digits(0), "0");
    EXPECT_EQ(int_to_digits(99999), "99999");
    EXPECT_EQ(int_to_binary(0), "0");
    EXPECT_EQ(int_to_binary(1), "1");
    // The lowest bit comes first: 6 is 110 in the usual notation and 011 here.
    EXPECT_EQ(int_to_binary(6), "011");
    program_profile_set(VantorProgram::Tosource);
    // Under Tosource the value keeps its low sixteen bits, so 65548 prints as 12, while 99999
    // above keeps its full width.
    EXPECT_EQ(int_to_digits(65536 + 12), "12");
    EXPECT_EQ(int_to_binary(65536 + 2), "01");
    // There is no fixture here, so the profile has to be put back by hand for the tests that
    // follow.
    program_profile_set(VantorProgram::None);
}

TEST(SmallUtilities, StringHelpers) {
    std::string s = "ABCDEFGH";
    str_lower_n(s, 3);
    EXPECT_EQ(s, "abcDEFGH");
    str_lower_n(s, 500);  // bounded by the text and by 127
    EXPECT_EQ(s, "abcdefgh");
    std::string t = "abcdefg";
    // Letters at indexes 0, 2 and 4 are raised. Index 6 would be next but lies beyond the count of
    // 5.
    str_upper_alternate(t, 5);
    EXPECT_EQ(t, "AbCdEfg");
    EXPECT_EQ(str_is_digits(nullptr), 0);
    EXPECT_EQ(str_is_digits(""), 1);
    EXPECT_EQ(str_is_digits("0123"), 1);
    EXPECT_EQ(str_is_digits("12a"), 0);
    EXPECT_EQ(str_compare_nocase("pal16l8", "PAL16L8"), 0);
    EXPECT_EQ(str_compare_nocase(nullptr, "x"), 1);
    EXPECT_EQ(str_compare_nocase("ABD", "abc"), 'D' - 'C');
    // The shorter text ends first, so its terminating zero is compared with C.
    EXPECT_EQ(str_compare_nocase("AB", "abc"), -'C');
}

TEST(SmallUtilities, FileCopyAndAppendKeepDosLines) {
    TempDir d;
    d.write("src.txt", "one\r\ntwo\r\n" + std::string(200, 'z') + "\r\n");
    // The names differ in case from the files on disk, so the lookup has to ignore case.
    EXPECT_EQ(file_copy_text(d.file("SRC.TXT"), d.file("dst.txt")), 1);
    EXPECT_EQ(d.read("dst.txt"), d.read("src.txt"));
    EXPECT_EQ(file_append_text(d.file("src.txt"), d.file("DST.TXT")), 1);
    EXPECT_EQ(d.read("dst.txt"), d.read("src.txt") + d.read("src.txt"));
    // An absent source and an absent target directory both give -1.
    EXPECT_EQ(file_copy_text(d.file("none.txt"), d.file("x.txt")), -1);
    EXPECT_EQ(file_copy_text(d.file("src.txt"), d.file("nodir/x.txt")), -1);
}

}  // namespace
