// The four process-wide symbol tables.
//
// Table 0 holds signal and pin names, table 1 state names, table 2 condition
// names; table 3 stays empty. An entry is a flag character (a blank, or "/"
// for a name that stands inverted) followed by the name. A TreeNode refers to
// an entry by table and index; a bound node's text is a copy of the entry's
// name. Entries are never removed and the tables live for the whole run.
#pragma once

#include <cstdint>
#include <string>

#include "lib/tree_node.h"

struct Statement;
struct PlainEquation;
struct StateGroup;

constexpr int16_t SYM_TABLE_COUNT = 4;

void sym_grow(int16_t table);
std::string sym_make_entry(const std::string& name, int16_t inverted);
// Adds a new entry for every named node of the tree and binds it.
void sym_add_tree(TreeNode* node, int16_t table);
void sym_add_node(TreeNode* node, int16_t table);
// Binds the node to the first entry whose name equals its text exactly.
void sym_bind_node(TreeNode* node, int16_t table);
void sym_intern_tree(TreeNode* node, int16_t table);
void sym_intern_node(TreeNode* node, int16_t table);
void sym_intern_list(TreeNode* nodes, int16_t count);
void sym_bind_tree(TreeNode* node);
void sym_bind_statement(Statement* statement);
void sym_intern_equation(PlainEquation* equation);
void sym_intern_state_group(StateGroup* group);
void sym_add_state_name(int16_t code, const std::string& name);

// Entry access by 1-based entry number; entry 0 is the fatal Z9.
const std::string& sym_entry(int16_t i);
const std::string& sym_entry_table1(int16_t i);
const std::string& sym_entry_table2(int16_t i);
void sym_set_entry(int16_t table, int16_t i, const std::string& flagged_text);
void sym_append_entry(int16_t i, const std::string& flagged_text);
int16_t sym_entry_plain(int16_t i);
void sym_set_entry_flag(int16_t i, int16_t flag);
int16_t sym_count(int16_t table);
void sym_set_count_table1(int16_t count);
// The capacity of a table (entries allocated).
int16_t sym_capacity(int16_t table);
// The bound entry's name, else the node's own text.
std::string sym_node_text(const TreeNode* node);
TreeNode sym_find(const std::string& text, int16_t table);

// Empties all tables (tests only; the programs never clear them).
void sym_reset_for_test();
