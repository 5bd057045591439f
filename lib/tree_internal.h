// The tree reader's process-wide state, shared by its modules
// (tree_file, tree_scan, tree_loader, tree_design, the section readers,
// tree_release, tree_access). Not for the programs.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "lib/tree_reader.h"

// One record of the tree file as the readers see it.
struct TreeRecordRead {
    int16_t level = 0;
    int16_t code = 0;
    std::string text;
    bool at_end = false;  // the file ended before the record
};

struct TreeFileState {
    std::FILE* file = nullptr;
    std::string name;
    int16_t name_set = 0;
    // Lines wholly consumed + 1: the number of the line the next read starts in.
    int32_t line_number = 3;
    int16_t status_read = 0;
    // Where reading goes on when the closed file is opened again.
    int32_t resume_line = 3;
    bool at_eof = false;
    bool text_too_long = false;  // a text of 80 characters or more was read
};

// One-item kinds.
enum TreeItemKind { KIND_EQUATION = 0, KIND_STATE_ITEM = 1, KIND_CONDITIONS_ITEM = 2, KIND_STATEMENT = 3, KIND_COUNT = 4 };

struct TreeLoaderState {
    // Loaded flags by section number.
    std::array<int16_t, 1001> loaded{};
    int16_t no_group_loaded_yet = 1;
    // The header section itself was loaded (its loaded flag also stands for
    // a search having passed the header's sentinel).
    int16_t header_loaded = 0;
    std::array<int16_t, KIND_COUNT> series_ended{};
    std::array<int16_t, KIND_COUNT> inside{};
    std::array<int16_t, KIND_COUNT> level{};
    std::array<int16_t, KIND_COUNT> counter{};
    // Index of the first summary item of the section being walked item by item.
    std::array<int16_t, KIND_COUNT> base{};
    // Items of that section.
    std::array<int16_t, KIND_COUNT> section_items{};
    int16_t one_item_mode = 0;
    int16_t read_all_mode = 0;
    int16_t rewind_before_next_group = 0;
    int16_t macro_cursor = 0;
    int16_t macref_cursor = 0;
    int16_t group_cursor = 0;
    int16_t equation_group_cursor = 0;
    int16_t state_group_cursor = 0;
    int16_t sim_group_cursor = 0;
    // Sections of each kind of the current part already found, in file order.
    int16_t equation_sections_found = 0;
    int16_t state_sections_found = 0;
    int16_t sim_sections_found = 0;
    // The kind of the last section group loaded (65, 71 or 81).
    int16_t found_code = 0;
};

struct TreeDesignState {
    CountedPtr<DesignRoot> root;
    bool first_gate_done = false;
    int16_t header_read = 0;
    int16_t chip_part_read = 0;
    int16_t chip_read = 0;
    int16_t pins_read = 0;
    int16_t groups_read = 0;
    int16_t signature_read = 0;
    int16_t collector_read = 0;
    int16_t macrefs_read = 0;
    int16_t macro_head_read = 0;
    int16_t macro_block_read = 0;  // head with type and number, pins entered
    int16_t macro_pins_entered = 0;
    int16_t taken_chip_part = 1;
    int16_t taken_chip = 1;
    int16_t taken_pins = 1;
};

TreeFileState& tree_file_state();
TreeLoaderState& tree_loader_state();
TreeDesignState& tree_design_state();
DesignSummary& tree_library_summary_mut();
// Empties the library summary and forgets the summary in use (the reset).
void tree_reset_summaries();
DesignSummary* tree_summary_in_use();

// Reads one record from the file (level, code, text); sets at_end when the
// file is exhausted.
TreeRecordRead tree_read_next_record();
// The same into a record the caller keeps (its text's room is used again).
void tree_read_next_record(TreeRecordRead& record);
// One record whose text is looked at where it stands: good until the next
// read or until the file is closed.
struct TreeRecordView {
    int16_t level = 0;
    int16_t code = 0;
    std::string_view text;
    bool at_end = false;
};
void tree_read_next_record(TreeRecordView& record);
// Sets the lines of the loaded table from index first to its end from the
// records read one after another; the index of the line whose record could
// not be read (the file had ended), or the line count when all were read.
uint16_t line_table_read(uint16_t first);
// The search of a section load: the section's first record from the
// current position, or nothing (the position is then wherever the search
// stopped; tree_load_section goes back to where it began).
std::optional<TreeRecordRead> tree_find_section(int16_t section);
// Skips whole lines until the reader stands at the start of the given line,
// rewinding first when it is already past it.
void tree_seek_line(int32_t line);
void tree_rewind();
// tree_open without its restart of the group series (the library's own use).
int16_t tree_open_raw();
// Names the text the open file was read as: the same number while the file
// is closed and opened again with the same text, another once it changed.
uint32_t tree_text_generation();
// Opens the file when it is closed and goes back to where reading stopped.
int16_t tree_reopen_at_resume();
// Advances the line cursor by one, up to one past the last line.
void tree_cursor_next();
// Puts the cursor on the last line of the subtree of the given line.
void tree_cursor_to_subtree_end(int16_t line);

// Per-part access to the summaries.
const MacroSummary* tree_current_macro_summary();

// Equations/statements/state counts of the k-th (1-based) section of a kind
// in the current part, from the section order.
int16_t tree_part_section_lines(int16_t code, int16_t k);
int16_t tree_part_section_items(int16_t code, int16_t k, int16_t which);
int16_t tree_part_section_trailing_switch(int16_t k);
int16_t tree_part_section_item_base(int16_t code, int16_t k, int16_t which);

// Gives the current part an array of fresh groups of the kind (65, 71, 81)
// when it holds none although the file has such sections: after all of them
// were handed back, a program may read them again from the first.
void tree_prepare_groups(int16_t code);
// After all groups of the kind were handed back: the next read starts again
// at the part's first section of that kind.
void tree_restart_groups(int16_t code);

// Readers' state resets.
void tree_reset_design_flags();
void tree_reset_equation_reader();
void tree_reset_statement_reader();
void tree_reset_state_reader();
void tree_reset_access_state();
void tree_reset_design_name_buffer();

// Release helpers.
void tree_free_section_groups(SectionGroups* groups);
void tree_free_group(GroupRecord* group);
void tree_free_macro(MacroRecord* macro);
void tree_free_macro_head(MacroRecord* macro);
void tree_free_chip();
void tree_free_node_contents(TreeNode* node);
void tree_free_node_array(counted_vector<TreeNode>& nodes);

// Builds count sibling nodes from the line table, the cursor on the first;
// stops early at a sentinel of the given level. The cursor ends on the last
// line of the last node built.
int16_t tree_build_siblings(counted_vector<TreeNode>& out, int16_t count, int16_t stop_sentinel);
