// For the devices 41Q12 and 41QA12 the clock rules of the intake depend on
// the operator of an output's own equation, which may come after its clock
// equation in the tree file. Before the intake the first EQUATIONS section is
// therefore read once more, directly as text, and the operator of each
// output's plain equation is recorded by the output's symbol index.
#pragma once

#include <cstdint>

struct TreeNode;

void read_tree_pin_records();
// The operator code recorded for a symbol index; 0 outside the table.
int16_t storage_type(int16_t symbol_index);
// The symbol index of the equation's output name; -1 without children.
int16_t lhs_symbol(const TreeNode& equation);
void free_tree_pin_records();
