// The section loader: finds one section of the tree file from the current
// position, copies exactly its line count (from the library summary) into
// the line table, and keeps the loaded flags, the one-item series and the
// cursors over MACROs and section groups.
#include "lib/tree_loader.h"

#include "lib/tree_internal.h"

namespace {

TreeLoaderState g_loader;

// Where the next item of each one-item series is searched from.
std::array<int32_t, KIND_COUNT> g_item_resume{};
// A CONDITIONS record has been passed inside the current STATE section.
int16_t g_conditions_passed = 0;

// What the last search found: the section's line count, the file line of its
// first record, and for a section group its kind and number in the part.
struct FoundSection {
    int32_t count = -1;
    int32_t start = 0;
    int16_t k = 0;
    int16_t code = 0;
};
FoundSection g_found;

bool loaded_flag_known(int16_t section) {
    switch (section) {
    case 0: case 10: case 15: case 17: case 18: case 19: case 24: case 26: case 28:
    case 42: case 45: case 47: case 55: case 56: case 1000:
        return true;
    default:
        return false;
    }
}

// The order table of a part the summary does not describe: no sections.
const SectionOrder no_sections{};

// The counts of the current part from the library summary.
struct PartInfo {
    bool valid = false;
    int16_t pin_lines = 0, group_lines = 0, macref_lines = 0, signature_lines = 0, collector_lines = 0;
    int16_t equations_lines = 0, state_lines = 0, simulation_lines = 0;
    int16_t head_lines = 2;
    int16_t equation_count = 0, statement_count = 0, state_item_count = 0, conditions_item_count = 0;
    int16_t macref_count = 0, group_count = 0;
    const counted_vector<int16_t>* equation_lines = nullptr;
    const counted_vector<int16_t>* statement_lines = nullptr;
    const counted_vector<int16_t>* state_item_lines = nullptr;
    const counted_vector<int16_t>* conditions_item_lines = nullptr;
    const SectionOrder* order = &no_sections;
};

PartInfo part_info_of(const PartSummary& s, int16_t head_lines) {
    PartInfo p;
    p.valid = true;
    p.pin_lines = s.pin_lines;
    p.group_lines = s.group_lines;
    p.macref_lines = s.macref_lines;
    p.signature_lines = s.signature_lines;
    p.collector_lines = s.collector_lines;
    p.equations_lines = s.equations_lines;
    p.state_lines = s.state_lines;
    p.simulation_lines = s.simulation_lines;
    p.head_lines = head_lines;
    p.equation_count = s.equation_count;
    p.statement_count = s.statement_count;
    p.state_item_count = s.state_item_count;
    p.conditions_item_count = s.conditions_item_count;
    p.macref_count = s.macref_count;
    p.group_count = s.group_count;
    p.equation_lines = &s.equation_line_counts;
    p.statement_lines = &s.statement_line_counts;
    p.state_item_lines = &s.state_item_line_counts;
    p.conditions_item_lines = &s.conditions_item_line_counts;
    p.order = &s.section_order;
    return p;
}

const MacroSummary* macro_summary_at(int16_t index) {
    const DesignSummary& s = tree_library_summary();
    if (index < 0 || index >= s.macro_count || index >= TREE_MAX_MACROS) return nullptr;
    return s.macros[static_cast<std::size_t>(index)].get();
}

PartInfo current_part() {
    const DesignSummary& s = tree_library_summary();
    int16_t cursor = g_loader.macro_cursor;
    if (cursor >= 1 && cursor <= s.macro_count) {
        const MacroSummary* m = macro_summary_at(static_cast<int16_t>(cursor - 1));
        if (m) return part_info_of(*m, m->macro_line_lines);
        return PartInfo{};
    }
    return part_info_of(s, s.chip_line_lines);
}

int16_t count_at(const counted_vector<int16_t>* counts, int32_t index) {
    if (!counts || index < 0 || index >= static_cast<int32_t>(counts->size())) return 0;
    return (*counts)[static_cast<std::size_t>(index)];
}

int16_t kind_of_code(int16_t code) {
    return code == TC_EQUATIONS ? KIND_EQUATION : code == TC_STATE ? KIND_STATE_ITEM : KIND_STATEMENT;
}

int16_t& sections_found(int16_t code) {
    if (code == TC_EQUATIONS) return g_loader.equation_sections_found;
    if (code == TC_STATE) return g_loader.state_sections_found;
    return g_loader.sim_sections_found;
}

// Index of the k-th (1-based) section entry of the code in the part's order.
int16_t order_index(const PartInfo& p, int16_t code, int16_t k) {
    if (!p.valid || k < 1) return -1;
    int16_t seen = 0;
    for (int16_t i = 0; i < p.order->count && i < TREE_MAX_SECTION_ORDER; ++i) {
        if (p.order->codes[static_cast<std::size_t>(i)] == code && ++seen == k) return i;
    }
    return -1;
}

int32_t whole_block_lines(const PartInfo& p) {
    int32_t n = p.head_lines + 2 + p.pin_lines;
    if (p.macref_lines > 0) n += p.macref_lines + 1;
    n += p.group_lines;
    if (p.equations_lines > 0) n += p.equations_lines + 1;
    if (p.state_lines > 0) n += p.state_lines + 1;
    if (p.simulation_lines > 0) n += p.simulation_lines + 1;
    n += p.signature_lines + p.collector_lines;
    return n;
}

int16_t item_series_kind(int16_t section) {
    switch (section) {
    case SEC_NEXT_EQUATION: return KIND_EQUATION;
    case SEC_NEXT_STATE_ITEM: return KIND_STATE_ITEM;
    case SEC_NEXT_CONDITIONS_ITEM: return KIND_CONDITIONS_ITEM;
    case SEC_NEXT_STATEMENT: return KIND_STATEMENT;
    default: return -1;
    }
}

int16_t item_sentinel(int16_t kind) {
    switch (kind) {
    case KIND_EQUATION: return TS_EQUATIONS;
    case KIND_STATEMENT: return TS_SIMULATION;
    default: return TS_STATE;
    }
}

bool header_passed() { return g_loader.loaded[0] != 0; }

bool is_pin_code(int16_t code) {
    switch (code) {
    case 1: case 18: case 26: case 31: case 37: case 73: case 74: case 75: case 351: case 600:
        return true;
    default:
        return false;
    }
}

// Line count of a section of kind code (26/28/42 style) found as the k-th of
// its kind in the part, or -1 when the part has no such section.
int32_t group_section_lines(const PartInfo& p, int16_t code, int16_t k) {
    int16_t i = order_index(p, code, k);
    if (i < 0) return -1;
    if (g_loader.one_item_mode) {
        if (code == TC_STATE) {
            int32_t base = tree_part_section_item_base(code, k, 0);
            return count_at(p.state_item_lines, base);
        }
        return 1;
    }
    return static_cast<int32_t>(p.order->lines[static_cast<std::size_t>(i)]) + 1;
}

// The search's test and line count for one record; -1 when it is no match.
int32_t match(int16_t section, const TreeRecordRead& r, const PartInfo& p) {
    const DesignSummary& s = tree_library_summary();
    switch (section) {
    case SEC_HEADER:
        return (r.code >= 85 && r.code <= 90) ? 6 : -1;
    case SEC_MACRO_HEAD:
    case SEC_MACRO_BLOCK: {
        if (r.code != TC_MACRO) return -1;
        if (g_loader.loaded[section == SEC_MACRO_HEAD ? 10 : 55]) return -1;
        const MacroSummary* m = macro_summary_at(g_loader.macro_cursor);
        if (!m) return -1;
        if (section == SEC_MACRO_HEAD) return 3 + m->pin_lines;
        return whole_block_lines(part_info_of(*m, m->macro_line_lines));
    }
    case SEC_CHIP_PART:
    case SEC_CHIP:
        if (!header_passed() || g_loader.loaded[15] || g_loader.loaded[17] || g_loader.loaded[18]) return -1;
        if (section == SEC_CHIP_PART) return r.code == TC_CHIP ? s.chip_line_lines + s.pin_lines + 1 : -1;
        return r.code == TC_NAME ? s.chip_line_lines : -1;
    case SEC_PINS:
        if (!header_passed() || g_loader.loaded[18]) return -1;
        // An empty first list is its sentinel alone.
        if (!is_pin_code(r.code) && r.level != TS_PIN_LIST) return -1;
        return s.pin_lines;
    case SEC_GROUPS:
        return r.code == TC_GROUP ? p.group_lines : -1;
    case SEC_MACREFS:
        return (!g_loader.loaded[24] && r.code == TC_MACREF) ? p.macref_lines : -1;
    case SEC_SIGNATURE:
        return r.code == TC_SIGNATURE ? p.signature_lines : -1;
    case SEC_COLLECTOR:
        return r.code == TC_COLLECTOR ? p.collector_lines : -1;
    case SEC_EQUATIONS:
    case SEC_STATE:
    case SEC_SIMULATION: {
        int16_t code = section == SEC_EQUATIONS ? TC_EQUATIONS : section == SEC_STATE ? TC_STATE : TC_SIMULATION;
        if (r.code != code) return -1;
        return group_section_lines(p, code, static_cast<int16_t>(sections_found(code) + 1));
    }
    case SEC_NEXT_SECTION:
        if (r.code != TC_EQUATIONS && r.code != TC_STATE && r.code != TC_SIMULATION) return -1;
        return group_section_lines(p, r.code, static_cast<int16_t>(sections_found(r.code) + 1));
    case SEC_DESIGN_PART:
        if (!header_passed() || g_loader.loaded[15] || g_loader.loaded[19] || g_loader.loaded[45] ||
            g_loader.loaded[47] || !g_loader.no_group_loaded_yet || r.code != TC_CHIP)
            return -1;
        return whole_block_lines(part_info_of(s, s.chip_line_lines));
    case SEC_WHOLE_FILE:
        return s.file_lines;
    default: {
        int16_t kind = item_series_kind(section);
        if (kind < 0) return -1;
        if (kind == KIND_CONDITIONS_ITEM) {
            if (!g_loader.inside[kind] || !g_conditions_passed || r.level != g_loader.level[kind]) return -1;
        } else if (!g_loader.inside[kind] || r.level != g_loader.level[kind]) {
            return -1;
        }
        const counted_vector<int16_t>* counts = kind == KIND_EQUATION     ? p.equation_lines
                                                : kind == KIND_STATEMENT  ? p.statement_lines
                                                : kind == KIND_STATE_ITEM ? p.state_item_lines
                                                                          : p.conditions_item_lines;
        return count_at(counts, g_loader.base[kind] + g_loader.counter[kind]);
    }
    }
}

// Reads the section's remaining lines into the table after its first record.
int16_t fill_table(TreeRecordRead first, int32_t count) {
    if (count <= 0 || count > UINT16_MAX) return 29;
    line_table_alloc(static_cast<uint16_t>(count));
    line_set(0, first.level, first.code, std::move(first.text));
    // A line of the section that could not be read.
    if (line_table_read(1) < count) {
        line_table_free();
        return 3;
    }
    line_set_cursor(0);
    return 0;
}

void begin_series(int16_t kind, int16_t level, int16_t code, int16_t k, int32_t start_line) {
    g_loader.inside[kind] = 1;
    g_loader.level[kind] = level;
    g_loader.counter[kind] = (kind == KIND_STATE_ITEM || kind == KIND_CONDITIONS_ITEM) ? 1 : 0;
    g_loader.base[kind] = tree_part_section_item_base(code, k, 0);
    g_loader.section_items[kind] = tree_part_section_items(code, k, 0);
    if (kind == KIND_STATE_ITEM) {
        g_conditions_passed = 0;
        g_loader.inside[KIND_CONDITIONS_ITEM] = 0;
        g_loader.level[KIND_CONDITIONS_ITEM] = level;
        g_loader.counter[KIND_CONDITIONS_ITEM] = 1;
        g_loader.base[KIND_CONDITIONS_ITEM] = tree_part_section_item_base(code, k, 1);
        g_loader.section_items[KIND_CONDITIONS_ITEM] = tree_part_section_items(code, k, 1);
        g_loader.series_ended[KIND_CONDITIONS_ITEM] = 0;
        g_loader.inside[KIND_CONDITIONS_ITEM] = g_loader.section_items[KIND_CONDITIONS_ITEM] > 1 ? 1 : 0;
        // The CONDITIONS items are searched from the STATE record on, past
        // the STATE items, whatever has been loaded in between.
        g_item_resume[KIND_CONDITIONS_ITEM] = start_line;
    }
    g_loader.series_ended[kind] = 0;
    g_item_resume[kind] = tree_file_state().line_number;
}

void reset_series_counters(int16_t kind) {
    g_loader.counter[kind] = (kind == KIND_STATE_ITEM || kind == KIND_CONDITIONS_ITEM) ? 1 : 0;
    g_loader.inside[kind] = 0;
}

}  // namespace

TreeLoaderState& tree_loader_state() { return g_loader; }

const MacroSummary* tree_current_macro_summary() {
    const DesignSummary& s = tree_library_summary();
    int16_t cursor = g_loader.macro_cursor;
    if (cursor >= 1 && cursor <= s.macro_count) return macro_summary_at(static_cast<int16_t>(cursor - 1));
    return nullptr;
}

int16_t tree_part_section_lines(int16_t code, int16_t k) {
    PartInfo p = current_part();
    int16_t i = order_index(p, code, k);
    return i < 0 ? 0 : p.order->lines[static_cast<std::size_t>(i)];
}

int16_t tree_part_section_items(int16_t code, int16_t k, int16_t which) {
    PartInfo p = current_part();
    int16_t i = order_index(p, code, k);
    if (i < 0) return 0;
    return which ? p.order->conditions[static_cast<std::size_t>(i)] : p.order->items[static_cast<std::size_t>(i)];
}

int16_t tree_part_section_item_base(int16_t code, int16_t k, int16_t which) {
    PartInfo p = current_part();
    int32_t base = 0;
    int16_t seen = 0;
    for (int16_t i = 0; p.valid && i < p.order->count && i < TREE_MAX_SECTION_ORDER; ++i) {
        if (p.order->codes[static_cast<std::size_t>(i)] != code) continue;
        if (++seen == k) break;
        base += which ? p.order->conditions[static_cast<std::size_t>(i)] : p.order->items[static_cast<std::size_t>(i)];
    }
    return static_cast<int16_t>(base > INT16_MAX ? INT16_MAX : base);
}

void tree_set_one_item_mode(int16_t on) { g_loader.one_item_mode = on ? 1 : 0; }
int16_t tree_one_item_mode() { return g_loader.one_item_mode; }

int16_t tree_section_loaded(int16_t section) {
    if (!loaded_flag_known(section)) return -1;
    return g_loader.loaded[static_cast<std::size_t>(section)];
}

// The search of a load (step 6): from the current position, or from where
// the scan saw the section, the first record that meets the section's test.
// Its line count and place are left in g_found for tree_load_section.
std::optional<TreeRecordRead> tree_find_section(int16_t section) {
    g_found = FoundSection{};
    TreeFileState& file = tree_file_state();
    if (!file.file) return std::nullopt;
    int16_t kind = item_series_kind(section);
    bool group_section = section == SEC_EQUATIONS || section == SEC_STATE || section == SEC_SIMULATION;
    PartInfo part = current_part();
    int16_t found_k = 0;
    int16_t found_code = 0;

    // The groups of the current part are found where the scan saw them.
    if (group_section) {
        found_code = section == SEC_EQUATIONS ? TC_EQUATIONS : section == SEC_STATE ? TC_STATE : TC_SIMULATION;
        found_k = static_cast<int16_t>(sections_found(found_code) + 1);
        int16_t i = order_index(part, found_code, found_k);
        if (i < 0) return std::nullopt;
        tree_seek_line(part.order->starts[static_cast<std::size_t>(i)]);
    }
    if (file.line_number < 3) tree_seek_line(3);
    // The header and the CHIP block stand where the scan saw them, whatever
    // was read before (MACROs passed over, say).
    if (section == SEC_HEADER) tree_seek_line(3);
    const DesignSummary& lib_summary = tree_library_summary();
    bool chip_search = section == SEC_CHIP_PART || section == SEC_CHIP || section == SEC_DESIGN_PART ||
                       (section == SEC_PINS && !g_loader.loaded[17]);
    // The next MACRO stands where the scan saw it, also after the rewind at
    // the end of an item series of the MACRO before it.
    if (section == SEC_MACRO_HEAD || section == SEC_MACRO_BLOCK) {
        const MacroSummary* next = macro_summary_at(g_loader.macro_cursor);
        if (next && next->start_line > 0) tree_seek_line(next->start_line);
    }
    // A part's GROUP, MACREF, SIGNATURE and COLLECTOR blocks are searched
    // within the part: after a rewind the search does not begin in an
    // earlier MACRO and take that MACRO's block.
    if (section == SEC_GROUPS || section == SEC_MACREFS || section == SEC_SIGNATURE || section == SEC_COLLECTOR) {
        const MacroSummary* macro = tree_current_macro_summary();
        int32_t part_start = macro ? macro->start_line : lib_summary.chip_start_line;
        if (part_start > file.line_number) tree_seek_line(part_start);
    }
    if (chip_search && lib_summary.chip_start_line > file.line_number) {
        tree_seek_line(lib_summary.chip_start_line);
        g_loader.loaded[0] = 1;
    }

    TreeRecordRead first;
    int32_t count = -1;
    int32_t section_start = 0;
    int16_t sentinel = kind >= 0 ? item_sentinel(kind) : 0;
    for (;;) {
        section_start = file.line_number;
        tree_read_next_record(first);
        if (first.at_end) break;
        if (first.level == TS_HEADER || first.level == TS_HEADER_ALT) g_loader.loaded[0] = 1;
        if (kind == KIND_STATE_ITEM || kind == KIND_CONDITIONS_ITEM) {
            if (first.code == TC_CONDITIONS) {
                g_conditions_passed = 1;
                if (kind == KIND_STATE_ITEM) break;  // the STATE items end at CONDITIONS
                continue;
            }
        }
        if (section == SEC_PINS && !g_loader.loaded[17] && header_passed() && is_pin_code(first.code) &&
            !g_loader.loaded[18]) {
            // The CHIP name and device records stand before the pins.
            tree_read_next_record();
            first = tree_read_next_record();
            if (first.at_end) break;
            count = tree_library_summary().pin_lines;
            break;
        }
        count = match(section, first, part);
        if (count >= 0) break;
        if (first.level == TS_END && first.code == TS_END) break;
        if (kind >= 0 && first.level == sentinel) break;
        if (group_section) break;  // the noted place held no such section
    }
    if (count <= 0 || first.at_end) return std::nullopt;
    g_found.count = count;
    g_found.start = section_start;
    g_found.k = found_k;
    g_found.code = found_code;
    return first;
}

int16_t tree_load_section(int16_t section) {
    int16_t kind = item_series_kind(section);
    bool group_section = section == SEC_EQUATIONS || section == SEC_STATE || section == SEC_SIMULATION;
    if (section == SEC_HEADER) {
        if (g_loader.header_loaded) return 0;
    } else if (section != SEC_NEXT_SECTION && kind < 0 && !group_section && tree_section_loaded(section) != 0) {
        return 0;
    }
    // A section group is loaded again for each further group of its kind in
    // the current part; a part without a further one is answered 1.
    if (group_section && g_loader.loaded[static_cast<std::size_t>(section)]) {
        int16_t code = section == SEC_EQUATIONS ? TC_EQUATIONS : section == SEC_STATE ? TC_STATE : TC_SIMULATION;
        if (g_loader.loaded[1000] || g_loader.read_all_mode) return 0;
        if (order_index(current_part(), code, static_cast<int16_t>(sections_found(code) + 1)) < 0) return 1;
    }

    line_table_free();
    TreeFileState& file = tree_file_state();
    if (!file.file) {
        int16_t status = tree_reopen_at_resume();
        if (status != 0) return status;
    }

    if (kind >= 0 && g_loader.one_item_mode) {
        if (g_loader.series_ended[kind]) {
            g_loader.series_ended[kind] = 0;
            reset_series_counters(kind);
            tree_rewind();
            return 1;
        }
        bool any_ended = false;
        for (int16_t k = 0; k < KIND_COUNT; ++k) any_ended = any_ended || g_loader.series_ended[k];
        if (!any_ended && g_loader.rewind_before_next_group) {
            tree_rewind();
            g_loader.rewind_before_next_group = 0;
        }
    }
    if (kind >= 0) {
        // An item series that was never begun has nothing to hand out.
        bool begun = g_loader.inside[kind] != 0;
        if (!g_loader.one_item_mode || !begun) return 1;
        if (g_loader.counter[kind] >= g_loader.section_items[kind]) {
            g_loader.series_ended[kind] = 0;
            reset_series_counters(kind);
            return 1;
        }
        if (g_item_resume[kind] > 0) tree_seek_line(g_item_resume[kind]);
    }

    int32_t noted = file.line_number;
    std::optional<TreeRecordRead> found = tree_find_section(section);
    if (!found) {
        tree_seek_line(noted);
        return 1;
    }
    int32_t section_start = g_found.start;
    int16_t found_k = g_found.k;
    int16_t found_code = g_found.code;
    int16_t status = fill_table(std::move(*found), g_found.count);
    if (status != 0) return status;

    switch (section) {
    case SEC_HEADER:
        g_loader.loaded[0] = g_loader.header_loaded = 1;
        // Reading the header late does not move the reading back.
        if (noted > file.line_number) tree_seek_line(noted);
        break;
    case SEC_MACRO_HEAD:
        if (g_loader.macro_cursor + 1 >= tree_library_summary().macro_count) g_loader.loaded[10] = 1;
        tree_reset_part();
        break;
    case SEC_CHIP_PART:
    case SEC_PINS:
        if (section == SEC_CHIP_PART) g_loader.loaded[15] = g_loader.loaded[17] = 1;
        g_loader.loaded[18] = 1;
        // The design part becomes current, whether or not its MACROs were read.
        g_loader.macro_cursor = static_cast<int16_t>(tree_library_summary().macro_count + 1);
        tree_reset_part();
        break;
    case SEC_CHIP: case SEC_GROUPS: case SEC_MACREFS: case SEC_SIGNATURE: case SEC_COLLECTOR:
        g_loader.loaded[static_cast<std::size_t>(section)] = 1;
        break;
    case SEC_EQUATIONS: case SEC_STATE: case SEC_SIMULATION: case SEC_NEXT_SECTION: {
        int16_t code = group_section ? found_code : line_code(0);
        int16_t k = group_section ? found_k : static_cast<int16_t>(sections_found(code) + 1);
        sections_found(code) = k;
        int16_t flag = code == TC_EQUATIONS ? SEC_EQUATIONS : code == TC_STATE ? SEC_STATE : SEC_SIMULATION;
        g_loader.loaded[static_cast<std::size_t>(flag)] = 1;
        g_loader.no_group_loaded_yet = 0;
        g_loader.found_code = code;
        if (section == SEC_NEXT_SECTION && g_loader.read_all_mode) g_loader.rewind_before_next_group = 1;
        begin_series(kind_of_code(code), line_level(0), code, k, section_start);
        break;
    }
    case SEC_MACRO_BLOCK:
        g_loader.loaded[19] = g_loader.loaded[24] = g_loader.loaded[26] = g_loader.loaded[28] = 1;
        g_loader.loaded[42] = g_loader.loaded[45] = g_loader.loaded[47] = 1;
        if (g_loader.macro_cursor + 1 >= tree_library_summary().macro_count) g_loader.loaded[55] = 1;
        break;
    case SEC_DESIGN_PART:
        for (int16_t f : {45, 24, 42, 28, 26, 18, 17, 15, 56, 47}) g_loader.loaded[static_cast<std::size_t>(f)] = 1;
        for (uint16_t i = 0; i < line_count(); ++i)
            if (line_code(static_cast<int16_t>(i)) == TC_GROUP) g_loader.loaded[19] = 1;
        break;
    case SEC_WHOLE_FILE:
        for (int16_t f : {0, 10, 15, 17, 18, 19, 24, 26, 28, 42, 45, 47, 55, 56, 1000})
            g_loader.loaded[static_cast<std::size_t>(f)] = 1;
        break;
    default:
        if (kind >= 0) {
            g_item_resume[kind] = file.line_number;
            ++g_loader.counter[kind];
            int16_t end = g_loader.section_items[kind];
            if (g_loader.counter[kind] >= end) {
                g_loader.series_ended[kind] = 1;
                g_loader.counter[kind] = (kind == KIND_STATE_ITEM || kind == KIND_CONDITIONS_ITEM) ? 1 : 0;
                g_loader.inside[kind] = 0;
            }
        }
        break;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Resets.

void tree_reset_loader() {
    int16_t one_item = g_loader.one_item_mode;
    g_loader = TreeLoaderState{};
    g_loader.one_item_mode = one_item;
    g_loader.no_group_loaded_yet = 1;
    g_item_resume = {};
    g_conditions_passed = 0;
    tree_status_unread();
    tree_reset_design_flags();
}

void tree_reset_part_cursors() {
    g_loader.macref_cursor = 0;
    g_loader.group_cursor = 0;
    g_loader.equation_group_cursor = 0;
    g_loader.state_group_cursor = 0;
    g_loader.sim_group_cursor = 0;
    g_loader.counter = {};
    g_loader.counter[KIND_STATE_ITEM] = 1;
    g_loader.counter[KIND_CONDITIONS_ITEM] = 1;
    tree_reset_access_state();
}

void tree_reset_part() {
    for (int16_t f : {19, 24, 26, 28, 42, 45, 47, 55}) g_loader.loaded[static_cast<std::size_t>(f)] = 0;
    g_loader.series_ended[KIND_EQUATION] = 0;
    g_loader.series_ended[KIND_STATEMENT] = 0;
    g_loader.inside = {};
    g_loader.equation_sections_found = 0;
    g_loader.state_sections_found = 0;
    g_loader.sim_sections_found = 0;
    g_loader.no_group_loaded_yet = 1;
    g_item_resume = {};
    tree_reset_part_cursors();
}

// ---------------------------------------------------------------------------
// MACRO cursor and part counts.

namespace {
MacroTable* macro_table() {
    DesignRoot* root = tree_design_root();
    return root ? root->macros.get() : nullptr;
}
ChipRecord* chip_record() {
    DesignRoot* root = tree_design_root();
    return root ? root->chip.get() : nullptr;
}
}  // namespace

int16_t tree_macro_cursor() { return g_loader.macro_cursor; }
void tree_step_macro_cursor() {
    if (g_loader.macro_cursor < INT16_MAX) ++g_loader.macro_cursor;
}

MacroRecord* tree_next_macro() {
    MacroTable* table = macro_table();
    if (!table || g_loader.macro_cursor < 0 || g_loader.macro_cursor >= table->count ||
        g_loader.macro_cursor >= static_cast<int16_t>(table->records.size()))
        return nullptr;
    ++g_loader.macro_cursor;
    return &table->records[static_cast<std::size_t>(g_loader.macro_cursor - 1)];
}

MacroRecord* tree_current_macro() {
    MacroTable* table = macro_table();
    int16_t cursor = g_loader.macro_cursor;
    if (!table || cursor < 1 || cursor > table->count || cursor > static_cast<int16_t>(table->records.size()))
        return nullptr;
    return &table->records[static_cast<std::size_t>(cursor - 1)];
}

int16_t tree_equation_count() { return current_part().equation_count; }
int16_t tree_state_item_count() { return current_part().state_item_count; }
int16_t tree_conditions_item_count() { return current_part().conditions_item_count; }
int16_t tree_statement_count() { return current_part().statement_count; }
int16_t tree_macref_count() { return current_part().macref_count; }

SectionGroups* tree_current_section_groups() {
    DesignRoot* root = tree_design_root();
    if (!root) return nullptr;
    if (MacroRecord* macro = tree_current_macro()) {
        return tree_section_groups_empty(&macro->sections) ? nullptr : &macro->sections;
    }
    return root->sections.get();
}

MacrefRecord* tree_next_macref_record() {
    SectionGroups* groups = tree_current_section_groups();
    if (!groups || g_loader.macref_cursor >= static_cast<int16_t>(groups->macrefs.size())) return nullptr;
    return &groups->macrefs[static_cast<std::size_t>(g_loader.macref_cursor++)];
}

namespace {
template <class V> auto* next_in(V& v, int16_t& cursor) {
    using T = typename V::value_type;
    if (cursor >= static_cast<int16_t>(v.size())) return static_cast<T*>(nullptr);
    return &v[static_cast<std::size_t>(cursor++)];
}
template <class V> auto* current_in(V& v, int16_t cursor) {
    using T = typename V::value_type;
    if (cursor < 1 || cursor > static_cast<int16_t>(v.size())) return static_cast<T*>(nullptr);
    return &v[static_cast<std::size_t>(cursor - 1)];
}
}  // namespace

EquationGroup* tree_next_equation_group() {
    SectionGroups* g = tree_current_section_groups();
    return g ? next_in(g->equations, g_loader.equation_group_cursor) : nullptr;
}
StateGroup* tree_next_state_group() {
    SectionGroups* g = tree_current_section_groups();
    return g ? next_in(g->states, g_loader.state_group_cursor) : nullptr;
}
SimGroup* tree_next_sim_group() {
    SectionGroups* g = tree_current_section_groups();
    return g ? next_in(g->simulations, g_loader.sim_group_cursor) : nullptr;
}
EquationGroup* tree_current_equation_group() {
    SectionGroups* g = tree_current_section_groups();
    return g ? current_in(g->equations, g_loader.equation_group_cursor) : nullptr;
}
StateGroup* tree_current_state_group() {
    SectionGroups* g = tree_current_section_groups();
    return g ? current_in(g->states, g_loader.state_group_cursor) : nullptr;
}
SimGroup* tree_current_sim_group() {
    SectionGroups* g = tree_current_section_groups();
    return g ? current_in(g->simulations, g_loader.sim_group_cursor) : nullptr;
}

GroupRecord* tree_next_group() {
    counted_vector<GroupRecord>* groups = nullptr;
    if (MacroRecord* macro = tree_current_macro())
        groups = &macro->groups;
    else if (ChipRecord* chip = chip_record())
        groups = &chip->groups;
    if (!groups) return nullptr;
    return next_in(*groups, g_loader.group_cursor);
}

ItemRecord* tree_chip_signature_item() {
    ChipRecord* chip = chip_record();
    return chip ? chip->signature.get() : nullptr;
}
ItemRecord* tree_chip_collector_item() {
    ChipRecord* chip = chip_record();
    return chip ? chip->collector.get() : nullptr;
}
ItemRecord* tree_macro_signature_item() {
    MacroRecord* macro = tree_current_macro();
    return macro ? macro->signature.get() : nullptr;
}
ItemRecord* tree_macro_collector_item() {
    MacroRecord* macro = tree_current_macro();
    return macro ? macro->collector.get() : nullptr;
}
ItemRecord* tree_signature_item() { return tree_current_macro() ? tree_macro_signature_item() : tree_chip_signature_item(); }
ItemRecord* tree_collector_item() { return tree_current_macro() ? tree_macro_collector_item() : tree_chip_collector_item(); }

void tree_prepare_groups(int16_t code) {
    DesignRoot* root = tree_design_root();
    if (!root) return;
    PartInfo p = current_part();
    if (!p.valid) return;
    int16_t sections = 0;
    for (int16_t i = 0; i < p.order->count && i < TREE_MAX_SECTION_ORDER; ++i)
        if (p.order->codes[static_cast<std::size_t>(i)] == code) ++sections;
    if (sections <= 0) return;
    SectionGroups* groups = nullptr;
    if (MacroRecord* macro = tree_current_macro()) {
        groups = &macro->sections;
    } else {
        if (!root->sections) root->sections = counted_new<SectionGroups>();
        groups = root->sections.get();
    }
    if (code == TC_EQUATIONS && groups->equations.empty()) {
        groups->equations.resize(static_cast<std::size_t>(sections));
        groups->equation_count = sections;
    } else if (code == TC_SIMULATION && groups->simulations.empty()) {
        groups->simulations.resize(static_cast<std::size_t>(sections));
        groups->simulation_count = sections;
    } else if (code == TC_STATE && groups->states.empty()) {
        groups->states.resize(static_cast<std::size_t>(sections));
        groups->state_count = sections;
    }
}

void tree_restart_groups(int16_t code) {
    sections_found(code) = 0;
    if (code == TC_EQUATIONS) {
        g_loader.equation_group_cursor = 0;
        g_loader.loaded[SEC_EQUATIONS] = 0;
    } else if (code == TC_SIMULATION) {
        g_loader.sim_group_cursor = 0;
        g_loader.loaded[SEC_SIMULATION] = 0;
    } else {
        g_loader.state_group_cursor = 0;
        g_loader.loaded[SEC_STATE] = 0;
    }
}

int16_t tree_part_section_trailing_switch(int16_t k) {
    PartInfo p = current_part();
    int16_t i = order_index(p, TC_EQUATIONS, k);
    return i < 0 ? 0 : p.order->trailing_switch[static_cast<std::size_t>(i)];
}
