// The head of a design text: the header lines, each MACRO's heading and pin
// declarations, the CHIP line, the three pin lists, and the GROUP, MACREF,
// SIGNATURE and COLLECTOR declarations. Each writer reads the part that the
// tree reader has just read (the current MACRO, else the CHIP part).
#pragma once

#include <cstdint>

#include "lib/tree_node.h"

void write_header();
void write_macro();
void write_chip();
void write_pin_lists();
void write_groups();
void write_macref();
void write_signature();
void write_collector();

// One pin declaration. n is the pin's 1-based place in its list, 0 for "no
// number"; places 1..p are pins, p+1..p+q nodes.
void src_write_pin_line(const TreeNode& pin, int16_t n, int16_t p, int16_t q);
