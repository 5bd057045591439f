// The design text writers on records made directly, compared with golden
// files (CR LF line ends included).
#include <gtest/gtest.h>

#include <string>

#include "lib/design_text.h"
#include "lib/messages.h"
#include "tests/support/temp_root.h"
#include "tests/tosource/golden.h"
#include "tests/tosource/record_builders.h"
#include "tosource/equations_writer.h"
#include "tosource/header_writer.h"
#include "tosource/sim_state_writer.h"

namespace {

// The writers look device names up in the product's parse.msg.
class Writers : public ::testing::Test {
protected:
    void SetUp() override {
        root_.copy_data(std::string(VANTOR_TEST_SOURCE_DIR) + "/dat/parse.msg", "parse.msg");
    }
    vantor_test::TempProductRoot root_;
};

TreeNode pin(const std::string& name, std::initializer_list<TreeNode> storage = {}) { return N(name, storage); }

TEST_F(Writers, HeaderLines) {
    counted_vector<HeaderEntry> header(6);
    const struct {
        int16_t code;
        const char* text;
    } entries[] = {{85, "Traffic light controller"}, {86, "TL-1"}, {87, "A"},
                   {88, ""}, {89, "Vantor Logic"}, {90, "7-10-92"}};
    for (std::size_t i = 0; i < 6; ++i) {
        header[i].code = entries[i].code;
        header[i].text = entries[i].text;
    }
    expect_golden("header.vnx", written_text([&] { write_header_entries(header); }));
}

TEST_F(Writers, MacroHeadingAndPins) {
    MacroRecord macro;
    macro.name = "COUNT4";
    macro.type = 118;  // PAL16L8
    macro.number = 3;
    for (const char* name : {"CLK", "EN", "RST", "Q0", "Q1"}) macro.pins.push_back(pin(name));
    macro.pins[3].children.push_back(E(10));
    macro.pin_count = 5;
    MacroRecord empty;
    empty.name = "NOTHING";
    empty.type = 505;  // LOGIC
    expect_golden("macro.vnx", written_text([&] {
                      write_macro_heading(macro);
                      write_macro_heading(empty);
                  }));
}

TEST_F(Writers, ChipLineAndTheThreePinLists) {
    ChipRecord chip;
    chip.chip_name = "LIGHTS";
    chip.device = counted_new<ChipLine>();
    chip.device->device_number = 127;  // PAL16V8
    chip.device->chip_number = 20;
    // 24 places for a 20-pin device: 20 pins, then nodes 1 to 4.
    for (int i = 1; i <= 24; ++i) chip.pins.push_back(pin("P" + std::to_string(i)));
    chip.pins[0] = pin("CLK");
    chip.pins[1] = E(73);                                      // NC: not written
    chip.pins[2] = E(18, {pin("RED", {E(10)})});               // inverted, registered
    chip.pins[3] = pin("NC");                                  // named NC: not written
    chip.pins[4] = pin("nc");                                  // lower case: written
    chip.pins[5] = pin("GREEN", {E(24)});
    chip.pins[6] = pin("YELLOW", {E(700)});
    chip.pins[7] = pin("A", {E(706, {N("B")})});               // a pin pair: IPAIR
    chip.pins[9] = E(75);
    chip.pins[19] = E(74);
    chip.pins[21] = pin("BURIED", {E(706, {N("P1")}), E(10)});  // a node pair: OPAIR
    chip.pins2.push_back(pin("EXTRA", {E(24)}));
    chip.pins2.push_back(E(74));
    chip.pins3.push_back(pin("STATE0", {E(10)}));
    chip.pins3.push_back(E(74));
    chip.pins3.push_back(E(18, {pin("STATE1")}));
    chip.pin_count = 24;
    chip.pins2_count = 2;
    chip.pins3_count = 3;
    expect_golden("chip_pins.vnx", written_text([&] {
                      write_chip_line(chip);
                      write_pin_lists_of(chip);
                  }));
}

TEST_F(Writers, PinLineOutsideEveryRangeHasNoKeyword) {
    struct Case {
        const char* what;
        TreeNode node;
        int16_t n, p, q;
        const char* text;
    } cases[] = {
        {"beyond p + q", pin("LATE", {E(10)}), 9, 4, 2, "LATE REG \r\n"},
        {"pin number", pin("A"), 4, 4, 2, "PIN 4 A \r\n"},
        {"node number", pin("A"), 5, 4, 2, "NODE 1 A \r\n"},
        {"pair outside both ranges has no word", pin("A", {E(706, {N("B")})}), 9, 4, 2, "A B \r\n"},
        {"GND beyond the pins is a node", E(75), 6, 4, 0, "NODE 2 GND \r\n"},
        {"VCC in the third list", E(74), 0, 0, 3, "NODE ? VCC \r\n"},
        {"a name without a text", T(1, ""), 1, 4, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(written_text([&] { src_write_pin_line(c.node, c.n, c.p, c.q); }), c.text) << c.what;
}

TEST_F(Writers, PinLinesThatCannotBeWrittenAreRefused) {
    const TreeNode refused[] = {
        E(26, {N("A")}),           // no pin form
        pin("A", {E(17)}),         // no storage word
        E(18, {E(74)}),            // "/" over something that is not a name
        pin("A", {E(706)}),        // a pair without its partner
    };
    for (const TreeNode& node : refused)
        EXPECT_THROW(written_text([&] { src_write_pin_line(node, 1, 4, 0); }), SrcFaultError) << node.code;
}

TEST_F(Writers, GroupMacrefSignatureCollector) {
    counted_vector<GroupRecord> groups(2);
    groups[0].code = 512;
    groups[0].name = N("LIGHTS");
    for (const char* m : {"RED", "GREEN", "YELLOW"}) groups[0].members.push_back(N(m));
    groups[1].code = 512;
    groups[1].name = N("BUS", {E(302, {NUM("7"), NUM("0")})});
    groups[1].members.push_back(E(31, {N("D"), E(302, {NUM("7"), NUM("0")})}));
    MacrefRecord macref;
    macref.first_text = "COUNT4";
    macref.second_text = "U1";
    for (const char* m : {"CLK", "EN", "RST"}) macref.nodes.push_back(N(m));
    MacrefRecord second;
    second.first_text = "NOTHING";
    ItemRecord signature{T(801, "LIGHTS V1.0")};
    ItemRecord collector{T(802, "OPEN")};
    expect_golden("declarations.vnx", written_text([&] {
                      write_group_records(groups, 2);
                      write_macref_record(macref);
                      write_macref_record(second);
                      write_signature_item(&signature);
                      write_collector_item(&collector);
                      write_signature_item(nullptr);
                  }));
}

EquationGroup equation_group(const std::string& text, counted_array<EquationItem> items) {
    EquationGroup group;
    group.code = 65;
    group.text = text;
    group.item_count = static_cast<int16_t>(items.size());
    group.items = std::move(items);
    return group;
}

void write_group(const EquationGroup& group) {
    write_equations_heading(group);
    for (const EquationItem& item : group.items) write_statement(item);
}

TEST_F(Writers, EquationsSection) {
    const std::string lng = "LONG_SIGNAL_NAME_";
    EquationGroup first = equation_group(
        "counter logic",
        items_of(
            plain_item(24, N("Y1"), E(16, {E(17, {N("A"), N("B")}), E(17, {N("C"), E(18, {N("D")})})})),
            plain_item(10, E(611, {N("Q0")}), E(14, {N("Q0"), N("EN")})),
            plain_item(24, N("OE"), E(17, {E(16, {N("A"), N("B")}), N("C")}), 301),
            plain_item(24, N("LOAD"), E(24, {E(31, {N("DATA"), E(302, {NUM("3"), NUM("0")})}), E(604, {N("F")})}), 301),
            plain_item(24, N("Z"),
                       E(16, {E(17, {E(17, {N(lng + "1"), N(lng + "2")}), E(17, {N(lng + "3"), N(lng + "4")})}),
                              E(17, {N(lng + "5"), E(18, {E(16, {N("A"), N("B")})})})})),
            if_item(E(16, {N("A"), N("B")}),
                    items_of(plain_item(10, N("Y"), N("C")),
                             if_item(N("D"), items_of(plain_item(24, N("Z"), E(16, {N("E"), N("F")}))))),
                    items_of(plain_item(10, N("Y"), E(18, {N("C")})))),
            case_item(E(16, {N("S0"), N("S1")}), branch_of(NUM("0"), items_of(plain_item(24, N("Y"), N("A")))),
                      branch_of(NUM("1"), items_of(plain_item(24, N("Y"), E(16, {N("B"), N("C")})),
                                                   if_item(N("E"), items_of(plain_item(24, N("W"), N("F"))))))),
            call_item("ADDER", "U1", {N("A"), N("B"), N("CIN")}),
            call_item("CLEAR", "", {N("Q")}),
            plain_item(24, N("LAST"), N("A"), 301)));
    // The minimize state carries over: the next section begins off and
    // writes no switch before its first equation.
    EquationGroup second = equation_group(
        "", items_of(plain_item(24, N("W"), N("A"), 301), plain_item(24, N("V"), E(18, {N("A")}), 300)));
    expect_golden("equations.vnx", written_text([&] {
                      write_group(first);
                      write_group(second);
                  }));
}

TEST_F(Writers, AnEmptyEquationItemIsRefused) {
    msg_reset_for_test();
    EquationItem empty;
    empty.mode = 300;
    EXPECT_THROW(written_text([&] { write_statement(empty); }), MsgFatalJump);
    EXPECT_EQ(msg_worst_status(), 3);
    msg_reset_for_test();
}

SimGroup sim_group(const std::string& text) {
    SimGroup group;
    group.code = 71;
    group.text = text;
    return group;
}

TEST_F(Writers, SimulationSection) {
    SimGroup group = sim_group("test vectors");
    auto write_all = [&] {
        src_state().keyword_variant = 1;
        write_simulation_heading(group);
        int16_t column = 0;
        const Statement list[] = {
            statement(48, "", signal("A"), inverted("B")),
            statement(42, "", signal("CLK")),
            statement(47, "", signal("Y1"), signal("Y2")),
            with_condition(statement(40, "", block(statement(48, "", signal("A"))), statement(72, ""),
                                     block(statement(48, "", inverted("A")))),
                           E(24, {N("Y1"), NUM("1")})),
            with_for_head(statement(41, "", block(statement(42, "", signal("CLK")), statement(47, "", signal("Q")))),
                          E(30, {E(10, {N("I"), NUM("0")}), NUM("7")})),
            with_condition(statement(43, "", block(statement(42, "", signal("CLK")))), N("BUSY")),
            statement(45, "", signal("A"), signal("B")),
            statement(46, ""),
            statement(97, "", signal("Q0"), signal("Q1")),
        };
        for (const Statement& s : list) write_sim_statement(s, 5, column);
    };
    expect_golden("simulation.vnx", written_text(write_all));
}

TEST_F(Writers, SimulationHeadingWithoutText) {
    EXPECT_EQ(written_text([] { write_simulation_heading(sim_group("")); }), "\r\n\r\nSIMULATION\r\n\r\n");
}

StateGroup traffic_state() {
    StateGroup group;
    group.code = 81;
    group.text = "traffic light";
    for (const char* name : {"RED", "GREEN", "YELLOW"}) group.state_names.push_back(name);
    const TreeNode red = S("RED");
    group.transitions.push_back(state_record(
        10, S("RED"), {entry_of(27, C("GO"), S("GREEN")), entry_of(27, E(18, {C("GO")}), S("RED"))}, &red));
    group.transitions.push_back(state_record(10, S("GREEN"), {entry_of(27, N("TIMER"), S("YELLOW"))}));
    const TreeNode lamp_off = N("LAMP_OFF");
    group.outputs.push_back(state_record(
        24, S("RED"), {entry_of(27, C("GO"), N("LAMP_R")), entry_of(27, C("STOP"), N("LAMP_R"))}, &lamp_off));
    const TreeNode lamp_y = N("LAMP_Y");
    group.outputs.push_back(state_record(24, S("YELLOW"), {}, &lamp_y));
    group.kind34_nodes.push_back(E(50, {N("CLK")}));
    group.kind34_nodes.push_back(E(39, {N("NCLK")}));
    group.kind34_nodes.push_back(E(59, {N("Q0"), N("Q1")}));
    group.kind34_nodes.push_back(E(56, {S("RED")}));
    group.kind34_nodes.push_back(E(91));
    group.kind34_nodes.push_back(E(93, {N("RESET")}));
    group.kind285_nodes.push_back(E(24, {S("GREEN"), N("LAMP_G")}));
    group.conditions = counted_new<ConditionsRecord>();
    group.conditions->code = 82;
    group.conditions->entries.push_back(entry_of(24, C("GO"), E(17, {N("CAR"), N("TIMER")})));
    group.conditions->entries.push_back(entry_of(24, C("STOP"), E(16, {N("PED"), E(18, {N("CAR")})})));
    group.conditions->entries.push_back(entry_of(24, C("WAIT"), N("HOLD")));
    group.conditions->count = 3;
    const StateOrderEntry order[] = {{91, 0}, {29, 0}, {29, 1}, {31, 0}, {34, 0}, {34, 1}, {34, 2}, {34, 3},
                                     {34, 4}, {34, 5}, {285, 0}, {33, 0}, {0, 0}, {0, 1},
                                     {0, 2}, {31, 1}};
    for (const StateOrderEntry& e : order) group.order.push_back(e);
    group.order_count = static_cast<int16_t>(group.order.size());
    return group;
}

TEST_F(Writers, StateSection) {
    const StateGroup group = traffic_state();
    expect_golden("state.vnx", written_text([&] { write_state_group(group, SRC_STATE_HEADING); }));
}

TEST_F(Writers, StateChunksWriteEachHeadingOnce) {
    // As under "-1eqn": one STATE item, then one CONDITIONS entry, a chunk
    // at a time; only the first chunk of each kind writes its heading.
    StateGroup group;
    group.code = 81;
    group.order.push_back({29, 0});
    group.transitions.push_back(state_record(10, S("A"), {entry_of(27, N("X"), S("B"))}));
    group.conditions = counted_new<ConditionsRecord>();
    group.conditions->code = 82;
    group.conditions->count = 1;
    group.conditions->entries.push_back(entry_of(24, C("X"), N("IN")));
    StateGroup conditions_chunk;
    conditions_chunk.code = 81;
    conditions_chunk.conditions = counted_new<ConditionsRecord>();
    conditions_chunk.conditions->code = 82;
    conditions_chunk.conditions->count = 1;
    conditions_chunk.conditions->entries.push_back(entry_of(24, C("Y"), N("IN2")));
    conditions_chunk.order.push_back({33, 0});
    conditions_chunk.order.push_back({0, 0});
    expect_golden("state_chunks.vnx", written_text([&] {
                      write_state_group(group, SRC_STATE_HEADING);
                      write_state_group(group, SRC_STATE_CONTINUATION);
                      write_state_group(conditions_chunk, SRC_CONDITIONS_HEADING);
                      write_state_group(conditions_chunk, SRC_STATE_CONTINUATION);
                  }));
}

}  // namespace
