#include "tosource/section_writers.h"

#include "lib/design_text.h"
#include "lib/tree_reader.h"
#include "tosource/equations_writer.h"
#include "tosource/header_writer.h"
#include "tosource/sim_state_writer.h"
#include "tosource/tosource_messages.h"

namespace {

ChipRecord& chip_record() {
    DesignRoot* root = tree_design_root();
    if (!root || !root->chip) src_fatal_code(TS_INTERNAL_CODE);
    return *root->chip;
}

}  // namespace

void write_header() {
    DesignRoot* root = tree_design_root();
    if (!root) src_fatal_code(TS_INTERNAL_CODE);
    write_header_entries(root->header);
}

void write_macro() {
    if (const MacroRecord* macro = tree_current_macro()) write_macro_heading(*macro);
}

void write_chip() { write_chip_line(chip_record()); }

void write_pin_lists() { write_pin_lists_of(chip_record()); }

void write_groups() {
    if (const MacroRecord* macro = tree_current_macro()) {
        write_group_records(macro->groups, macro->group_count);
        return;
    }
    DesignRoot* root = tree_design_root();
    if (root && root->chip) write_group_records(root->chip->groups, root->chip->group_count);
}

void write_macref() {
    while (const MacrefRecord* record = tree_next_macref_record()) write_macref_record(*record);
}

void write_signature() { write_signature_item(tree_signature_item()); }

void write_collector() { write_collector_item(tree_collector_item()); }

void src_write_equations() {
    EquationGroup* group = tree_current_equation_group();
    if (!group) src_fatal_code(TS_INTERNAL_CODE);
    write_equations_heading(*group);
    const bool one_item = tree_one_item_mode() != 0;
    for (int16_t i = 0; i < group->item_count; ++i) {
        if (one_item) {
            const int16_t status = tree_load_next_equation();
            if (status == 1) break;  // the part's series has ended
            src_fatal_code(status);
        }
        if (static_cast<std::size_t>(i) >= group->items.size()) break;
        EquationItem& item = group->items[static_cast<std::size_t>(i)];
        write_statement(item);
        tree_free_equation_item(&item);
    }
}

void src_write_simulation() {
    SimGroup* group = tree_current_sim_group();
    if (!group) src_fatal_code(TS_INTERNAL_CODE);
    write_simulation_heading(*group);
    const int16_t indent = 5;
    int16_t column = 0;
    const bool one_item = tree_one_item_mode() != 0;
    for (int16_t i = 0; i < group->count; ++i) {
        if (one_item) {
            // Each load fills the group's one statement slot.
            const int16_t status = tree_load_next_statement();
            if (status == 1) break;
            src_fatal_code(status);
            if (group->statements.empty()) break;
            write_sim_statement(group->statements[0], indent, column);
            tree_free_statement(&group->statements[0]);
        } else {
            if (static_cast<std::size_t>(i) >= group->statements.size()) break;
            write_sim_statement(group->statements[static_cast<std::size_t>(i)], indent, column);
        }
    }
}

void src_write_state_section(int16_t mode) {
    StateGroup* group = tree_current_state_group();
    if (!group) src_fatal_code(TS_INTERNAL_CODE);
    write_state_group(*group, mode);
}
