// The head of a design text: the header lines, each MACRO's heading and pin
// declarations, the CHIP line, the three pin lists, and the GROUP, MACREF,
// SIGNATURE and COLLECTOR declarations, each written from the record that
// the tree reader holds for it.
#pragma once

#include <cstdint>

#include "lib/tree_records.h"

void write_header_entries(const counted_vector<HeaderEntry>& entries);
void write_macro_heading(const MacroRecord& macro);
void write_chip_line(const ChipRecord& chip);
void write_pin_lists_of(const ChipRecord& chip);
// The first `count` GROUP records, then one line end.
void write_group_records(const counted_vector<GroupRecord>& groups, int16_t count);
void write_macref_record(const MacrefRecord& record);
// Nothing when there is no item.
void write_signature_item(const ItemRecord* item);
void write_collector_item(const ItemRecord* item);

// One pin declaration. n is the pin's 1-based place in its list, 0 for "no
// number"; places 1..p are pins, p+1..p+q nodes.
void src_write_pin_line(const TreeNode& pin, int16_t n, int16_t p, int16_t q);
