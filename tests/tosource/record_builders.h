// Builders for the reader's records (equation items, statements, STATE
// groups), so that the writers can be tested on records made directly.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "lib/tree_records.h"
#include "tests/support/design_nodes.h"

template <class... I> counted_array<EquationItem> items_of(I&&... items) {
    counted_array<EquationItem> array;
    (array.push_back(std::move(items)), ...);
    return array;
}

inline EquationItem plain_item(int16_t op, TreeNode left, TreeNode right, int16_t mode = 300) {
    EquationItem item;
    item.mode = mode;
    item.plain = counted_new<PlainEquation>();
    item.plain->op = op;
    item.plain->left = std::move(left);
    item.plain->right = std::move(right);
    return item;
}

inline EquationItem if_item(TreeNode condition, counted_array<EquationItem> then_items,
                            counted_array<EquationItem> else_items = {}, int16_t mode = 300) {
    EquationItem item;
    item.mode = mode;
    item.if_record = counted_new<IfRecord>();
    item.if_record->code = 40;
    item.if_record->condition = std::move(condition);
    item.if_record->then_items = std::move(then_items);
    item.if_record->else_items = std::move(else_items);
    return item;
}

inline CaseBranch branch_of(TreeNode value, counted_array<EquationItem> items) {
    CaseBranch branch;
    branch.value = std::move(value);
    branch.items = std::move(items);
    return branch;
}

template <class... B> EquationItem case_item(TreeNode selector, B&&... branches) {
    EquationItem item;
    item.mode = 300;
    item.case_record = counted_new<CaseRecord>();
    item.case_record->code = 35;
    item.case_record->selector = std::move(selector);
    (item.case_record->branches.push_back(std::move(branches)), ...);
    return item;
}

inline EquationItem call_item(const std::string& name, const std::string& second,
                              std::initializer_list<TreeNode> arguments, int16_t mode = 300) {
    EquationItem item;
    item.mode = mode;
    item.macref = counted_new<MacrefRecord>();
    item.macref->first_text = name;
    item.macref->second_text = second;
    for (const TreeNode& argument : arguments) item.macref->nodes.push_back(argument);
    return item;
}

// SIMULATION statements.
template <class... S> Statement statement(int16_t kind, const std::string& text, S&&... children) {
    Statement s;
    s.kind = kind;
    s.text = text;
    (s.children.push_back(std::move(children)), ...);
    s.child_count = static_cast<int16_t>(s.children.size());
    return s;
}

inline Statement signal(const std::string& name) { return statement(1, name); }
inline Statement inverted(const std::string& name) { return statement(18, "", signal(name)); }

template <class... S> Statement block(S&&... children) { return statement(83, "", std::move(children)...); }

inline Statement with_condition(Statement s, TreeNode condition) {
    s.pair = counted_new<StatementPair>();
    s.pair->condition = counted_new<TreeNode>(std::move(condition));
    return s;
}

inline Statement with_for_head(Statement s, TreeNode head) {
    s.for_node = counted_new<TreeNode>(std::move(head));
    return s;
}

// STATE records.
inline ConditionEntry entry_of(int16_t code, TreeNode first, TreeNode second) {
    ConditionEntry entry;
    entry.code = code;
    entry.first = std::move(first);
    entry.second = std::move(second);
    return entry;
}

inline StateRecord state_record(int16_t code, TreeNode node, std::vector<ConditionEntry> entries,
                                const TreeNode* final_node = nullptr) {
    StateRecord record;
    record.code = code;
    record.node = std::move(node);
    for (ConditionEntry& e : entries) record.entries.push_back(std::move(e));
    if (final_node) record.final_node = counted_new<TreeNode>(*final_node);
    return record;
}

inline TreeNode S(const std::string& state_name) { return T(2, state_name); }
inline TreeNode C(const std::string& condition_name) { return T(3, condition_name); }
