// The tree file: names, the status lines, the record text reader, the
// line position, and the step gate over the status flags.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lib/tree_internal.h"
#include "lib/tree_reader.h"
#include "tests/support/tree_fixture.h"

using namespace tree_writer;

namespace {

struct TreeFile : vantor_test::TreeFileTest {};

// The base name is measured after the last backslash or slash and without its extension, and may
// have eight characters. The whole name has its own limit: 70 + 10 = 80 characters give 3, while
// 68 + 10 = 78 pass.
TEST_F(TreeFile, NameChecks) {
    struct Case {
        std::string name;
        int16_t status;
        const char* shows;
    } cases[] = {
        {"VANTOR2.TRE", 0, "default-like name"},
        {"C:\\DESIGNS\\ABCDEFGH.TRE", 0, "directory and eight-character base"},
        {"dir/sub/ABCDEFGH", 0, "slash directory, no extension"},
        {"ABCDEFGHI.TRE", 28, "nine-character base"},
        {"X\\ABCDEFGHI.TRE", 28, "nine-character base after a short directory"},
        {std::string(70, 'd') + "\\A2345.TRE", 3, "80 characters"},
        {std::string(68, 'd') + "\\A2345.TRE", 0, "78 characters"},
    };
    for (const Case& c : cases) EXPECT_EQ(tree_set_file_name(c.name.c_str()), c.status) << c.shows;
}

TEST_F(TreeFile, DefaultNameUntilOneIsSet) {
    EXPECT_EQ(tree_file_name(), "VANTOR2.TRE");
    ASSERT_EQ(tree_set_file_name("ABC.TRE"), 0);
    EXPECT_EQ(tree_file_name(), "ABC.TRE");
}

// Setting a name does not look for the file; its absence shows only when the status is read, as 2.
TEST_F(TreeFile, MissingFileCannotBeOpened) {
    ASSERT_EQ(tree_set_file_name(dir.file("NONE.TRE").c_str()), 0);
    EXPECT_EQ(tree_read_status(), 2);
}

// Both sides of the length limit for the design name. The library is reset in between because it
// keeps the first file's status record, which would otherwise answer the last getter.
TEST_F(TreeFile, DesignNameOfTwelveAcceptedThirteenRefused) {
    use_fixture("name12.tre");
    EXPECT_EQ(tree_read_status(), 0);
    TreeNode node;
    ASSERT_EQ(tree_get_design_name(&node), 0);
    EXPECT_EQ(node.text, "ABCDEFGHIJKL");
    vantor_test::reset_tree_library();
    use_fixture("name13.tre");
    EXPECT_EQ(tree_read_status(), 28);
    // A refused status line leaves no record behind, so the getter answers 1, as it does before
    // any read.
    EXPECT_EQ(tree_get_design_name(&node), 1);
}

// The file is really written under the long name, so the 28 comes from the name check and not from
// a missing file.
TEST_F(TreeFile, NineCharacterBaseNameFixtureRefused) {
    std::string bytes = vantor_test::read_file(std::string(VANTOR_TEST_FIXTURES) + "/fixtures/trees/LONGBASE9.TRE");
    dir.write("LONGBASE9.TRE", bytes);
    EXPECT_EQ(tree_set_file_name(dir.file("LONGBASE9.TRE").c_str()), 28);
}

// The scan repeats the 29 of the status read and leaves no design root, so a caller that ignored
// the first status is still stopped.
TEST_F(TreeFile, ErrorFileIsRefused) {
    use_fixture("error.tre");
    EXPECT_EQ(tree_read_status(), 29);
    DesignSummary summary;
    EXPECT_EQ(tree_scan(&summary), 29);
    EXPECT_EQ(tree_design_root(), nullptr);
}

// The flags follow the design name, each being the next non-blank character, so "N N N" and "NNN"
// read alike. Only flag 3 is normalised: q and X both become a blank there, while flags 4 to 6
// keep the case they were written in.
TEST_F(TreeFile, StatusFlagsAndNumber) {
    struct Case {
        const char* line;
        const char* flags;  // flags 1..6 as stored
    } cases[] = {
        {"D1 A B x N N N", "ABxNNN"},
        {"D1 A B X N N N", "AB NNN"},  // flag 3 other than x is a blank
        {"D1 N N q X x N", "NN Xx" "N"},
        {"D1 NNNNNN", "NN NNN"},  // each flag is the next non-blank character
    };
    for (const Case& c : cases) {
        vantor_test::reset_tree_library();
        Design d;
        d.status_line = c.line;
        d.numbers_line = "12 345 rest of the line";
        use(d);
        ASSERT_EQ(tree_read_status(), 0) << c.line;
        // The getters stand in flag order, so the joined texts can be compared with the six
        // characters of the expected string.
        int16_t (*getters[])(TreeNode*) = {tree_get_status_flag1, tree_get_status_flag2, tree_get_status_flag3,
                                           tree_get_status_flag4, tree_get_status_flag5, tree_get_status_flag6};
        std::string got;
        for (auto g : getters) {
            TreeNode n;
            ASSERT_EQ(g(&n), 0);
            got += n.text;
        }
        EXPECT_EQ(got, c.flags) << c.line;
        TreeNode n;
        ASSERT_EQ(tree_get_status_number(&n), 0);
        // The second number of the line is the one returned; the words after it are ignored.
        EXPECT_EQ(n.text, "345");
    }
}

// The length limit holds for records, not for the rest of the numbers line: 150 extra characters
// there do no harm. A title of 79 characters passes and one of 80 makes the status read fail with
// 29, before the header itself has been asked for.
TEST_F(TreeFile, LongRestOfTheSecondStatusLineIsDropped) {
    Design d;
    d.numbers_line = "1 2 " + std::string(150, 'r');
    use(d);
    ASSERT_EQ(tree_read_status(), 0);
    TreeNode n;
    ASSERT_EQ(tree_get_status_number(&n), 0);
    EXPECT_EQ(n.text, "2");
    vantor_test::reset_tree_library();
    d.numbers_line = "1 2";
    d.header[0] = N(85, std::string(79, 't'));
    use(d);
    ASSERT_EQ(tree_read_status(), 0);
    vantor_test::reset_tree_library();
    d.header[0] = N(85, std::string(80, 't'));
    use(d);
    EXPECT_EQ(tree_read_status(), 29);
}

// With nothing read yet, the getters answer 1 and even a known program name is refused with 10004.
// The name text is then the four letters NULL, not a null pointer, so it can be printed as it is.
TEST_F(TreeFile, GettersWithoutStatusRecord) {
    TreeNode n;
    EXPECT_EQ(tree_get_status_flag4(&n), 1);
    EXPECT_EQ(tree_get_status_number(&n), 1);
    EXPECT_EQ(tree_get_design_name(&n), 1);
    EXPECT_EQ(tree_check_status("FUSEGEN"), 10004);
    EXPECT_STREQ(tree_design_name_text(), "NULL");
}

// The codes 85 to 90 fill the six header fields in order. A text starting with # ends at its first
// blank, a tab inside a text becomes a blank, and leading blanks and tabs are dropped.
TEST_F(TreeFile, RecordTextRules) {
    Design d;
    d.header = {N(85, "#define the rest"), N(86, "two\twords"), N(87, "  \t lead"), N(88), N(89, "c"),
                N(90, "d")};
    use(d);
    ASSERT_EQ(tree_read_status(), 0);
    ASSERT_EQ(tree_read_header(), 0);
    TreeNode n;
    ASSERT_EQ(tree_get_title(&n), 0);
    EXPECT_EQ(n.text, "#define");
    ASSERT_EQ(tree_get_pattern(&n), 0);
    EXPECT_EQ(n.text, "two words");
    ASSERT_EQ(tree_get_revision(&n), 0);
    EXPECT_EQ(n.text, "lead");
    ASSERT_EQ(tree_get_author(&n), 0);  // no text: an empty string
    EXPECT_EQ(n.code, 88);
    EXPECT_EQ(n.text, "");
}

// Each header field has its own status for being absent, running from 5 for the title to 10 for
// the date in the order of the array.
TEST_F(TreeFile, HeaderGettersBeforeTheHeaderIsRead) {
    use(Design{});
    ASSERT_EQ(tree_read_status(), 0);
    TreeNode n;
    int16_t (*getters[])(TreeNode*) = {tree_get_title, tree_get_pattern, tree_get_revision,
                                       tree_get_author, tree_get_company, tree_get_date};
    int16_t expected = 5;
    for (auto g : getters) EXPECT_EQ(g(&n), expected++);
}

// Reading the pins in between makes the second header read find its own lines again instead of
// relying on what the last section left behind.
TEST_F(TreeFile, HeaderReadAgainAfterItsRelease) {
    Design d;
    d.pins = {N(1, "A"), N(1, "B")};
    use(d);
    ASSERT_EQ(tree_read_status(), 0);
    ASSERT_EQ(tree_read_header(), 0);
    tree_release_header();
    TreeNode n;
    EXPECT_EQ(tree_get_title(&n), 5);
    ASSERT_EQ(tree_read_pins(), 0);  // another section in the line table now
    ASSERT_EQ(tree_read_header(), 0);
    ASSERT_EQ(tree_get_title(&n), 0);
    EXPECT_EQ(n.text, "title");
    ASSERT_EQ(tree_get_date(&n), 0);
    EXPECT_EQ(n.text, "date");
}

// The second call uses the same buffer to show that the text is replaced; appending would give
// "032767".
TEST_F(TreeFile, IntToText) {
    std::string buffer;
    tree_int_to_text(buffer, 0);
    EXPECT_EQ(buffer, "0");
    tree_int_to_text(buffer, 32767);
    EXPECT_EQ(buffer, "32767");
}

TEST_F(TreeFile, LineNumberFollowsEveryLineRead) {
    use(Design{});
    ASSERT_EQ(tree_open(), 0);
    EXPECT_EQ(tree_line_number(), 1);
    tree_set_line_number(9);
    EXPECT_EQ(tree_line_number(), 9);
    int16_t level = 0, code = 0;
    std::string text;
    ASSERT_EQ(tree_read_record(&level, &code, &text), 0);
    EXPECT_EQ(level, -2);  // the header sentinel stands on line 9
    EXPECT_EQ(tree_line_number(), 10);
    tree_set_line_number(3);  // backwards: rewinds and reads forward
    ASSERT_EQ(tree_read_record(&level, &code, &text), 0);
    EXPECT_EQ(code, 85);
    EXPECT_EQ(text, "title");
    // A null text pointer for this record is answered with 3.
    EXPECT_EQ(tree_read_record(&level, &code, nullptr), 3);
    tree_close();
}

// What one record read yields, with the reader's position after it.
struct Read {
    int16_t level, code;
    std::string text;
    bool at_end;
    int32_t line;
    bool at_eof, too_long;
    // The defaulted comparison takes in every member, so two reads are equal only if the position
    // and both flags agree as well as the record.
    bool operator==(const Read&) const = default;
};

// Collects records up to and including the one that reports the end. The file state is held by
// reference, so each entry gets the position and flags as they stand after its own read.
std::vector<Read> read_all_records() {
    std::vector<Read> reads;
    TreeFileState& file = tree_file_state();
    // The bound keeps a reader that fails to report the end from looping forever.
    for (int i = 0; i < 20; ++i) {
        TreeRecordRead r = tree_read_next_record();
        reads.push_back({r.level, r.code, r.text, r.at_end, file.line_number, file.at_eof, file.text_too_long});
        if (r.at_end) break;
    }
    return reads;
}

TEST_F(TreeFile, RecordReaderEdges) {
    struct Case {
        std::string bytes;
        Read first;
        const char* shows;
    } cases[] = {
        {"3 65 text\n", {3, 65, "text", false, 2, false, false}, "line end consumed, not the end yet"},
        {"3 65 text", {3, 65, "text", false, 1, true, false}, "text ended by the file"},
        {"3 65", {3, 65, "", false, 1, true, false}, "code ended by the file"},
        {"\n\n  -5 -5\n", {-5, -5, "", false, 4, false, false}, "blank lines before, negative numbers"},
        {"+7 x\n", {7, 0, "x", false, 2, false, false}, "plus sign; no code"},
        {"- 3\n", {0, 3, "", false, 2, false, false}, "a sign alone reads 0"},
        {"12345678 1\n", {static_cast<int16_t>(1234567), 1, "", false, 2, false, false}, "long number stops growing"},
        {"3 1 A\r\n", {3, 1, "A", false, 2, false, false}, "carriage return dropped"},
        {"3 1 \ta\tb\n", {3, 1, "a b", false, 2, false, false}, "tab inside is a blank"},
        {"3 1 " + std::string(80, 'z') + "\n", {3, 1, std::string(79, 'z'), false, 2, false, true}, "too long"},
        {std::string("3 1 a\0b\n", 9), {3, 1, std::string("a\0b", 3), false, 2, false, false}, "NUL kept"},
        {"  \n", {-9, -9, "", true, 2, true, false}, "only blanks"},
        {"\n 3 1 A\n", {3, 1, "A", false, 3, false, false}, "a blank line before a plain record"},
        {"999999 123456\n", {16959, -7616, "", false, 2, false, false}, "six digits wrap to 16 bits"},
        {"3 1234567\n", {3, -10617, "", false, 2, false, false}, "a seven-digit code"},
        {"3 65\r\n", {3, 65, "", false, 2, false, false}, "no text, CR LF"},
        {"3  65 x\n", {3, 65, "x", false, 2, false, false}, "two blanks between the numbers"},
        {"3 65x\n", {3, 65, "x", false, 2, false, false}, "a text right after the code"},
        {"3 1 \n", {3, 1, "", false, 2, false, false}, "a blank before the line end"},
        {"3 1 #def rest\r\n", {3, 1, "#def", false, 2, false, false}, "a # text, CR LF"},
        {"3 1 " + std::string(79, 'z') + "\n", {3, 1, std::string(79, 'z'), false, 2, false, false}, "79 is not too long"},
        {"3 1 a\rb\n", {3, 1, "ab", false, 2, false, false}, "a carriage return inside is dropped"},
    };
    for (const Case& c : cases) {
        dir.write("R.TRE", c.bytes);
        ASSERT_EQ(tree_set_file_name(dir.file("R.TRE").c_str()), 0);
        ASSERT_EQ(tree_open(), 0);
        // Cleared by hand before each pass, so that a text too long in an earlier pass or case
        // cannot show up in this one.
        tree_file_state().text_too_long = false;
        std::vector<Read> first = read_all_records();
        ASSERT_FALSE(first.empty());
        // Only the first read is checked against the table; the complete list serves as the
        // reference for the two passes that follow.
        EXPECT_EQ(first[0], c.first) << c.shows;
        // Read again, after a rewind and after the file was opened again:
        // the same records, the same positions.
        tree_rewind();
        tree_file_state().text_too_long = false;
        EXPECT_EQ(read_all_records(), first) << c.shows;
        tree_close();
        ASSERT_EQ(tree_open(), 0);
        tree_file_state().text_too_long = false;
        EXPECT_EQ(read_all_records(), first) << c.shows;
        tree_close();
    }
}

// The file is rewritten under the same name after one of its records was read, so neither that
// record nor the unread one may come back from the earlier opening.
TEST_F(TreeFile, RecordsReadAgainAfterTheFileChanged) {
    dir.write("R.TRE", "3 65 old\n4 1 A\n");
    ASSERT_EQ(tree_set_file_name(dir.file("R.TRE").c_str()), 0);
    ASSERT_EQ(tree_open(), 0);
    EXPECT_EQ(tree_read_next_record().text, "old");
    tree_close();
    dir.write("R.TRE", "3 66 new\n4 2 B\n");
    ASSERT_EQ(tree_open(), 0);
    TreeRecordRead r = tree_read_next_record();
    EXPECT_EQ(r.code, 66);
    EXPECT_EQ(r.text, "new");
    EXPECT_EQ(tree_read_next_record().text, "B");
    tree_close();
}

// The text read at an opening is compared with the last opening's: a file
// that became a prefix of it, grew past it, or changed only beyond the first
// block read reads as the new file, as if the old had never been read.
TEST_F(TreeFile, AFileChangedAtItsEndOrPastTheFirstBlockReadsAnew) {
    // Lines of 6 bytes add up to exactly 18000, past the 16384 at which two of the cases cut. That
    // cut falls inside a record: 2730 lines take 16380 bytes, which leaves "3 1 " without a text
    // or line end.
    std::string big;
    while (big.size() < 18000) big += "3 1 A\n";
    struct Case {
        std::string before, after;
        const char* shows;
    } cases[] = {
        {"3 65 old\n4 1 A\n", "3 65 old\n", "now a prefix of the old"},
        {"3 65 old\n", "3 65 old\n4 1 A\n", "the old is a prefix of it"},
        {"3 65 old\n4 1 A\n", "3 65 old\n4 1 A\n", "unchanged"},
        {big + "5 2 X\n", big + "5 2 Y\n", "a change past the first block"},
        {big + "5 2 X\n", big + "5 2 X\n6 3 Z\n", "grown past the first block"},
        {big + "5 2 X\n", big.substr(0, 16384), "cut at the first block's end"},
        {big.substr(0, 16384), big + "5 2 X\n", "grown from the first block's end"},
    };
    // Writes the bytes, opens the file and reads only its last lines, where the cases differ.
    // Starting three lines before the final count also keeps the reads well under the limit of 20
    // in read_all_records.
    auto tail_records = [&](const std::string& bytes) {
        dir.write("R.TRE", bytes);
        EXPECT_EQ(tree_open(), 0);
        int32_t lines = static_cast<int32_t>(std::count(bytes.begin(), bytes.end(), '\n'));
        // The 3001 lines of the long case start at 2998; a file of three lines or fewer starts at
        // 1.
        tree_seek_line(lines > 3 ? lines - 3 : 1);
        std::vector<Read> reads = read_all_records();
        tree_close();
        return reads;
    };
    ASSERT_EQ(tree_set_file_name(dir.file("R.TRE").c_str()), 0);
    for (const Case& c : cases) {
        // An unlike file is read first so that the expected records come from an opening with
        // nothing in common to compare with. Then the old content is read, and the new one must
        // give the same records after it.
        tail_records("9 9 unlike\n");
        std::vector<Read> expected = tail_records(c.after);
        tail_records(c.before);
        EXPECT_EQ(tail_records(c.after), expected) << c.shows;
    }
}

// A record already read from the line start must not be returned when reading resumes further
// along the line. With the 3 consumed on its own, 65 becomes the level and, as no second number
// follows, the code is 0.
TEST_F(TreeFile, ReadsStartingInsideALine) {
    struct Case {
        const char* bytes;
        const char* text;  // of the record read after the first number
    } cases[] = {
        {"3 65 text\n4 1 A\n", "text"},
        {"3 65 a\tb\n4 1 A\n", "a b"},  // a text not as the file holds it
    };
    for (const Case& c : cases) {
        dir.write("R.TRE", c.bytes);
        ASSERT_EQ(tree_set_file_name(dir.file("R.TRE").c_str()), 0);
        ASSERT_EQ(tree_open(), 0);
        // Sets the position by hand, so that the line numbers checked below count from 1.
        tree_file_state().line_number = 1;
        EXPECT_EQ(tree_read_next_record().code, 65);
        tree_rewind();
        EXPECT_EQ(tree_read_int(), 3);  // the record read from here on is another one
        TreeRecordRead r = tree_read_next_record();
        EXPECT_EQ(r.level, 65);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.text, c.text);
        EXPECT_EQ(tree_line_number(), 2);
        r = tree_read_next_record();
        EXPECT_EQ(r.text, "A");
        EXPECT_EQ(tree_line_number(), 3);
        tree_close();
    }
}

// The flags are those in places 4 to 6 of the status line; the test puts a fixed name and three N
// in front of them.
struct Gate {
    const char* flags;
    const char* program;
    int16_t status;
};

// An X in flag 4, 5 or 6, in either case, marks a pending step and gives 10001, 10002 or 10003.
// Which flags matter depends on the program: BPP passes with all three set, and MINIMIZE is
// stopped by flag 5 but not by flag 6. Names are compared with their case, so "fusegen" is as
// unknown as "TOSOURCE" and gets 10004.
TEST_F(TreeFile, StepGate) {
    Gate cases[] = {
        {"N X N", "VECSTEP", 10002}, {"x N N", "VECSTEP", 10001}, {"N N X", "FUSEGEN", 10003},
        {"N N N", "SEQFUSE", 0},     {"N N N", "LAYMAP", 0},      {"N N N", "fusegen", 10004},
        {"X X X", "BPP", 0},         {"X N N", "EXPAND", 10001},  {"N X N", "MINIMIZE", 10002},
        {"N N X", "MINIMIZE", 0},    {"N N N", "TOSOURCE", 10004},
    };
    for (const Gate& c : cases) {
        vantor_test::reset_tree_library();
        Design d;
        d.status_line = std::string("D N N N ") + c.flags;
        use(d);
        ASSERT_EQ(tree_read_status(), 0);
        EXPECT_EQ(tree_check_status(c.program), c.status) << c.flags << " " << c.program;
    }
}

// Passing the gate has a side effect: EXPAND turns flag 5 from X to N. Flag 6 still holds FUSEGEN
// back with 10003 until BPP is marked pending, after which the 10001 of flag 4 is reported first.
// The file keeps its bytes throughout.
TEST_F(TreeFile, GateMarksAStepDoneInMemoryOnly) {
    Design d;
    d.status_line = "D N N N N X X";
    std::string path = use(d);
    std::string before = vantor_test::read_file(path);
    ASSERT_EQ(tree_read_status(), 0);
    EXPECT_EQ(tree_check_status("EXPAND"), 0);
    TreeNode n;
    ASSERT_EQ(tree_get_status_flag5(&n), 0);
    EXPECT_EQ(n.text, "N");
    EXPECT_EQ(tree_check_status("FUSEGEN"), 10003);
    EXPECT_EQ(tree_mark_step_pending("BPP"), 0);
    EXPECT_EQ(tree_check_status("FUSEGEN"), 10001);
    // A program name without a step of its own is accepted here and gives 0, unlike in the gate.
    EXPECT_EQ(tree_mark_step_done("OTHER"), 0);
    EXPECT_EQ(vantor_test::read_file(path), before);
}

// The returned C string is the first word of the status line, without the flags.
TEST_F(TreeFile, DesignNameTextKeepsItsBuffer) {
    Design d;
    d.status_line = "MYDES N N N N N N";
    use(d);
    ASSERT_EQ(tree_read_status(), 0);
    EXPECT_STREQ(tree_design_name_text(), "MYDES");
}

}  // namespace
