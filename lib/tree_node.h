// TreeNode, the tree codes the library reads, and the line table.
//
// TreeNode is the suite's one value for a part of a design: a construct's
// tree code, its text, its link to a symbol-table entry and its
// sub-constructs. Every access function fills a TreeNode that the caller
// owns. The line table holds the one tree-file section that is loaded at a
// time (tree_reader.h loads it); the node builders walk it with its cursor.
//
// Storage: node arrays, records and the line table come from the counted
// allocator (lib/mem.h), so the trailer's memory figure covers them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/mem.h"
#include "lib/tree_codes.h"

// ---------------------------------------------------------------------------
// Tree codes, by name, from the one table of lib/tree_codes.h; the names
// after the table are the library's own names for codes of the table in the
// places where it reads them.

enum TreeCode : int16_t {
#define VANTOR_TREE_CODE_NAME(number, name, keyword, form) TC_##name = number,
    VANTOR_TREE_CODES(VANTOR_TREE_CODE_NAME)
#undef VANTOR_TREE_CODE_NAME
    TC_STATE_IF = TC_OR,                // "+" in a STATE condition chain
    TC_COMPARE_FIRST = TC_LESS,         // 20..25: comparisons
    TC_COMPARE_LAST = TC_NOT_EQUAL,
    TC_MACRO_NOT_BOUND = TC_SETUP,      // an equation left side that is never interned
    TC_STATE_OUTPUT_MARK = TC_OUTF,
    TC_ELSE_STATEMENT = TC_ELSE,        // inserted between the THEN and ELSE of a statement IF
    TC_STATE_704 = TC_START_UP,
};

// Sentinel levels (a sentinel carries its number as level and as code).
enum TreeSentinel : int16_t {
    TS_HEADER = -2,
    TS_PIN_LIST = -3,
    TS_STATE = -4,
    TS_EQUATIONS = -5,
    TS_SIMULATION = -6,
    TS_END = -9,
    TS_HEADER_ALT = -100,
    TS_MACREF = -102,
    TS_GROUP = -200,
};

constexpr int16_t TREE_UNBOUND_INDEX = -1;
constexpr uint8_t TREE_UNBOUND_TABLE = 255;

// ---------------------------------------------------------------------------
// Counted storage helpers.

template <class T> struct CountedDelete {
    void operator()(T* p) const {
        if (p) {
            p->~T();
            mem_free_aligned(p, alignof(T));
        }
    }
};
// An owning pointer to one record from the counted allocator; null = not held.
template <class T> using CountedPtr = std::unique_ptr<T, CountedDelete<T>>;

template <class T, class... A> CountedPtr<T> counted_new(A&&... args) {
    void* p = mem_alloc_aligned(sizeof(T), alignof(T));
    return CountedPtr<T>(new (p) T(std::forward<A>(args)...));
}

// A growable array whose storage is split into counted blocks that each stay
// within the allocator's 65530-byte limit, for arrays (equation items,
// statements, the line table) that a large design makes longer than one
// block holds.
template <class T> class counted_array {
public:
    counted_array() = default;
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](std::size_t i) { return chunks_[i / per_chunk()][i % per_chunk()]; }
    const T& operator[](std::size_t i) const { return chunks_[i / per_chunk()][i % per_chunk()]; }
    void clear() {
        chunks_.clear();
        size_ = 0;
    }
    // Grows or shrinks to n elements; new elements are value-initialised.
    void resize(std::size_t n) {
        std::size_t need = (n + per_chunk() - 1) / per_chunk();
        while (chunks_.size() > need) chunks_.pop_back();
        for (std::size_t c = 0; c < need; ++c) {
            if (c >= chunks_.size()) chunks_.emplace_back();
            std::size_t want = (c + 1 < need) ? per_chunk() : n - c * per_chunk();
            if (chunks_[c].size() != want) {
                if (chunks_[c].capacity() < want && want == per_chunk()) chunks_[c].reserve(per_chunk());
                chunks_[c].resize(want);
            }
        }
        size_ = n;
    }
    void push_back(T value) {
        resize(size_ + 1);
        (*this)[size_ - 1] = std::move(value);
    }
    T& back() { return (*this)[size_ - 1]; }

    template <class A, class E> struct iter {
        A* a;
        std::size_t i;
        E& operator*() const { return (*a)[i]; }
        E* operator->() const { return &(*a)[i]; }
        iter& operator++() { ++i; return *this; }
        bool operator!=(const iter& o) const { return i != o.i; }
        bool operator==(const iter& o) const { return i == o.i; }
    };
    iter<counted_array, T> begin() { return {this, 0}; }
    iter<counted_array, T> end() { return {this, size_}; }
    iter<const counted_array, const T> begin() const { return {this, 0}; }
    iter<const counted_array, const T> end() const { return {this, size_}; }

private:
    static constexpr std::size_t per_chunk() {
        return sizeof(T) >= 32768 ? 1 : 32768 / sizeof(T);
    }
    std::vector<counted_vector<T>> chunks_;
    std::size_t size_ = 0;
};

// ---------------------------------------------------------------------------
// TreeNode.

struct TreeNode {
    int16_t code = 0;
    std::string text;  // empty: the construct has no text
    int16_t symbol_index = TREE_UNBOUND_INDEX;
    uint8_t symbol_table = TREE_UNBOUND_TABLE;
    counted_vector<TreeNode> children;

    int16_t child_count() const { return static_cast<int16_t>(children.size()); }
    bool bound() const { return !(symbol_index == TREE_UNBOUND_INDEX && symbol_table == TREE_UNBOUND_TABLE); }
    bool has_text() const { return !text.empty(); }
};

// An array of count fresh nodes; empty for a count of 0 or less.
counted_vector<TreeNode> node_array_new(int16_t count);
// One fresh node from the counted allocator; release with node_free.
TreeNode* node_new();
// Back to a fresh node (code 0, no text, unbound, no children).
void node_reset(TreeNode& node);
// Deep copy into storage the caller owns; an empty text stays empty; the
// copy keeps the source's symbol table and index. 0.
int16_t node_copy(TreeNode* destination, const TreeNode* source);
// 1 when code, symbol table, symbol index, child count and every pair of
// children are equal; the texts are never compared.
int16_t node_equal(const TreeNode* left, const TreeNode* right);
// Releases a node from node_new with its subtree; null is accepted.
void node_free(TreeNode* node);
// Releases the subtree below the node; the node and its text stay (in the
// SEQFUSE profile the unbound texts of the walked nodes are released too).
void node_free_children(TreeNode* node);

// A zeroed text buffer of size bytes from the counted allocator (release
// with mem_free); null for a size of 0 or less. The readers keep their texts
// in std::string; this serves callers that need a plain buffer.
char* str_new(int16_t size);

// Fills the node from the line at the cursor and its descendants; the cursor
// ends on the subtree's last line. 0; 29 when a line has more than 255
// children or the subtree runs past the loaded lines.
int16_t node_from_lines(TreeNode* node);
// Lines of exactly this level (MINIMIZE_ON/OFF not counted) from the cursor
// up to the first line of a lower level or the end of the table.
int16_t node_count_siblings(int16_t level);
// Direct children of the line at the cursor, whose level is given.
int16_t node_child_count(int16_t level);

// ---------------------------------------------------------------------------
// The line table: the loaded section.

struct TreeLine {
    int16_t level = 0;
    int16_t code = 0;
    std::string text;  // empty: the line has no text
};

// The loaded section's line count and the cursor (index of the current line).
uint16_t line_count();
uint16_t line_cursor();
void line_set_cursor(uint16_t index);
// Moves the cursor by delta lines; 0, or 29 (cursor unchanged) when that
// would leave the loaded lines or go below the first.
int16_t line_step(int16_t delta);
// Allocates the table for count lines. In the SEQFUSE and TOSOURCE profiles
// a table of 8190 lines or more is refused with the "-1EQN" message on the
// standard output and a fatal report (MsgFatalJump); elsewhere a table whose 8-byte records exceed one block is the
// allocator's fatal Z7. 0.
int16_t line_table_alloc(uint16_t count);
int16_t line_table_free();
// Fields of one line. An index outside the table reads as the end record
// (level -9, code -9, no text), so walks that run off the table stop.
int16_t line_level(int16_t index);
int16_t line_code(int16_t index);
const std::string& line_text(int16_t index);
void line_set(int16_t index, int16_t level, int16_t code, std::string text);
// The same with a text looked at where it stands (copied into the line).
void line_set_view(int16_t index, int16_t level, int16_t code, std::string_view text);
