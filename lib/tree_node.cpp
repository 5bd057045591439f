#include "lib/tree_node.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "lib/messages.h"
#include "lib/profile.h"
#include "lib/tree_internal.h"

namespace {

counted_array<TreeLine> g_lines;
uint16_t g_line_count = 0;
uint16_t g_line_cursor = 0;

// The levels and codes of the lines again, side by side: the walks over
// the table read little else, and a plain array is the cheapest to walk.
std::vector<int16_t> g_levels;
std::vector<int16_t> g_codes;

// For each line of the table, what node_count_siblings would answer at it
// with its own level: building a node asks that for its first child, and
// counting afresh each time walks every subtree once per level above it.
// Worked out for the whole table on first use after it changed.
std::vector<int16_t> g_runs;
bool g_runs_valid = false;
std::vector<uint16_t> g_runs_after;  // room for the pass below

bool is_switch(int16_t code) { return code == 300 || code == 301; }

void compute_runs() {
    std::size_t n = g_line_count;
    g_runs.resize(n);
    g_runs_after.resize(n);
    const int16_t* levels = g_levels.data();
    const int16_t* codes = g_codes.data();
    int16_t* runs = g_runs.data();
    // Lines after the one at hand whose level is not above it, nearest on
    // top: the nearest one at or below a line's level ends its subtree.
    uint16_t* after = g_runs_after.data();
    std::size_t top = 0;
    for (std::size_t j = n; j-- > 0;) {
        int16_t level = levels[j];
        while (top > 0 && levels[after[top - 1]] > level) --top;
        int32_t run = is_switch(codes[j]) ? 0 : 1;
        if (top > 0 && levels[after[top - 1]] == level) run += runs[after[top - 1]];
        runs[j] = static_cast<int16_t>(run > INT16_MAX ? INT16_MAX : run);
        after[top++] = static_cast<uint16_t>(j);
    }
    g_runs_valid = true;
}

int16_t run_at(uint16_t index) {
    if (!g_runs_valid) compute_runs();
    return g_runs[index];
}

const std::string& empty_text() {
    static const std::string empty;
    return empty;
}

// A node built from the line table keeps its child count in 8 bits.
constexpr int16_t MAX_LINE_CHILDREN = 255;

// The size of one line-table record in the stored layout (level, code, text
// pointer), which fixes how many lines fit one block.
constexpr int32_t LINE_RECORD_BYTES = 8;
constexpr int32_t MAX_BLOCK_BYTES = 65530;
constexpr uint16_t LINE_TABLE_REFUSAL = 8190;

void free_texts_walk(TreeNode& node) {
    if (!node.bound()) node.text.clear();
    for (auto& child : node.children) free_texts_walk(child);
}

}  // namespace

counted_vector<TreeNode> node_array_new(int16_t count) {
    counted_vector<TreeNode> nodes;
    if (count > 0) nodes.resize(static_cast<std::size_t>(count));
    return nodes;
}

char* str_new(int16_t size) {
    if (size <= 0) return nullptr;
    return static_cast<char*>(mem_alloc(static_cast<uint16_t>(size), 1));
}

TreeNode* node_new() { return counted_new<TreeNode>().release(); }

void node_reset(TreeNode& node) { node = TreeNode{}; }

int16_t node_copy(TreeNode* destination, const TreeNode* source) {
    if (!destination || !source) return 0;
    if (destination == source) return 0;
    *destination = *source;
    return 0;
}

int16_t node_equal(const TreeNode* left, const TreeNode* right) {
    if (!left || !right) return left == right ? 1 : 0;
    if (left->code != right->code || left->symbol_table != right->symbol_table ||
        left->symbol_index != right->symbol_index || left->children.size() != right->children.size())
        return 0;
    for (std::size_t i = 0; i < left->children.size(); ++i)
        if (!node_equal(&left->children[i], &right->children[i])) return 0;
    return 1;
}

void node_free(TreeNode* node) {
    if (!node) return;
    CountedDelete<TreeNode>()(node);
}

void node_free_children(TreeNode* node) {
    if (!node) return;
    if (program_profile() == VantorProgram::Seqfuse) free_texts_walk(*node);
    node->children.clear();
    node->children.shrink_to_fit();
}

// ---------------------------------------------------------------------------

uint16_t line_count() { return g_line_count; }
uint16_t line_cursor() { return g_line_cursor; }
void line_set_cursor(uint16_t index) { g_line_cursor = index; }

int16_t line_step(int16_t delta) {
    int32_t next = static_cast<int32_t>(g_line_cursor) + delta;
    if (next < 0 || next >= static_cast<int32_t>(g_line_count)) return 29;
    g_line_cursor = static_cast<uint16_t>(next);
    return 0;
}

int16_t line_table_alloc(uint16_t count) {
    VantorProgram program = program_profile();
    if ((program == VantorProgram::Seqfuse || program == VantorProgram::Tosource) && count >= LINE_TABLE_REFUSAL) {
        std::printf("\n %%%% TREEFILE TOO LARGE: RUN WITH -1EQN OPTION %%%%");
        std::printf("\n %%%% PROGRAM ABNORMALLY TERMINATED\n");
        std::fflush(stdout);
        // A fatal report without a message of its own: the program's finish
        // still runs (outputs, trailer) and the exit code is 1.
        msg_fatal(1, 0);
    }
    if (static_cast<int32_t>(count) * LINE_RECORD_BYTES > MAX_BLOCK_BYTES) msg_fatal(1, 6);
    line_table_free();
    g_lines.resize(count);
    g_levels.assign(count, 0);
    g_codes.assign(count, 0);
    g_line_count = count;
    g_line_cursor = 0;
    g_runs_valid = false;
    return 0;
}

int16_t line_table_free() {
    bool had = !g_lines.empty();
    g_lines.clear();
    g_levels.clear();
    g_codes.clear();
    g_line_count = 0;
    g_line_cursor = 0;
    g_runs_valid = false;
    return had ? 1 : 0;
}

int16_t line_level(int16_t index) {
    if (index < 0 || index >= static_cast<int32_t>(g_line_count)) return -9;
    return g_levels[static_cast<std::size_t>(index)];
}

int16_t line_code(int16_t index) {
    if (index < 0 || index >= static_cast<int32_t>(g_line_count)) return -9;
    return g_codes[static_cast<std::size_t>(index)];
}

const std::string& line_text(int16_t index) {
    if (index < 0 || index >= static_cast<int32_t>(g_line_count)) return empty_text();
    return g_lines[static_cast<std::size_t>(index)].text;
}

void line_set(int16_t index, int16_t level, int16_t code, std::string text) {
    if (index < 0 || index >= static_cast<int32_t>(g_line_count)) return;
    TreeLine& line = g_lines[static_cast<std::size_t>(index)];
    line.level = level;
    line.code = code;
    line.text = std::move(text);
    g_levels[static_cast<std::size_t>(index)] = level;
    g_codes[static_cast<std::size_t>(index)] = code;
    g_runs_valid = false;
}

void line_set_view(int16_t index, int16_t level, int16_t code, std::string_view text) {
    if (index < 0 || index >= static_cast<int32_t>(g_line_count)) return;
    TreeLine& line = g_lines[static_cast<std::size_t>(index)];
    line.level = level;
    line.code = code;
    // Many lines have no text: nothing to copy into a line that has none.
    if (!text.empty() || !line.text.empty()) line.text.assign(text.data(), text.size());
    g_levels[static_cast<std::size_t>(index)] = level;
    g_codes[static_cast<std::size_t>(index)] = code;
    g_runs_valid = false;
}

uint16_t line_table_read(uint16_t first) {
    int16_t* levels = g_levels.data();
    int16_t* codes = g_codes.data();
    g_runs_valid = false;
    TreeRecordView record;
    for (uint32_t i = first; i < g_line_count; ++i) {
        tree_read_next_record(record);
        if (record.at_end) return static_cast<uint16_t>(i);
        TreeLine& line = g_lines[i];
        line.level = record.level;
        line.code = record.code;
        // Many lines have no text: nothing to copy into a line that has none.
        if (!record.text.empty() || !line.text.empty()) line.text.assign(record.text.data(), record.text.size());
        levels[i] = record.level;
        codes[i] = record.code;
    }
    return g_line_count;
}

// ---------------------------------------------------------------------------

int16_t node_count_siblings(int16_t level) {
    int16_t count = 0;
    const int16_t* levels = g_levels.data();
    const int16_t* codes = g_codes.data();
    for (int32_t i = g_line_cursor; i < static_cast<int32_t>(g_line_count); ++i) {
        if (levels[i] < level) break;
        if (levels[i] == level && !is_switch(codes[i]) && count < INT16_MAX) ++count;
    }
    return count;
}

int16_t node_child_count(int16_t level) {
    int32_t next = static_cast<int32_t>(g_line_cursor) + 1;
    if (next >= static_cast<int32_t>(g_line_count)) return 0;
    if (g_levels[static_cast<std::size_t>(next)] <= level) return 0;
    return run_at(static_cast<uint16_t>(next));
}

namespace {
// Nesting beyond this is no design; it would only exhaust the stack.
constexpr int MAX_NODE_DEPTH = 400;

// node_from_lines over the table as it stands, the cursor and the arrays it
// reads held locally for the walk (a node written may not alias them); the
// cursor is handed back when the walk ends, however it ends.
struct NodeBuilder {
    const int16_t* levels;
    const int16_t* codes;
    const int16_t* runs;
    uint32_t count;
    uint32_t cursor;
    int depth;

    int16_t build(TreeNode& node) {
        if (cursor >= count) return 29;
        if (++depth > MAX_NODE_DEPTH) {
            --depth;
            return 29;
        }
        int16_t status = fill(node);
        --depth;
        return status;
    }

    int16_t fill(TreeNode& node) {
        const uint32_t at = cursor;
        const int16_t level = levels[at];
        // Back to a fresh node (what it held released first), then the line's.
        if (node.children.capacity() != 0) node.children = counted_vector<TreeNode>();
        node.symbol_index = TREE_UNBOUND_INDEX;
        node.symbol_table = TREE_UNBOUND_TABLE;
        const std::string& text = g_lines[at].text;
        if (!text.empty() || !node.text.empty()) node.text = text;
        node.code = codes[at];
        // The direct children: the run of lines of the next level down.
        int16_t children = (at + 1 < count && levels[at + 1] > level) ? runs[at + 1] : 0;
        // A construct with more sub-constructs than the 8-bit count holds is a
        // broken file, not a silently shortened node.
        if (children > MAX_LINE_CHILDREN) return 29;
        if (children > 0) {
            // Storage for exactly that many, as node_array_new takes it.
            node.children.resize(static_cast<std::size_t>(children));
            TreeNode* child = node.children.data();
            for (int16_t i = 0; i < children; ++i, ++child) {
                // MINIMIZE switches among the sub-records are not children;
                // the next child is the line after them.
                do {
                    if (cursor + 1 >= count) return 29;
                    ++cursor;
                } while (is_switch(codes[cursor]));
                int16_t status = build(*child);
                if (status != 0) return status;
            }
        }
        // Switches after the last child still belong to the subtree.
        uint32_t last = cursor;
        while (last + 1 < count && levels[last + 1] > level) ++last;
        cursor = last;
        return 0;
    }
};
}  // namespace

int16_t node_from_lines(TreeNode* node) {
    if (!node) return 0;
    if (g_line_cursor >= g_line_count) return 29;
    if (!g_runs_valid) compute_runs();
    NodeBuilder builder{g_levels.data(), g_codes.data(), g_runs.data(), g_line_count, g_line_cursor, 0};
    int16_t status = builder.build(*node);
    g_line_cursor = static_cast<uint16_t>(builder.cursor);
    return status;
}
