// The tree reader: the one tree file of a run (default "VANTOR2.TRE"), its
// first scan into a DesignSummary, the section loader with its cursors, the
// design root with its records, the section readers, the releases, and the
// access functions that hand design items to the programs as TreeNodes.
//
// Calling order of the batch programs:
//   tree_set_file_name (optional), tree_read_status, tree_check_status(own
//   name), the design-name and flag getters, tree_scan(&own_summary),
//   tree_read_header + header getters, tree_read_chip + tree_get_chip,
//   tree_read_pins + tree_get_pins/2/3, then the section readers with their
//   "next" getters, and the release functions.
//
// Every function returning int16_t returns a status: 0 success, 1 absent
// (or already handed out), 2 the file cannot be opened, 3 out of memory or a
// failed text read or a name of 80 characters or more, 28 a base name over
// 8 or a design name over 12 characters, 29 the file is marked "ERROR" or
// its structure is broken, 31 no further MACRO, 5..10 and 14..36 a missing
// item of an access function, 10001..10004 refusals of the step gate.
// The state is process-wide: one tree file, one line table per run.
//
// Section groups: each tree_read_equations / tree_read_statements /
// tree_read_state reads the next section of its kind in the current part
// (a MACRO, or the design part once the pin lists are read), sized for that
// section's own items; 1 when the part has no further one. Once every group
// of a kind was handed back (tree_release_*), or after a rewind through
// tree_open, the next read starts again at the part's first section of that
// kind (FUSEGEN's second pass over the equations relies on this).
// One-item mode ("-1eqn", tree_set_one_item_mode): the group is read empty
// and each tree_load_next_* fills its next item; the getters do the load
// themselves. The item series of one section answers 1 once at its end.
#pragma once

#include <cstdint>
#include <string>

#include "lib/tree_node.h"
#include "lib/tree_records.h"

// Status codes.
enum TreeStatus : int16_t {
    TREE_OK = 0,
    TREE_ABSENT = 1,
    TREE_CANNOT_OPEN = 2,
    TREE_NO_MEMORY = 3,
    TREE_BAD_NAME = 28,
    TREE_BROKEN = 29,
    TREE_NO_MACRO = 31,
    TREE_NO_TITLE = 5,
    TREE_NO_PATTERN = 6,
    TREE_NO_REVISION = 7,
    TREE_NO_AUTHOR = 8,
    TREE_NO_COMPANY = 9,
    TREE_NO_DATE = 10,
    TREE_NO_CHIP = 14,
    TREE_NO_PINS = 15,
    TREE_NO_GROUP = 16,
    TREE_NO_EQUATION = 17,
    TREE_NO_STATE_NAMES = 18,
    TREE_NO_KIND285 = 185,
    TREE_NO_TRANSITION = 19,
    TREE_NO_STATE_OUTPUT = 20,
    TREE_NO_CONDITION = 21,
    TREE_NO_STATEMENT = 22,
    TREE_NO_MACREF = 30,
    TREE_NO_SIGNATURE = 32,
    TREE_NO_COLLECTOR = 36,
    TREE_GATE_BPP = 10001,
    TREE_GATE_EXPAND = 10002,
    TREE_GATE_MINIMIZE = 10003,
    TREE_GATE_UNKNOWN = 10004,
};

// Section numbers of the loader.
enum TreeSection : int16_t {
    SEC_HEADER = 0,
    SEC_MACRO_HEAD = 10,
    SEC_CHIP_PART = 15,
    SEC_CHIP = 17,
    SEC_PINS = 18,
    SEC_GROUPS = 19,
    SEC_MACREFS = 24,
    SEC_EQUATIONS = 26,
    SEC_STATE = 28,
    SEC_SIMULATION = 42,
    SEC_SIGNATURE = 45,
    SEC_NEXT_SECTION = 46,
    SEC_COLLECTOR = 47,
    SEC_MACRO_BLOCK = 55,
    SEC_DESIGN_PART = 56,
    SEC_NEXT_EQUATION = 261,
    SEC_NEXT_STATE_ITEM = 281,
    SEC_NEXT_CONDITIONS_ITEM = 331,
    SEC_NEXT_STATEMENT = 421,
    SEC_WHOLE_FILE = 1000,
};

// ---------------------------------------------------------------------------
// File and status lines.

int16_t tree_set_file_name(const char* name);
// The name in use ("VANTOR2.TRE" until a name was set).
const std::string& tree_file_name();
int16_t tree_open();
int16_t tree_close();
int16_t tree_line_number();
void tree_set_line_number(int16_t line);
void tree_reset_line_number();
int16_t tree_read_int();
// Reads the rest of the current line as a record text; false at the end of
// the file with nothing read.
bool tree_read_text(std::string& text);
void tree_int_to_text(std::string& buffer, int16_t value);
int16_t tree_read_record(int16_t* level, int16_t* code, std::string* text);
int16_t tree_read_status();
int16_t tree_parse_status_line();
int16_t tree_read_status_numbers();
void tree_release_status();
void tree_status_unread();
int16_t tree_mark_step_done(const char* step);
int16_t tree_mark_step_pending(const char* step);

// ---------------------------------------------------------------------------
// First scan.

int16_t tree_scan(DesignSummary* summary);
int16_t tree_summary_value(int16_t key);
// The summary that the library's own root build filled.
const DesignSummary& tree_library_summary();

// ---------------------------------------------------------------------------
// Section loader and cursors.

// Set by the programs for "-1eqn".
void tree_set_one_item_mode(int16_t on);
int16_t tree_one_item_mode();

int16_t tree_load_section(int16_t section);
int16_t tree_section_loaded(int16_t section);
void tree_reset_loader();
void tree_reset_part();
void tree_reset_part_cursors();

int16_t tree_macro_cursor();
void tree_step_macro_cursor();
MacroRecord* tree_next_macro();
MacroRecord* tree_current_macro();

int16_t tree_equation_count();
int16_t tree_state_item_count();
int16_t tree_conditions_item_count();
int16_t tree_statement_count();
int16_t tree_macref_count();

SectionGroups* tree_current_section_groups();
MacrefRecord* tree_next_macref_record();
EquationGroup* tree_next_equation_group();
StateGroup* tree_next_state_group();
SimGroup* tree_next_sim_group();
EquationGroup* tree_current_equation_group();
StateGroup* tree_current_state_group();
SimGroup* tree_current_sim_group();
GroupRecord* tree_next_group();

ItemRecord* tree_signature_item();
ItemRecord* tree_collector_item();
ItemRecord* tree_chip_signature_item();
ItemRecord* tree_chip_collector_item();
ItemRecord* tree_macro_signature_item();
ItemRecord* tree_macro_collector_item();

// ---------------------------------------------------------------------------
// Design root and its readers.

int16_t tree_reset();
// tree_reset, and also back to the default file name and one-item mode off,
// as at the start of a program run (tests only).
void tree_reset_for_test();
int16_t tree_ensure_root(int16_t section);
int16_t tree_load_root();
void tree_release_root();
int16_t tree_root_empty();
// The root (null while none is built); for readers such as TOSOURCE that
// walk the records directly.
DesignRoot* tree_design_root();

int16_t tree_read_header();
void tree_release_header();
int16_t tree_header_read();
int16_t tree_read_chip();
int16_t tree_read_pins();
int16_t tree_read_chip_part();
int16_t tree_read_design_part();
int16_t tree_chip_part_read(int16_t code);
int16_t tree_read_groups();
int16_t tree_read_signature();
int16_t tree_read_collector();
int16_t tree_read_macrefs();
int16_t tree_macrefs_read();
int16_t tree_read_macro();
int16_t tree_read_macro_block();
int16_t tree_macro_head_read();
int16_t tree_read_all();
int16_t tree_read_all_chips();

// ---------------------------------------------------------------------------
// EQUATIONS.

int16_t tree_read_equations();
int16_t tree_load_next_equation();
int16_t tree_parse_equation_item(EquationItem* item);
void tree_release_equations();
int16_t tree_read_equations_nth(int16_t n);
int16_t tree_read_part_sections();
int16_t tree_section_groups_empty(const SectionGroups* groups);
EquationItem* tree_next_equation_item();
EquationItem* tree_next_equation_any();
EquationItem* tree_next_equation_slot();
EquationItem* tree_next_item();
void tree_reset_item_position();
EquationItem* tree_current_equation_item();
EquationItem* tree_current_equation_any();
void tree_step_equation_group_cursor();
void tree_clear_equations_loaded();
// The minimize mode in force (300 or 301).
int16_t tree_minimize_mode();

// ---------------------------------------------------------------------------
// SIMULATION.

int16_t tree_read_statements();
int16_t tree_load_next_statement();
int16_t tree_parse_statement(Statement* statement);
void tree_release_statements();
int16_t tree_read_statements_nth(int16_t n);
Statement* tree_next_statement();
Statement* tree_next_statement_slot();

// ---------------------------------------------------------------------------
// STATE (in the SEQFUSE profile these do nothing and return 0 / null).

int16_t tree_read_state();
int16_t tree_load_next_state_items();
int16_t tree_load_next_conditions();
void tree_release_state();
int16_t tree_read_state_nth(int16_t n);
TreeNode* tree_next_state_names_node();
TreeNode* tree_next_kind285_node();
StateRecord* tree_next_transition();
StateRecord* tree_next_state_output();
ConditionEntry* tree_next_condition_entry();

// ---------------------------------------------------------------------------
// Releases. Each public release ends with tree_release_root.

void tree_release_everything();
void tree_free_line_table();
void tree_free_design();
void tree_free_equation_item(EquationItem* item);
void tree_free_statement(Statement* statement);
void tree_release_chip();
void tree_release_chip_line();
void tree_release_pins();
void tree_release_groups();
void tree_release_signature();
void tree_release_collector();
void tree_release_macrefs();
void tree_release_macro();
void tree_release_macro_header();
void tree_release_macros();
void tree_release_all();

// ---------------------------------------------------------------------------
// Access functions: each fills a node that the caller owns.

int16_t tree_get_design_name(TreeNode* node);
const char* tree_design_name_text();
int16_t tree_get_status_flag1(TreeNode* node);
int16_t tree_get_status_flag2(TreeNode* node);
int16_t tree_get_status_flag3(TreeNode* node);
int16_t tree_get_status_flag4(TreeNode* node);
int16_t tree_get_status_flag5(TreeNode* node);
int16_t tree_get_status_flag6(TreeNode* node);
int16_t tree_get_status_number(TreeNode* node);
int16_t tree_check_status(const char* program);

int16_t tree_get_header_item(TreeNode* node, int16_t kind);
int16_t tree_get_title(TreeNode* node);
int16_t tree_get_pattern(TreeNode* node);
int16_t tree_get_revision(TreeNode* node);
int16_t tree_get_author(TreeNode* node);
int16_t tree_get_company(TreeNode* node);
int16_t tree_get_date(TreeNode* node);

int16_t tree_get_chip(TreeNode* node);
int16_t tree_get_pins(TreeNode* node);
int16_t tree_get_pins2(TreeNode* node);
int16_t tree_get_pins3(TreeNode* node);
int16_t tree_in_pin_range1(int16_t pin);
int16_t tree_in_pin_range2(int16_t pin);
int16_t tree_in_pin_range3(int16_t pin);
int16_t tree_get_macro(TreeNode* node);
int16_t tree_get_macro_head(TreeNode* node);
int16_t tree_get_macro_pins(TreeNode* node);
int16_t tree_macro_part_read(int16_t code);
int16_t tree_get_next_group(TreeNode* node);
int16_t tree_get_next_macref(TreeNode* node);
int16_t tree_get_signature(TreeNode* node);
int16_t tree_get_collector(TreeNode* node);

int16_t tree_get_next_equation(TreeNode* node);
int16_t tree_get_next_equation_notext(TreeNode* node);
int16_t tree_get_next_equation_tree(TreeNode* node);
int16_t tree_equation_to_node(TreeNode* node, const EquationItem* item);

int16_t tree_get_next_statement(TreeNode* node);
int16_t tree_statement_to_node(TreeNode* node, const Statement* statement);

int16_t tree_get_next_state_statement(TreeNode* node, int16_t* kind);
void tree_reset_state_position();
int16_t tree_get_next_transition(TreeNode* node);
int16_t tree_get_next_state_output(TreeNode* node);
int16_t tree_get_next_state_names(TreeNode* node);
int16_t tree_get_next_state_kind285(TreeNode* node);
int16_t tree_get_next_condition(TreeNode* node);
