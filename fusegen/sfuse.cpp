// The special-fuse store: kind groups of entries, the merge into one list by
// fuse number, and the stream of fuse characters the JEDEC writer reads.

#include "fusegen/sfuse.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "fusegen/device.h"

namespace {

// The name is the lookup key that sfuse_find_name compares; the fuse number matters for the final
// sort and for the listing.
struct Entry {
    int16_t fuse = 0;
    // One byte: sfuse_add cuts the pin to its low eight bits. Entries that belong to no pin carry
    // 0.
    uint8_t pin = 0;
    std::string cells;
    std::string name;
};

// A cursor of -1 means that no entry is current; the cell and name accessors then answer with a
// blank, an empty string or 0.
struct Group {
    int16_t kind = 0;
    std::vector<Entry> entries;  // list order, front first
    int cursor = -1;
};

// Adding, finding and sorting work on the group at index current. With -1 no group is selected and
// these calls do nothing.
struct Store {
    std::vector<Group> groups;  // in order of first use
    int current = -1;
    // The stream's position: entry and cell of the merged group, then the
    // output-bank record.
    size_t stream_entry = 0, stream_cell = 0, stream_bank = 0;
};
Store g_store;

// The pointer reaches into the groups vector, so it must not be kept across sfuse_use_kind, which
// may append a group, or across sfuse_merge.
Group* current_group() {
    if (g_store.current < 0 || g_store.current >= static_cast<int>(g_store.groups.size())) return nullptr;
    return &g_store.groups[g_store.current];
}

Entry* cursor_entry() {
    Group* g = current_group();
    if (!g || g->cursor < 0 || g->cursor >= static_cast<int>(g->entries.size())) return nullptr;
    return &g->entries[g->cursor];
}

struct Label {
    int16_t kind;
    const char* text;
};
// Each label is 24 characters; kind 11 has 23, so its table lines stand one
// column to the left.
constexpr Label kLabels[] = {
    {0, "POLARITY FUSES:         "}, {1, "REG BYPASS FUSES:       "}, {2, "TRI-STATE FUSES:        "},
    {3, "PRODUCT TERM SHARING:   "}, {4, "PRODUCT TERM SHARING:   "}, {6, "FEEDBACK FUSES:         "},
    {7, "CLOCK PATH FUSES:       "}, {8, "TRI-VCC/GND FUSES:      "}, {9, "CLOCK PATH POL FUSES:   "},
    {10, "CLOCK PINS SELECT FUSES:"}, {11, "REG/LATCH SELECT FUSES:"}, {13, "DATA PATH FUSES:        "},
    {14, "OE/CLK FUSES:           "}, {15, "D/T FLIP FLOP FUSES:    "}, {16, "TURBO FUSES:            "},
    {17, "OPEN COLLECTOR ON FUSES:"}, {18, "DIRECT LATCH INPUT FUSE:"}, {48, "SET POL FUSES:          "},
    {50, "CLK POL FUSES:          "}, {51, "RESET POL FUSES:        "}, {53, "TRST POL FUSES:         "},
    {60, "SL0 FUSES:              "}, {61, "SG0 FUSE:               "}, {62, "SG1 FUSE:               "},
    {63, "PTERM DIS. FUSES:       "}, {64, "SIGNATURE FUSES:        "},
};

}  // namespace

void sfuse_init() { g_store = Store{}; }

// Selects the group of the kind and creates it when it is missing, so the result is true in both
// cases. An existing group keeps its cursor.
bool sfuse_use_kind(int16_t kind) {
    // Just the low byte counts: 263 and 7 name the same group.
    int16_t stored = static_cast<int16_t>(kind & 0xFF);
    for (size_t i = 0; i < g_store.groups.size(); ++i)
        if (g_store.groups[i].kind == stored) {
            g_store.current = static_cast<int>(i);
            return true;
        }
    Group g;
    g.kind = stored;
    g_store.groups.push_back(g);
    g_store.current = static_cast<int>(g_store.groups.size()) - 1;
    return true;
}

// Unlike sfuse_use_kind, a miss creates nothing and leaves no group selected, so a caller that
// goes on regardless changes no entry.
bool sfuse_find_kind(int16_t kind) {
    int16_t stored = static_cast<int16_t>(kind & 0xFF);
    for (size_t i = 0; i < g_store.groups.size(); ++i)
        if (g_store.groups[i].kind == stored) {
            g_store.current = static_cast<int>(i);
            return true;
        }
    g_store.current = -1;
    return false;
}

// 0 is also the kind of the polarity group, so the result alone does not tell whether a group is
// selected.
int16_t sfuse_current_kind() {
    Group* g = current_group();
    return g ? g->kind : 0;
}

bool sfuse_first_group() {
    g_store.current = g_store.groups.empty() ? -1 : 0;
    return g_store.current == 0;
}

// Stepping past the last group deselects it; a further call then returns false until a group is
// selected again.
bool sfuse_next_group() {
    if (!current_group()) return false;
    if (g_store.current + 1 >= static_cast<int>(g_store.groups.size())) {
        g_store.current = -1;
        return false;
    }
    ++g_store.current;
    return true;
}

std::string special_fuse_label() {
    const std::string blanks(28, ' ');
    Group* g = current_group();
    if (!g) return blanks;
    // Kind 12 is missing from the table because its label depends on the device option.
    if (g->kind == 12)
        return device_option(32) ? "LATCH FEEDBACK FUSES:   " : "REG/LATCH FUSES:        ";
    for (const auto& label : kLabels)
        if (label.kind == g->kind) return label.text;
    std::fputs("Corruption in sfuse. CALL NORDAX", stdout);
    std::fflush(stdout);
    return blanks;
}

void sfuse_free() { g_store = Store{}; }

// The new entry goes to the front and becomes the cursor entry, so sfuse_set_name right after it
// names this entry. Entries added in rising order therefore stand in falling order until a sort.
bool sfuse_add(int16_t fuse, const char* cells, int16_t pin) {
    Group* g = current_group();
    if (!g) return false;
    Entry e;
    e.fuse = fuse;
    e.pin = static_cast<uint8_t>(pin);
    e.cells = cells ? cells : "";
    g->entries.insert(g->entries.begin(), e);
    g->cursor = 0;
    return true;
}

// Walks from the cursor towards the name, which is quick for rising lookups but needs the group
// sorted by name. With 01, 02, 04 and the cursor on 01, a search for 03 stops on 04 and fails;
// from 04 it walks back to 02 and fails.
bool sfuse_find_name(const char* name) {
    Group* g = current_group();
    if (!g || g->entries.empty() || !name) return false;
    const std::string_view target(name);
    int i = g->cursor >= 0 && g->cursor < static_cast<int>(g->entries.size()) ? g->cursor : 0;
    int last = static_cast<int>(g->entries.size()) - 1;
    if (g->entries[i].name < target) {
        while (i < last && g->entries[i].name < target) ++i;
    } else {
        while (i > 0 && g->entries[i].name > target) --i;
    }
    // The cursor moves on a miss too, so the result must be tested before a cell is written, or a
    // neighbour's cell changes.
    g->cursor = i;
    return g->entries[i].name == target;
}

// Renaming does not move the entry; a group whose names change must be sorted again before
// sfuse_find_name is used.
void sfuse_set_name(const char* text) {
    if (Entry* e = cursor_entry()) e->name = text ? text : "";
}

bool sfuse_first_entry() {
    Group* g = current_group();
    if (!g || g->entries.empty()) return false;
    g->cursor = 0;
    return true;
}

bool sfuse_next_entry() {
    Group* g = current_group();
    if (!g || g->cursor < 0) return false;
    if (g->cursor + 1 >= static_cast<int>(g->entries.size())) {
        g->cursor = -1;
        return false;
    }
    ++g->cursor;
    return true;
}

std::string sfuse_cells() {
    Entry* e = cursor_entry();
    return e ? e->cells : std::string();
}
std::string sfuse_name() {
    Entry* e = cursor_entry();
    return e ? e->name : std::string();
}
int16_t sfuse_pin() {
    Entry* e = cursor_entry();
    return e ? e->pin : 0;
}
int16_t sfuse_fuse() {
    Entry* e = cursor_entry();
    return e ? e->fuse : 0;
}

// Cells count from 1. A blank stands for a position outside the entry.
char sfuse_cell(int16_t i) {
    Entry* e = cursor_entry();
    if (!e || i < 1 || i > static_cast<int16_t>(e->cells.size())) return ' ';
    return e->cells[i - 1];
}

// Refuses a position outside the entry instead of growing it, so a rule may address a second cell
// that a one-cell entry does not have.
bool sfuse_set_cell(int16_t i, char c) {
    Entry* e = cursor_entry();
    if (!e || i < 1 || i > static_cast<int16_t>(e->cells.size())) return false;
    e->cells[i - 1] = c;
    return true;
}

// The sort is stable: entries of equal name keep their list order, the latest added first.
void sfuse_sort_by_name() {
    Group* g = current_group();
    if (!g) return;
    std::stable_sort(g->entries.begin(), g->entries.end(),
                     [](const Entry& a, const Entry& b) { return a.name < b.name; });
    g->cursor = g->entries.empty() ? -1 : 0;
}

// Moves the entries of all groups into a single group of kind 255. The former kinds can't be found
// afterwards, so the rules and the listing by kind must come before it. The entries are still in
// group order until sfuse_sort_by_fuse runs.
bool sfuse_merge() {
    if (g_store.groups.empty()) return false;
    Group merged;
    merged.kind = 255;
    for (auto& g : g_store.groups)
        for (auto& e : g.entries) merged.entries.push_back(std::move(e));
    merged.cursor = merged.entries.empty() ? -1 : 0;
    g_store.groups.clear();
    g_store.groups.push_back(std::move(merged));
    g_store.current = 0;
    g_store.stream_entry = g_store.stream_cell = g_store.stream_bank = 0;
    return true;
}

// Rewinds the stream as well, since its position is an index into the old order.
void sfuse_sort_by_fuse() {
    Group* g = current_group();
    if (!g) return;
    std::stable_sort(g->entries.begin(), g->entries.end(),
                     [](const Entry& a, const Entry& b) { return a.fuse < b.fuse; });
    g->cursor = g->entries.empty() ? -1 : 0;
    g_store.stream_entry = g_store.stream_cell = g_store.stream_bank = 0;
}

// Hands out the cells of the current group entry by entry, then one character per bank record.
// Entries without cells are stepped over.
char next_special_fuse_char() {
    Group* g = current_group();
    if (g) {
        while (g_store.stream_entry < g->entries.size()) {
            const Entry& e = g->entries[g_store.stream_entry];
            if (g_store.stream_cell < e.cells.size()) return e.cells[g_store.stream_cell++];
            ++g_store.stream_entry;
            g_store.stream_cell = 0;
        }
    }
    const OutputBankGroup* banks = device_output_banks();
    if (!banks || g_store.stream_bank >= banks->records.size()) return ' ';
    char c = banks->records[g_store.stream_bank].fuse_char;
    // The position stays on a blank record, so further calls keep returning a blank and later
    // records are not reached.
    if (c == ' ') return ' ';
    ++g_store.stream_bank;
    return c;
}
