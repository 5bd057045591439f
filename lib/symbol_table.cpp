#include "lib/symbol_table.h"

#include <array>
#include <vector>

#include "lib/messages.h"
#include "lib/name_index.h"
#include "lib/tree_records.h"

namespace {

// The tables live for the whole run and are never released, so they stay
// outside the counted total that the design structures' releases balance.
struct SymbolTable {
    std::vector<std::string> entries;
    int16_t count = 0;
    int16_t capacity = 0;
    // The first entry of each name among the first `indexed` entries, for
    // sym_bind_node (asked for every named node read). Entries added at the
    // end extend it; any other change of the entries builds it anew.
    NameIndex first_of_name;
    int16_t indexed = 0;
};

std::array<SymbolTable, SYM_TABLE_COUNT> g_tables;
// Carry the "/" of a node of code 18 to the next entry added, one for each
// of the two adding functions.
int16_t g_inverted_tree = 0;
int16_t g_inverted_node = 0;

bool valid_table(int16_t table) { return table >= 0 && table < SYM_TABLE_COUNT; }

int16_t grow_step(int16_t table) { return table == 0 ? 50 : 20; }

void bind_to(TreeNode* node, int16_t table, int16_t index) {
    node->symbol_table = static_cast<uint8_t>(table);
    node->symbol_index = index;
    node->text.assign(g_tables[table].entries[static_cast<std::size_t>(index)], 1, std::string::npos);
}

void forget_names(SymbolTable& t) {
    t.first_of_name.clear();
    t.indexed = 0;
}

// Brings the name index up to the table's count; false when an entry on the
// way has no flag character (the entry-by-entry search meets it the same way).
// Only entries with their flag character are indexed.
std::string_view entry_name(const SymbolTable& t, int16_t i) {
    const std::string& entry = t.entries[static_cast<std::size_t>(i)];
    return std::string_view(entry.data() + 1, entry.size() - 1);
}

bool index_names(SymbolTable& t) {
    if (t.indexed > t.count) forget_names(t);
    auto name_of = [&t](int16_t i) { return entry_name(t, i); };
    for (; t.indexed < t.count; ++t.indexed) {
        if (t.entries[static_cast<std::size_t>(t.indexed)].empty()) return false;
        t.first_of_name.add(t.indexed, entry_name(t, t.indexed), name_of);
    }
    return true;
}

// Adds one entry of the node's text and binds the node to it.
void add_entry(TreeNode* node, int16_t table, int16_t& inverted) {
    if (!valid_table(table)) return;
    SymbolTable& t = g_tables[table];
    if (t.count == INT16_MAX) return;
    sym_grow(table);
    t.entries[static_cast<std::size_t>(t.count)] = sym_make_entry(node->text, inverted);
    bind_to(node, table, t.count);
    ++t.count;
    inverted = 0;
}

void add_one(TreeNode* node, int16_t table, int16_t& inverted) {
    bool named = false;
    switch (node->code) {
    case TC_NC: node->text = "NC"; named = true; break;
    case TC_VCC: node->text = "VCC"; named = true; break;
    case TC_GND: node->text = "GND"; named = true; break;
    case TC_POWER_UP: node->text = "POWER_UP"; named = true; break;
    default: break;
    }
    if (node->code == TC_INVERT) inverted = 1;
    if (named || !node->text.empty()) add_entry(node, table, inverted);
}

void add_tree(TreeNode* node, int16_t table) {
    if (!node || node->code == TC_NOT_ENTERED) return;
    add_one(node, table, g_inverted_tree);
    for (auto& child : node->children) add_tree(&child, table);
}

const std::string& entry_at(int16_t table, int16_t i) {
    static const std::string none;
    if (i == 0) msg_fatal(1, 90);
    if (!valid_table(table) || i < 0 || i > g_tables[table].count) return none;
    return g_tables[table].entries[static_cast<std::size_t>(i - 1)];
}

// Every entry carries its flag character; an empty text becomes a plain
// empty name.
std::string flagged_entry(const std::string& flagged_text) { return flagged_text.empty() ? " " : flagged_text; }

bool in_table(int16_t table, int16_t i) { return valid_table(table) && i >= 1 && i <= g_tables[table].count; }

}  // namespace

void sym_grow(int16_t table) {
    if (!valid_table(table)) return;
    SymbolTable& t = g_tables[table];
    if (t.count < t.capacity) return;
    int32_t capacity = static_cast<int32_t>(t.capacity) + grow_step(table);
    if (capacity > INT16_MAX) capacity = INT16_MAX;
    t.capacity = static_cast<int16_t>(capacity);
    t.entries.resize(static_cast<std::size_t>(t.capacity));
}

std::string sym_make_entry(const std::string& name, int16_t inverted) {
    std::string entry(1, inverted ? '/' : ' ');
    entry += name;
    return entry;
}

void sym_add_tree(TreeNode* node, int16_t table) { add_tree(node, table); }

void sym_add_node(TreeNode* node, int16_t table) {
    if (!node || node->code == TC_NOT_ENTERED) return;
    add_one(node, table, g_inverted_node);
}

void sym_bind_node(TreeNode* node, int16_t table) {
    if (!node || node->text.empty() || !valid_table(table)) return;
    SymbolTable& t = g_tables[table];
    if (index_names(t)) {
        int16_t found = t.first_of_name.find(node->text, [&t](int16_t i) { return entry_name(t, i); });
        if (found >= 0) {
            // The node's text already is the entry's name.
            node->symbol_table = static_cast<uint8_t>(table);
            node->symbol_index = found;
        }
        return;
    }
    for (int16_t i = 0; i < t.count; ++i) {
        const std::string& entry = t.entries[static_cast<std::size_t>(i)];
        if (entry.compare(1, std::string::npos, node->text) == 0) {
            bind_to(node, table, i);
            return;
        }
    }
}

void sym_intern_node(TreeNode* node, int16_t table) {
    if (!node) return;
    if (node->code == TC_POWER_UP) node->text = "POWER_UP";
    sym_bind_node(node, table);
}

namespace {

// sym_intern_tree over a table whose name index is complete: the index
// stays so while the nodes are bound, so it is brought up once per tree.
inline void intern_one(TreeNode& node, int16_t table, const SymbolTable& t) {
    if (node.code == TC_POWER_UP) node.text = "POWER_UP";
    if (!node.text.empty()) {
        int16_t found = t.first_of_name.find(node.text, [&t](int16_t i) { return entry_name(t, i); });
        if (found >= 0) {
            node.symbol_table = static_cast<uint8_t>(table);
            node.symbol_index = found;
        }
    }
}

void intern_indexed(TreeNode& node, int16_t table, const SymbolTable& t) {
    intern_one(node, table, t);
    for (auto& child : node.children) {
        if (child.children.empty())
            intern_one(child, table, t);
        else
            intern_indexed(child, table, t);
    }
}

}  // namespace

void sym_intern_tree(TreeNode* node, int16_t table) {
    if (!node) return;
    if (valid_table(table) && index_names(g_tables[table])) {
        intern_indexed(*node, table, g_tables[table]);
        return;
    }
    sym_intern_node(node, table);
    for (auto& child : node->children) sym_intern_tree(&child, table);
}

void sym_intern_list(TreeNode* nodes, int16_t count) {
    if (!nodes) return;
    for (int16_t i = 0; i < count; ++i) sym_add_tree(&nodes[i], 0);
}

void sym_bind_tree(TreeNode* node) {
    if (!node) return;
    int16_t code = node->code;
    bool assignment = code == 10 || (code >= 20 && code <= 25) || code == 700;
    if (!node->bound()) {
        if (code == TC_NAME) {
            sym_bind_node(node, 0);
        } else if (code == TC_STATE_NAME) {
            sym_bind_node(node, 1);
        } else if (code == TC_CONDITION_NAME || code == TC_NUMBER) {
            sym_bind_node(node, 2);
        } else if (assignment && !node->children.empty()) {
            TreeNode& first = node->children[0];
            if (first.code == 1 || first.code == 2 || first.code == 3) {
                if (!first.bound()) sym_bind_node(&first, 0);
                if (!first.bound()) sym_bind_node(&first, 1);
                if (!first.bound()) sym_add_tree(&first, 2);
            }
            sym_bind_node(node, 0);
        } else {
            node->symbol_table = TREE_UNBOUND_TABLE;
            node->symbol_index = TREE_UNBOUND_INDEX;
        }
    }
    for (auto& child : node->children) sym_bind_tree(&child);
}

void sym_bind_statement(Statement* statement) {
    if (!statement) return;
    if (statement->for_node) sym_bind_tree(statement->for_node.get());
    if (statement->pair && statement->pair->condition) sym_bind_tree(statement->pair->condition.get());
    for (auto& child : statement->children) sym_bind_statement(&child);
}

void sym_intern_equation(PlainEquation* equation) {
    if (!equation) return;
    sym_intern_tree(&equation->left, 0);
    sym_intern_tree(&equation->right, 0);
}

void sym_intern_state_group(StateGroup* group);  // defined with the STATE reader

void sym_add_state_name(int16_t code, const std::string& name) {
    int16_t table = code == TC_STATE_NAME ? 1 : code == TC_CONDITION_NAME ? 2 : -1;
    if (table < 0) return;
    TreeNode node;
    node.text = name;
    int16_t no_flag = 0;
    if (!name.empty()) add_entry(&node, table, no_flag);
}

const std::string& sym_entry(int16_t i) { return entry_at(0, i); }
const std::string& sym_entry_table1(int16_t i) { return entry_at(1, i); }
const std::string& sym_entry_table2(int16_t i) { return entry_at(2, i); }

void sym_set_entry(int16_t table, int16_t i, const std::string& flagged_text) {
    if (i == 0) msg_fatal(1, 90);
    if (table < 0 || table > 2 || !in_table(table, i)) return;
    g_tables[table].entries[static_cast<std::size_t>(i - 1)] = flagged_entry(flagged_text);
    forget_names(g_tables[table]);
}

void sym_append_entry(int16_t i, const std::string& flagged_text) {
    if (i == 0) msg_fatal(1, 90);
    SymbolTable& t = g_tables[0];
    if (i < 1 || i > t.count + 1 || t.count == INT16_MAX) return;
    sym_grow(0);
    t.entries[static_cast<std::size_t>(i - 1)] = flagged_entry(flagged_text);
    ++t.count;
    if (i - 1 < t.indexed) forget_names(t);
}

int16_t sym_entry_plain(int16_t i) {
    const std::string& entry = entry_at(0, i);
    return (!entry.empty() && entry[0] != '/') ? 1 : 0;
}

void sym_set_entry_flag(int16_t i, int16_t flag) {
    if (i == 0) msg_fatal(1, 90);
    if (!in_table(0, i)) return;
    std::string& entry = g_tables[0].entries[static_cast<std::size_t>(i - 1)];
    if (entry.empty()) {
        entry = " ";
        forget_names(g_tables[0]);
    }
    entry[0] = flag ? ' ' : '/';
}

int16_t sym_count(int16_t table) { return valid_table(table) ? g_tables[table].count : 0; }

void sym_set_count_table1(int16_t count) {
    if (count < 0) count = 0;
    if (count > g_tables[1].capacity) count = g_tables[1].capacity;
    g_tables[1].count = count;
    if (g_tables[1].indexed > count) forget_names(g_tables[1]);
}

int16_t sym_capacity(int16_t table) { return valid_table(table) ? g_tables[table].capacity : 0; }

std::string sym_node_text(const TreeNode* node) {
    if (!node) return std::string();
    if (node->symbol_table < SYM_TABLE_COUNT && node->symbol_index >= 0 &&
        node->symbol_index < g_tables[node->symbol_table].count)
        return g_tables[node->symbol_table].entries[static_cast<std::size_t>(node->symbol_index)].substr(1);
    return node->text;
}

TreeNode sym_find(const std::string& text, int16_t table) {
    TreeNode node;
    node.text = text;
    sym_bind_node(&node, table);
    return node;
}

void sym_reset_for_test() {
    for (auto& t : g_tables) t = SymbolTable{};
    g_inverted_tree = 0;
    g_inverted_node = 0;
}
