// The first scan's summary and its refusals, and the section loader's
// searches, flags, one-item series and line positions.
#include <gtest/gtest.h>

#include <functional>

#include "lib/tree_node.h"
#include "lib/tree_reader.h"
#include "tests/support/tree_fixture.h"

using namespace tree_writer;

namespace {

struct Scan : vantor_test::TreeFileTest {};

// Wraps items in a code 65 section, the EQUATIONS kind. Items may also be something other than
// equations, which the tests use for switch records and for a deliberately wrong first item.
Section eqs(std::vector<Node> items, std::string text = "") { return Section{65, std::move(text), std::move(items), {}}; }
Node eq(const char* left, const char* right) { return N(24, {N(1, left), N(1, right)}); }

// The smallest file the scan accepts: a header and no CHIP block. Absent blocks give zero counts,
// not an error. An unknown number passed to tree_summary_value gives -1, which keeps it apart from
// a true count of 0.
TEST_F(Scan, BareDesign) {
    Design d;
    d.chip = false;
    use(d);
    DesignSummary s;
    ASSERT_EQ(tree_scan(&s), 0);
    EXPECT_EQ(s.summary_mark, 1);
    EXPECT_EQ(s.macro_count, 0);
    EXPECT_EQ(s.chip_line_lines, 0);
    EXPECT_EQ(s.chip_blocks, 0);
    EXPECT_EQ(s.section_order.count, 0);
    EXPECT_EQ(s.header_lines, 6);
    EXPECT_EQ(s.file_lines, 7);
    EXPECT_EQ(tree_summary_value(53), 0);
    EXPECT_EQ(tree_summary_value(99), -1);
}

// Each count of lines here follows from the records written above: a node costs one line, its
// children one each, and a list or block adds a closing line. Changing the design means recounting
// these figures.
TEST_F(Scan, CountsOfAFullDesignPart) {
    Design d;
    d.pins = {N(1, "A"), N(18, {N(1, "C")})};
    d.pins2 = std::vector<Node>{};
    d.pins3 = std::vector<Node>{N(74)};
    d.part.groups = {Group{N(1, "G", {N(4, "3")}), {N(1, "A"), N(1, "C")}}};
    d.part.macrefs = {Macref{"SUB", "U1", {N(1, "A")}}, Macref{"SUB", "U2", {}}};
    d.part.signature = "SIG1";
    d.part.collector = "COL1";
    d.part.sections = {eqs({eq("Y", "A"), N(300), N(301), eq("Z", "C")}),
                       Section{71, "", {N(101, "SETF", {N(1, "A")}), N(102)}, {}}};
    use(d);
    DesignSummary s;
    ASSERT_EQ(tree_scan(&s), 0);
    EXPECT_EQ(s.chip_blocks, 1);
    // Three lists are written but 2 is expected: the first list is not counted here. The empty
    // second list still counts, and still costs its closing -3 line.
    EXPECT_EQ(s.pin_lists, 2);
    EXPECT_EQ(s.pin_lines, 4 + 1 + 2);  // A, 18, C, -3; -3; VCC, -3
    EXPECT_EQ(s.group_count, 1);
    EXPECT_EQ(s.group_lines, 6);        // 512, G, 3, A, C, -200
    EXPECT_EQ(s.macref_count, 2);
    // The first MACREF takes 703, SUB, U1, A and the closing line; the second has no pin and takes
    // one line less.
    EXPECT_EQ(s.macref_lines, 5 + 4);
    EXPECT_EQ(s.signature_count, 1);
    EXPECT_EQ(s.signature_lines, 3);
    EXPECT_EQ(s.collector_lines, 3);
    // The records 300 and 301 stand among the equations but are not equations themselves, so four
    // items give a count of 2.
    EXPECT_EQ(s.equation_count, 2);
    ASSERT_EQ(s.equation_line_counts.size(), 2u);
    EXPECT_EQ(s.equation_line_counts[0], 3);
    EXPECT_EQ(s.equation_line_counts[1], 2 + 3);  // the two switches before it
    // The section's own record is included and its sentinel is not: 1 + 3 + 5 = 9.
    EXPECT_EQ(s.equations_lines, 9);
    EXPECT_EQ(s.statement_count, 2);
    EXPECT_EQ(s.statement_line_counts[0], 2);
    // Counted the same way: the section record, 101 with its one child, and 102 give 1 + 2 + 1 =
    // 4.
    EXPECT_EQ(s.simulation_lines, 4);
    // These calls take no summary, so they answer from what the library kept of the last scan and
    // must follow a successful tree_scan.
    EXPECT_EQ(tree_summary_value(56), 2);
    EXPECT_EQ(tree_summary_value(54), 2);
    EXPECT_EQ(tree_summary_value(57), 1);
    EXPECT_EQ(tree_summary_value(59), 1);
    EXPECT_EQ(tree_summary_value(51), 2);
}

// A separator, code 523, takes its own slot in the section order with 0 lines. It keeps its place
// between the two EQUATIONS sections but is not added to equation_sections, so three slots give
// two sections.
TEST_F(Scan, SeparatorsInTheSectionOrder) {
    use_fixture("twoeqs.tre");
    DesignSummary s;
    ASSERT_EQ(tree_scan(&s), 0);
    ASSERT_EQ(s.section_order.count, 3);
    EXPECT_EQ(s.section_order.codes[0], 65);
    EXPECT_EQ(s.section_order.codes[1], 523);
    EXPECT_EQ(s.section_order.codes[2], 65);
    EXPECT_EQ(s.section_order.lines[0], 4);
    EXPECT_EQ(s.section_order.lines[1], 0);
    EXPECT_EQ(s.section_order.lines[2], 7);
    EXPECT_EQ(s.equation_sections, 2);
    EXPECT_EQ(s.equation_count, 3);
}

TEST_F(Scan, MinimizeRunsCountIntoTheNextEquationOnly) {
    use_fixture("minruns.tre");
    DesignSummary s;
    ASSERT_EQ(tree_scan(&s), 0);
    ASSERT_EQ(s.equation_count, 4);
    // The second count is 4 and the third is back at 3: an added line belongs to the one equation
    // after it and must not be carried further.
    int16_t expected[] = {3, 4, 3, 5};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.equation_line_counts[i], expected[i]) << i;
}

// Each case starts from a valid design with one pin and breaks a single rule, so a refusal can be
// traced to that rule. Both the scan and tree_read_status must answer 29.
TEST_F(Scan, BrokenFilesAreRefused) {
    struct Case {
        // Labels a failing case, but also steers the test: the texts "SIMULATION" and "open
        // EQUATIONS" are searched for below to pick the cases whose lines are edited. Rewording a
        // label can switch that edit off or on.
        const char* shows;
        std::function<void(Design&)> make;
    } cases[] = {
        {"eleven MACROs", [](Design& d) { d.macros.resize(11); }},
        {"26 sections", [](Design& d) {
             // Separators without items are enough here, since each one takes a slot in the
             // section order.
             for (int i = 0; i < 26; ++i) d.part.sections.push_back(Section{523, "", {}, {}});
         }},
        {"a text of 80 characters", [](Design& d) { d.pins = {N(1, std::string(80, 'L'))}; }},
        {"an EQUATIONS section that does not begin with an equation",
         [](Design& d) { d.part.sections = {eqs({N(1, "X"), eq("Y", "A")})}; }},
        {"a SIMULATION section that does not begin with a statement", [](Design& d) {
             Section s{71, "", {}, {}};
             // The design itself still begins with a statement. The fault is put in later, in the
             // written lines.
             s.items = {N(101)};
             d.part.sections = {s};
             d.end_record = true;
         }},
        {"GROUP blocks without a CHIP block", [](Design& d) {
             d.chip = false;
             d.part.groups = {Group{N(1, "G"), {N(1, "A")}}};
         }},
        {"no end record and an open EQUATIONS section", [](Design& d) {
             d.part.sections = {eqs({eq("Y", "A")})};
             // With the end record left out, the section's sentinel is the last line, and the
             // pop_back below removes that too.
             d.end_record = false;
         }},
    };
    for (const Case& c : cases) {
        // The cases share one process, so what the library kept of the previous file has to go
        // before the next one is written.
        vantor_test::reset_tree_library();
        Design d;
        d.pins = {N(1, "A")};
        c.make(d);
        std::vector<std::string> lines = tree_lines(d);
        if (std::string(c.shows).find("SIMULATION") != std::string::npos) {
            // A deeper record straight after the SIMULATION record.
            for (std::size_t i = 0; i < lines.size(); ++i)
                if (lines[i] == "0 71") lines.insert(lines.begin() + static_cast<long>(i) + 1, "1 1 X");
        }
        if (std::string(c.shows).find("open EQUATIONS") != std::string::npos) lines.pop_back();
        use_lines(lines);
        DesignSummary s;
        EXPECT_EQ(tree_scan(&s), 29) << c.shows;
        // Asked after the scan has already refused the file: the status read must not succeed on
        // the strength of that earlier attempt.
        EXPECT_EQ(tree_read_status(), 29) << c.shows;
    }
}

TEST_F(Scan, MissingSentinelFixture) {
    use_fixture("nosent.tre");
    DesignSummary s;
    EXPECT_EQ(tree_scan(&s), 29);
}

// Ten is the highest accepted number; the eleven in the case list above are refused. The last slot
// is checked so that the table is known to be filled to its end.
TEST_F(Scan, TenMacrosAreAccepted) {
    Design d;
    d.macros.resize(10);
    for (auto& m : d.macros) m.pins = {N(1, "P")};
    use(d);
    DesignSummary s;
    ASSERT_EQ(tree_scan(&s), 0);
    EXPECT_EQ(s.macro_count, 10);
    ASSERT_NE(s.macros[9], nullptr);
    EXPECT_EQ(s.macros[9]->pin_lines, 2);
    // The 500 record, then name and type, then P with its closing -3, then the closing record: 6
    // lines.
    EXPECT_EQ(s.macros[9]->macro_lines, 1 + 2 + 2 + 1);
}

// Every figure of a part's summary, as one comparable list.
std::vector<int32_t> part_figures(const PartSummary& s) {
    // The order does not matter as long as both sides of a comparison use it. A field added to
    // PartSummary has to be added here too, or the repeated scan test will not notice when it
    // differs.
    std::vector<int32_t> f = {s.group_count, s.macref_count, s.signature_count, s.collector_count,
                              s.equation_sections, s.equation_count, s.simulation_sections, s.statement_count,
                              s.state_assignment_lines, s.state_sections, s.state_item_count,
                              s.conditions_item_count, s.pin_lines, s.group_lines, s.macref_lines,
                              s.signature_lines, s.collector_lines, s.equations_lines, s.state_lines,
                              s.simulation_lines, s.section_order.count};
    for (const auto* counts : {&s.equation_line_counts, &s.statement_line_counts, &s.state_item_line_counts,
                               &s.conditions_item_line_counts}) {
        // Without the marker, counts {3} and {2} in two neighbouring lists would look the same as
        // {3, 2} and an empty list. With it they read 3, -1, 2 and 3, 2, -1. A line count is never
        // negative, so the marker cannot be mistaken for one.
        f.push_back(-1);  // keeps the lists apart
        f.insert(f.end(), counts->begin(), counts->end());
    }
    const SectionOrder& o = s.section_order;
    // Goes over all slots, not just the first count of them, so that entries left from an earlier
    // scan beyond the count make the lists differ.
    for (int i = 0; i < TREE_MAX_SECTION_ORDER; ++i)
        f.insert(f.end(), {o.codes[i], o.lines[i], o.items[i], o.conditions[i], o.starts[i], o.trailing_switch[i]});
    return f;
}

// Puts the design part's figures first, then the file-wide ones, then each MACRO's. The loop stops
// at macro_count, which is itself among the figures, so a different number of MACROs also shows.
std::vector<int32_t> summary_figures(const DesignSummary& s) {
    std::vector<int32_t> f = part_figures(s);
    f.insert(f.end(), {s.chip_start_line, s.summary_mark, s.macro_count, s.reserved, s.chip_blocks, s.pin_lists,
                       s.header_lines, s.chip_line_lines, s.file_lines});
    for (int16_t i = 0; i < s.macro_count; ++i) {
        const MacroSummary& m = *s.macros[static_cast<std::size_t>(i)];
        std::vector<int32_t> mf = part_figures(m);
        f.insert(f.end(), mf.begin(), mf.end());
        f.insert(f.end(), {m.start_line, m.macro_lines});
    }
    return f;
}

// A program scans the file it was handed again for its own summary: the same
// text fills the same summary, whether the file stayed open or not; a file
// changed in between is read anew, and refused when it is broken now.
TEST_F(Scan, ASecondScanOfTheSameTextAndOfAChangedOne) {
    Design d;
    d.macros.resize(1);
    d.macros[0].pins = {N(1, "P")};
    d.macros[0].part.sections = {eqs({eq("Q", "P")}), Section{71, "", {N(101, "SETF", {N(1, "P")})}, {}}};
    d.pins = {N(1, "A"), N(1, "B")};
    d.part.sections = {eqs({eq("Y", "A"), N(300), eq("Z", "B"), N(301)}), eqs({eq("W", "A")})};
    use(d);
    DesignSummary first;
    ASSERT_EQ(tree_scan(&first), 0);
    std::vector<int32_t> figures = summary_figures(first);
    ASSERT_EQ(first.macro_count, 1);
    // Y, Z and W. The records 300 and 301 do not count, and neither does the MACRO's own equation,
    // which belongs to the MACRO's summary.
    EXPECT_EQ(first.equation_count, 3);

    DesignSummary again;
    ASSERT_EQ(tree_scan(&again), 0);
    EXPECT_EQ(summary_figures(again), figures);
    // Into a summary that holds one already, with the file open.
    ASSERT_EQ(tree_open(), 0);
    ASSERT_EQ(tree_scan(&again), 0);
    // again was already filled by the scan before, so equal figures mean that a scan replaces the
    // old contents and does not add to them.
    EXPECT_EQ(summary_figures(again), figures);
    tree_close();

    d.part.sections = {eqs({eq("Y", "A")})};
    // Writes the changed design after successful scans of the earlier text. A summary kept from
    // those would still say 3 equations, where 1 is expected.
    use(d);
    DesignSummary changed;
    ASSERT_EQ(tree_scan(&changed), 0);
    EXPECT_EQ(changed.equation_count, 1);
    EXPECT_EQ(changed.section_order.count, 1);
    EXPECT_NE(summary_figures(changed), figures);

    // The section now begins with a plain code 1 record, not an equation. The earlier successes
    // must not carry over to this text.
    d.part.sections = {eqs({N(1, "X"), eq("Y", "A")})};
    use(d);
    EXPECT_EQ(tree_scan(&changed), 29);
}

// ---------------------------------------------------------------------------

struct Loader : vantor_test::TreeFileTest {};

// Section 0 is the header. The second load returns 0 as well, so the unchanged line position is
// what shows that nothing was read again.
TEST_F(Loader, HeaderLoadedOnce) {
    use(Design{});
    ASSERT_EQ(tree_read_status(), 0);
    ASSERT_EQ(tree_load_section(0), 0);
    EXPECT_EQ(line_count(), 6);
    EXPECT_EQ(line_code(5), 90);
    int16_t line = tree_line_number();
    EXPECT_EQ(tree_load_section(0), 0);
    EXPECT_EQ(tree_line_number(), line);
    EXPECT_EQ(tree_section_loaded(0), 1);
    EXPECT_EQ(tree_section_loaded(99), -1);
}

// Loading a section number the loader does not know answers 0 but leaves the line table empty, so
// a 0 alone does not promise any lines. tree_section_loaded gives -1 for the same number.
TEST_F(Loader, UnknownSectionCountsAsLoaded) {
    use(Design{});
    ASSERT_EQ(tree_read_status(), 0);
    EXPECT_EQ(tree_load_section(99), 0);
    EXPECT_EQ(line_count(), 0);
}

// Sections 19 and 45 are absent, so their searches run without a find and must put the position
// back. If one left it at the end of the file, the MACREF load that follows could no longer
// succeed.
TEST_F(Loader, FailedSearchLeavesThePositionForTheNextOne) {
    Design d;
    d.pins = {N(1, "A")};
    d.part.macrefs = {Macref{"SUB", "U1", {N(1, "A")}}};
    use(d);
    ASSERT_EQ(tree_read_status(), 0);
    ASSERT_EQ(tree_load_section(0), 0);
    int16_t before = tree_line_number();
    EXPECT_EQ(tree_load_section(19), 1);  // no GROUP blocks
    EXPECT_EQ(tree_line_number(), before);
    EXPECT_EQ(tree_load_section(45), 1);  // no SIGNATURE either
    EXPECT_EQ(tree_line_number(), before);
    ASSERT_EQ(tree_load_section(24), 0);
    EXPECT_EQ(line_code(0), 703);
    EXPECT_EQ(line_text(1), "SUB");
    EXPECT_EQ(line_level(line_count() - 1), -102);
}

// The pin section must start at A in both rounds. When the name was not loaded first, the loader
// has to pass over the chip's lines by itself instead of returning CHIP1 as the first line.
TEST_F(Loader, PinsBeginAfterTheDeviceRecordWithOrWithoutTheChipName) {
    for (bool chip_first : {false, true}) {
        vantor_test::reset_tree_library();
        Design d;
        d.pins = {N(1, "A"), N(1, "B")};
        use(d);
        ASSERT_EQ(tree_read_status(), 0);
        ASSERT_EQ(tree_load_section(0), 0);
        if (chip_first) {
            ASSERT_EQ(tree_load_section(17), 0);
            EXPECT_EQ(line_text(0), "CHIP1");
        }
        ASSERT_EQ(tree_load_section(18), 0);
        // A, B and the closing -3, which is part of the section.
        ASSERT_EQ(line_count(), 3);
        EXPECT_EQ(line_text(0), "A");
        EXPECT_EQ(line_level(2), -3);
    }
}

// Three equations with different left sides, so the order of a series can be read from the names.
// The STATE section holds two code 10 items, then the 82 record, then one equation for the
// conditions, so the two series have a border between them.
Design three_equations() {
    Design d;
    d.pins = {N(1, "A")};
    d.part.sections = {eqs({eq("X", "A"), eq("Y", "A"), eq("Z", "A")}),
                       Section{81, "", {N(10, {N(2, "S0"), N(2, "S1")}), N(10, {N(2, "S1"), N(2, "S0")}), N(82),
                                        N(24, {N(3, "C1"), N(1, "A")})},
                               N(5, "n", {N(2, "S0"), N(2, "S1")})}};
    return d;
}

// In one-item mode loading section 26 brings just the section's own record. Each load of 261 then
// replaces the line table with the next equation: 24, its left side and its right side, so the
// name is at index 1.
TEST_F(Loader, OneItemEquationSeries) {
    use(three_equations());
    tree_set_one_item_mode(1);
    ASSERT_EQ(tree_read_status(), 0);
    ASSERT_EQ(tree_load_section(26), 0);
    EXPECT_EQ(line_count(), 1);
    const char* names[] = {"X", "Y", "Z"};
    for (const char* name : names) {
        ASSERT_EQ(tree_load_section(261), 0) << name;
        ASSERT_EQ(line_count(), 3);
        EXPECT_EQ(line_text(1), name);
    }
    // 1 marks the end of the series, not a failure, so a caller can loop until it appears.
    EXPECT_EQ(tree_load_section(261), 1);
    EXPECT_EQ(tree_line_number(), 1);  // rewound
}

// Series 281 gives the two state items and has to stop at the 82 record. If it ran on, it would
// use up the conditions equation, and 331 would have nothing left to give.
TEST_F(Loader, OneItemStateAndConditionsSeriesAreApart) {
    use(three_equations());
    tree_set_one_item_mode(1);
    ASSERT_EQ(tree_read_status(), 0);
    ASSERT_EQ(tree_load_section(28), 0);
    // The name line has two children, which count as well: 81, the name, S0 and S1.
    EXPECT_EQ(line_count(), 4);  // the STATE record and its name line
    ASSERT_EQ(tree_load_section(281), 0);
    EXPECT_EQ(line_text(1), "S0");
    ASSERT_EQ(tree_load_section(281), 0);
    EXPECT_EQ(line_text(1), "S1");
    EXPECT_EQ(tree_load_section(281), 1);
    ASSERT_EQ(tree_load_section(331), 0);
    EXPECT_EQ(line_code(0), 24);
    EXPECT_EQ(line_text(1), "C1");
    EXPECT_EQ(tree_load_section(331), 1);
}

TEST_F(Loader, OneItemStatementSeries) {
    Design d;
    d.pins = {N(1, "A")};
    d.part.sections = {Section{71, "", {N(101, "S1", {N(1, "A")}), N(102, "S2")}, {}}};
    use(d);
    tree_set_one_item_mode(1);
    ASSERT_EQ(tree_read_status(), 0);
    ASSERT_EQ(tree_load_section(42), 0);
    EXPECT_EQ(line_count(), 1);
    // The statement's text is on its own record, so it is at index 0 here, where an equation's
    // name is at index 1. S1 has one child and takes two lines; S2 has none.
    ASSERT_EQ(tree_load_section(421), 0);
    EXPECT_EQ(line_count(), 2);
    EXPECT_EQ(line_text(0), "S1");
    ASSERT_EQ(tree_load_section(421), 0);
    EXPECT_EQ(line_text(0), "S2");
    EXPECT_EQ(tree_load_section(421), 1);
    EXPECT_EQ(tree_line_number(), 1);
    // The end was answered once; a new group's series starts afresh.
    EXPECT_EQ(tree_load_section(421), 1);
}

// Without one-item mode the section load takes all the items at once, here three equations of
// three lines, and a following item load answers 1 as if the series had ended.
TEST_F(Loader, ItemLoadsOutsideOneItemModeFindNothing) {
    use(three_equations());
    ASSERT_EQ(tree_read_status(), 0);
    ASSERT_EQ(tree_load_section(26), 0);
    EXPECT_EQ(line_count(), 1 + 9 + 1);  // the whole section with its sentinel
    EXPECT_EQ(tree_load_section(261), 1);
}

}  // namespace

namespace {

TEST_F(Loader, WholeFileAsOneSection) {
    Design d;
    d.pins = {N(1, "A")};
    d.part.sections = {Section{65, "", {N(24, {N(1, "Y"), N(1, "A")})}, {}}};
    use(d);
    ASSERT_EQ(tree_read_status(), 0);
    ASSERT_EQ(tree_load_section(1000), 0);
    // From the first header record up to the end record, the end record excluded.
    std::vector<std::string> lines = tree_lines(d);
    EXPECT_EQ(line_count(), lines.size() - 3);
    EXPECT_EQ(line_code(0), 85);
    EXPECT_EQ(line_level(line_count() - 1), -5);
    // The design has no SIGNATURE, yet 45 counts as loaded: loading the whole file marks the
    // sections it covers whether they occur or not.
    EXPECT_EQ(tree_section_loaded(45), 1);
}

}  // namespace

namespace {

// One MACRO with a GROUP, SIGNATURE, COLLECTOR and one EQUATIONS section,
// then a CHIP block with one EQUATIONS section.
Design block_design() {
    Macro m;
    // The nested record takes lines of its own: MA, 18, MB and the closing -3 make the four pin
    // lines counted below.
    m.pins = {N(1, "MA"), N(18, {N(1, "MB")})};
    m.part.groups = {Group{N(1, "MG"), {N(1, "MA")}}};
    m.part.signature = "MS";
    m.part.collector = "MC";
    m.part.sections = {Section{65, "", {N(24, {N(1, "MY"), N(1, "MA")})}, {}}};
    Design d;
    d.macros = {m};
    d.pins = {N(1, "A")};
    d.part.sections = {Section{65, "", {N(24, {N(1, "Y"), N(1, "A")})}, {}}};
    return d;
}

TEST_F(Loader, WholeMacroBlockSizedFromItsSummary) {
    use(block_design());
    ASSERT_EQ(tree_read_status(), 0);
    ASSERT_EQ(tree_load_section(0), 0);
    ASSERT_EQ(tree_load_section(55), 0);
    // 500, name, type, 4 pin lines, 4 GROUP lines, 3 SIGNATURE lines,
    // 2 COLLECTOR lines, 4 EQUATIONS lines and the sentinel, the closing record:
    // the sum of the MACRO line lines + 2 + pin, GROUP, EQUATIONS + 1,
    // SIGNATURE and COLLECTOR lines.
    ASSERT_EQ(line_count(), 22);
    EXPECT_EQ(line_code(0), 500);
    EXPECT_EQ(line_text(1), "M1");
    EXPECT_EQ(line_code(line_count() - 2), -5);
    EXPECT_EQ(line_text(line_count() - 1), "ENDMACRO");
    // The block load marks all of these, including 24, 28 and 42, for which this MACRO has no
    // lines.
    for (int16_t section : {19, 24, 26, 28, 42, 45, 47, 55}) EXPECT_EQ(tree_section_loaded(section), 1) << section;
    // Loaded once: a second request reads nothing.
    int16_t line = tree_line_number();
    EXPECT_EQ(tree_load_section(55), 0);
    EXPECT_EQ(tree_line_number(), line);
}

TEST_F(Loader, WholeDesignPartFromTheChipRecord) {
    use(block_design());
    ASSERT_EQ(tree_read_status(), 0);
    ASSERT_EQ(tree_load_section(0), 0);
    ASSERT_EQ(tree_load_section(56), 0);
    // CHIP line lines + 2 + pin lines + EQUATIONS lines + 1: the CHIP block,
    // the section with its sentinel, and the end record after it.
    ASSERT_EQ(line_count(), 2 + 2 + 2 + 4 + 1);
    EXPECT_EQ(line_code(0), 60);
    EXPECT_EQ(line_text(1), "CHIP1");
    // Index 3, because the 60 record, the name and one further record come first. The closing -3
    // is at 4, the section at 5 to 8 and its sentinel at 9, which leaves index 10 for the end
    // record.
    EXPECT_EQ(line_text(3), "A");
    EXPECT_EQ(line_code(5), 65);
    EXPECT_EQ(line_level(line_count() - 1), -9);
    for (int16_t section : {15, 17, 18, 24, 26, 28, 42, 45, 47, 56}) EXPECT_EQ(tree_section_loaded(section), 1) << section;
    EXPECT_EQ(tree_section_loaded(19), 0);  // no GROUP line in the table
}

// Section 56 can be loaded straight after the header, as above, but answers 1 once section 26 was
// loaded in between. The position stays where it was, as after other failed searches.
TEST_F(Loader, DesignPartIsNotFoundOnceAGroupSectionWasLoaded) {
    use(block_design());
    ASSERT_EQ(tree_read_status(), 0);
    ASSERT_EQ(tree_load_section(0), 0);
    ASSERT_EQ(tree_load_section(26), 0);
    int16_t line = tree_line_number();
    EXPECT_EQ(tree_load_section(56), 1);
    EXPECT_EQ(tree_line_number(), line);
}

}  // namespace

namespace {

// The status read has already accepted the file, so the loader works from the earlier scan's
// figures and meets the end of the file too soon.
TEST_F(Loader, ASectionCutShortAfterTheScanIsAFailedRead) {
    Design d;
    d.pins = {N(1, "A")};
    d.part.sections = {Section{65, "", {N(24, {N(1, "Y"), N(1, "A")}), N(24, {N(1, "Z"), N(1, "A")})}, {}}};
    use(d);
    ASSERT_EQ(tree_read_status(), 0);  // scanned whole; the file is closed again
    std::vector<std::string> lines = tree_lines(d);
    // Four lines take away Z, its right side, the sentinel and the end record. The second
    // equation's own 24 line stays, so the file stops inside an item.
    lines.resize(lines.size() - 4);  // the last equation's lines, the sentinel, the end record
    use_lines(lines);
    // 3 sets a failed read apart from the 1 for a section that was not found. The lines read
    // before the failure are dropped, so the table must be empty and not half filled.
    EXPECT_EQ(tree_load_section(26), 3);
    EXPECT_EQ(line_count(), 0);
}

}  // namespace
