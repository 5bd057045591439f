#include "platform/dos_file.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/temp_root.h"

using vantor_test::TempDir;

namespace {

std::string read_text(const std::string& name) {
    std::FILE* f = dos_fopen(name, "r");
    if (!f) return "<no file>";
    std::string s;
    int c;
    while ((c = std::fgetc(f)) != EOF) s += static_cast<char>(c);
    std::fclose(f);
    return s;
}

TEST(DosResolvePath, FindsEachComponentExactlyThenWithoutCase) {
    TempDir d;
    d.write("Design/VANTOR2.TRE", "x");
    d.write("dat/FUSEGEN.MSG", "x");
    d.write("both/abc", "lower");
    d.write("both/ABC", "upper");
    struct Case {
        const char* asked;
        const char* found;
    } cases[] = {
        {"/Design/VANTOR2.TRE", "/Design/VANTOR2.TRE"},
        {"/design/vantor2.tre", "/Design/VANTOR2.TRE"},
        {"\\DESIGN\\Vantor2.Tre", "/Design/VANTOR2.TRE"},
        {"/DAT/fusegen.msg", "/dat/FUSEGEN.MSG"},
        {"/dat/fusegen.msg.", "/dat/FUSEGEN.MSG"},
        {"/dat/FUSEGEN.MSG  ", "/dat/FUSEGEN.MSG"},
        {"/dat//FUSEGEN.MSG", "/dat/FUSEGEN.MSG"},
        // an exact match wins over a case-insensitive one
        {"/both/ABC", "/both/ABC"},
        {"/both/abc", "/both/abc"},
        // of several case-insensitive matches, the lowest name
        {"/both/Abc", "/both/ABC"},
        // a missing component is kept as written, and so is the rest
        {"/Design/NEW.XPT", "/Design/NEW.XPT"},
        {"/DESIGN/NEW.XPT", "/Design/NEW.XPT"},
        {"/nodir/Sub/File.x", "/nodir/Sub/File.x"},
    };
    for (const Case& c : cases) EXPECT_EQ(dos_resolve_path(d.path() + c.asked), d.path() + c.found) << c.asked;
}

TEST(DosResolvePath, RelativeNamesResolveInTheWorkingDirectory) {
    TempDir d;
    d.write("sub/Parse.Msg", "x");
    auto saved = std::filesystem::current_path();
    std::filesystem::current_path(d.path());
    EXPECT_EQ(dos_resolve_path("SUB\\PARSE.MSG"), "sub/Parse.Msg");
    EXPECT_EQ(dos_resolve_path("parse.msg"), "parse.msg");
    EXPECT_EQ(dos_resolve_path(".\\sub\\parse.msg"), "./sub/Parse.Msg");
    std::filesystem::current_path(saved);
}

TEST(DosFopen, TextReadStripsCarriageReturnsAndStopsAtCtrlZ) {
    TempDir d;
    struct Case {
        const char* what;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"CR LF lines", "a\r\nbc\r\n", "a\nbc\n"},
        {"LF lines", "a\nb\n", "a\nb\n"},
        {"a lone CR stays", "a\rb\r\r\n", "a\rb\r\n"},
        {"Ctrl-Z ends the text", "one\r\n\x1atwo\r\n", "one\n"},
        {"CR at the very end", "x\r", "x\r"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        d.write("t.txt", c.bytes);
        EXPECT_EQ(read_text(d.file("T.TXT")), c.text) << c.what;
    }
}

TEST(DosFopen, CrLfSplitAcrossTheReadAheadStillJoins) {
    TempDir d;
    std::string bytes(4095, 'x');
    bytes += "\r\nend\r\n";
    d.write("big.txt", bytes);
    std::string expect(4095, 'x');
    expect += "\nend\n";
    EXPECT_EQ(read_text(d.file("big.txt")), expect);
}

TEST(DosFopen, CtrlZBeyondTheFirstReadAheadEndsTheTextEveryTime) {
    // Lines of CR LF past the first read-ahead, a Ctrl-Z among them: the text
    // ends there, the same after a rewind.
    TempDir d;
    std::string bytes, expect;
    for (int i = 0; bytes.size() < 40000; ++i) {
        std::string line = "line " + std::to_string(i);
        bytes += line + "\r\n";
        expect += line + "\n";
    }
    bytes += "tail\x1a after the end\r\n";
    expect += "tail";
    d.write("z.txt", bytes);
    std::FILE* f = dos_fopen(d.file("Z.TXT"), "r");
    ASSERT_NE(f, nullptr);
    for (int pass = 0; pass < 2; ++pass) {
        std::string got;
        for (int c; (c = std::fgetc(f)) != EOF;) got += static_cast<char>(c);
        EXPECT_EQ(got, expect) << pass;
        std::rewind(f);
    }
    std::fclose(f);
}

TEST(DosFopen, TextWriteEndsLinesWithCrLf) {
    TempDir d;
    std::FILE* f = dos_fopen(d.file("OUT.JED"), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("QF2048*\n", f);
    std::fprintf(f, "%s\n\n", "L0000");
    std::fclose(f);
    EXPECT_EQ(d.read("OUT.JED"), "QF2048*\r\nL0000\r\n\r\n");

    f = dos_fopen(d.file("out.jed"), "a");
    ASSERT_NE(f, nullptr);
    std::fputs("C1234*\n", f);
    std::fclose(f);
    EXPECT_EQ(d.read("OUT.JED"), "QF2048*\r\nL0000\r\n\r\nC1234*\r\n");
}

TEST(DosFopen, CreatingANameThatDiffersInCaseReusesTheFile) {
    TempDir d;
    d.write("Design.Xpt", "old contents\r\n");
    std::FILE* f = dos_fopen(d.file("DESIGN.XPT"), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("new\n", f);
    std::fclose(f);
    EXPECT_EQ(d.read("Design.Xpt"), "new\r\n");
    EXPECT_FALSE(std::filesystem::exists(d.file("DESIGN.XPT")));
}

TEST(DosFopen, WriteModeLeavesNothingOfTheOldContents) {
    // Old contents of 0, 1 and many bytes, replaced by nothing, one byte and
    // more than was there; "w+" reads back only what was written.
    struct Case {
        const char* old_bytes;
        const char* written;
        const char* expected;
    } cases[] = {
        {"", "", ""},
        {"X", "", ""},
        {"old contents\r\nline two\r\n", "", ""},
        {"X", "a", "a"},
        {"old contents\r\nline two\r\n", "a", "a"},
        {"old contents\r\nline two\r\n", "new\n", "new\r\n"},
        {"X", "longer than it was\n", "longer than it was\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("old \"") + c.old_bytes + "\" written \"" + c.written + "\"");
        TempDir d;
        d.write("OUT.JED", c.old_bytes);
        std::FILE* f = dos_fopen(d.file("OUT.JED"), "w+");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(std::fgetc(f), EOF);  // nothing of the old file reads back
        ASSERT_EQ(std::fseek(f, 0, SEEK_END), 0);
        EXPECT_EQ(std::ftell(f), 0);
        std::fputs(c.written, f);
        std::rewind(f);
        std::string back;
        for (int ch; (ch = std::fgetc(f)) != EOF;) back += static_cast<char>(ch);
        EXPECT_EQ(back, std::string(c.written));
        EXPECT_EQ(std::fclose(f), 0);
        EXPECT_EQ(d.read("OUT.JED"), c.expected);

        d.write("PLAIN.XPT", c.old_bytes);
        f = dos_fopen(d.file("PLAIN.XPT"), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(c.written, f);
        EXPECT_EQ(std::fclose(f), 0);
        EXPECT_EQ(d.read("PLAIN.XPT"), c.expected);
    }
    // A device keeps working as an output.
    std::FILE* f = dos_fopen("/dev/null", "w");
    ASSERT_NE(f, nullptr);
    std::fputs("x\n", f);
    EXPECT_EQ(std::fclose(f), 0);
}

TEST(DosFopen, RewindAndFtellWorkInTranslatedPositions) {
    TempDir d;
    d.write("m.msg", "100 A\r\n101 B\r\n102 C\r\n");
    std::FILE* f = dos_fopen(d.file("M.MSG"), "r");
    ASSERT_NE(f, nullptr);
    char line[80];
    ASSERT_TRUE(std::fgets(line, sizeof line, f));
    long after_first = std::ftell(f);
    EXPECT_EQ(after_first, 6);  // "100 A\n"
    ASSERT_TRUE(std::fgets(line, sizeof line, f));
    EXPECT_STREQ(line, "101 B\n");
    ASSERT_EQ(std::fseek(f, after_first, SEEK_SET), 0);
    ASSERT_TRUE(std::fgets(line, sizeof line, f));
    EXPECT_STREQ(line, "101 B\n");
    std::rewind(f);
    int n = 0;
    ASSERT_EQ(std::fscanf(f, "%d", &n), 1);
    EXPECT_EQ(n, 100);
    ASSERT_EQ(std::fseek(f, 0, SEEK_END), 0);
    EXPECT_EQ(std::ftell(f), 18);
    EXPECT_EQ(std::fgetc(f), EOF);
    std::fclose(f);
}

TEST(DosFopen, ReadWriteTextStreamSeeksBetweenDirections) {
    TempDir d;
    std::FILE* f = dos_fopen(d.file("rw.txt"), "w+");
    ASSERT_NE(f, nullptr);
    std::fputs("ab\ncd\n", f);
    std::rewind(f);
    char line[16];
    ASSERT_TRUE(std::fgets(line, sizeof line, f));
    EXPECT_STREQ(line, "ab\n");
    ASSERT_EQ(std::fseek(f, 0, SEEK_END), 0);
    std::fputs("ef\n", f);
    std::fclose(f);
    EXPECT_EQ(d.read("rw.txt"), "ab\r\ncd\r\nef\r\n");
}

TEST(DosFopen, BinaryModesKeepEveryByte) {
    TempDir d;
    std::FILE* f = dos_fopen(d.file("b.bin"), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite("a\nb\x1a\r\n", 1, 6, f);
    std::fclose(f);
    EXPECT_EQ(d.read("b.bin"), std::string("a\nb\x1a\r\n", 6));
    f = dos_fopen(d.file("B.BIN"), "rb");
    ASSERT_NE(f, nullptr);
    char buf[8];
    EXPECT_EQ(std::fread(buf, 1, sizeof buf, f), 6u);
    std::fclose(f);
}

TEST(DosFopen, FailuresGiveNull) {
    TempDir d;
    EXPECT_EQ(dos_fopen(d.file("missing.txt"), "r"), nullptr);
    EXPECT_EQ(dos_fopen(d.file("nodir/x.txt"), "w"), nullptr);
    EXPECT_EQ(dos_fopen(d.path(), "r"), nullptr);
    EXPECT_EQ(dos_fopen("", "r"), nullptr);
    EXPECT_EQ(dos_fopen(d.file("x"), "q"), nullptr);
}

TEST(DosFileHelpers, ExistsAndRemoveFindNamesWithoutCase) {
    TempDir d;
    d.write("Log.Txt", "x");
    EXPECT_EQ(dos_file_exists(d.file("LOG.TXT")), 1);
    EXPECT_EQ(dos_file_exists(d.file("other.txt")), 0);
    EXPECT_EQ(dos_file_exists(d.path()), 0);
    EXPECT_EQ(dos_remove(d.file("log.txt")), 0);
    EXPECT_EQ(dos_file_exists(d.file("Log.Txt")), 0);
    EXPECT_EQ(dos_remove(d.file("log.txt")), -1);
}

}  // namespace

TEST(DosFopen, WritesInSeveralPiecesKeepTheirPlaces) {
    // More than one buffer of lines, so that the text reaches the file in
    // several writes; a read in between and an appended stream read from its
    // start must not move where the next write lands.
    TempDir d;
    std::string text, expected;
    for (int i = 0; i < 3000; ++i) {
        std::string line = "L" + std::to_string(i) + " 0101\n";
        text += line;
        expected += line.substr(0, line.size() - 1) + "\r\n";
    }
    std::FILE* f = dos_fopen(d.file("BIG.JED"), "w+");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    EXPECT_EQ(std::ftell(f), static_cast<long>(text.size()));
    ASSERT_EQ(std::fseek(f, 3, SEEK_SET), 0);
    char line[32];
    ASSERT_TRUE(std::fgets(line, sizeof line, f));
    EXPECT_STREQ(line, "0101\n");
    ASSERT_EQ(std::fseek(f, 0, SEEK_END), 0);
    std::fputs("END\n", f);
    EXPECT_EQ(std::fclose(f), 0);
    EXPECT_EQ(d.read("BIG.JED"), expected + "END\r\n");

    f = dos_fopen(d.file("BIG.JED"), "a+");
    ASSERT_NE(f, nullptr);
    std::rewind(f);
    ASSERT_TRUE(std::fgets(line, sizeof line, f));
    EXPECT_STREQ(line, "L0 0101\n");
    ASSERT_EQ(std::fseek(f, 0, SEEK_CUR), 0);
    std::fputs("MORE\n", f);
    std::fputs(text.c_str(), f);
    EXPECT_EQ(std::fclose(f), 0);
    EXPECT_EQ(d.read("BIG.JED"), expected + "END\r\nMORE\r\n" + expected);
}

TEST(DosFopen, OldContentsNeverOutliveTheStream) {
    // A file opened "w" over a longer one: whatever way the program lets go
    // of the stream (a close, a hand-over to another program, the exit, a
    // signal), the file then holds just what was written.
    const std::string old_text(9000, 'o');
    TempDir d;
    auto fresh = [&] { d.write("OUT.XPT", old_text); };

    fresh();
    std::FILE* f = dos_fopen(d.file("OUT.XPT"), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("short\n", f);
    dos_settle_open_files();  // as before another program starts
    EXPECT_EQ(d.read("OUT.XPT"), "short\r\n");
    std::fputs("more\n", f);
    EXPECT_EQ(std::fclose(f), 0);
    EXPECT_EQ(d.read("OUT.XPT"), "short\r\nmore\r\n");

    // Written over with as much or more: nothing to cut.
    for (size_t length : {old_text.size(), old_text.size() + 100}) {
        fresh();
        f = dos_fopen(d.file("OUT.XPT"), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(std::string(length, 'n').c_str(), f);
        EXPECT_EQ(std::fclose(f), 0);
        EXPECT_EQ(d.read("OUT.XPT"), std::string(length, 'n'));
    }

    fresh();
    EXPECT_EXIT(
        {
            std::FILE* g = dos_fopen(d.file("OUT.XPT"), "w");
            std::fputs("left open\n", g);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(d.read("OUT.XPT"), "left open\r\n");

    fresh();
    EXPECT_EXIT(
        {
            dos_fopen(d.file("OUT.XPT"), "w");
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "");
    EXPECT_EQ(d.read("OUT.XPT"), "");

    fresh();
    EXPECT_EXIT(
        {
            std::FILE* g = dos_fopen(d.file("OUT.XPT"), "w");
            std::fputs("flushed\n", g);
            std::fflush(g);
            std::fputs("still buffered\n", g);
            ::raise(SIGTERM);
        },
        ::testing::KilledBySignal(SIGTERM), "");
    EXPECT_EQ(d.read("OUT.XPT"), "flushed\r\n");
}
