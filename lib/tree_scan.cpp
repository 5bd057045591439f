// The first scan: one walk over the whole tree file that checks its block
// structure and fills a DesignSummary with the counts and line counts from
// which the section loader later sizes and finds every section.
#include "lib/tree_scan.h"

#include <cstring>

#include "lib/symbol_table.h"
#include "lib/tree_internal.h"

namespace {

DesignSummary g_library_summary;
DesignSummary* g_summary_in_use = nullptr;

constexpr int32_t BLOCK_RECORD_LIMIT = 1000000;

bool is_equation_head(int16_t code) {
    return code == 10 || code == 24 || code == 35 || code == 40 || code == 700 || code == 701;
}
bool is_section_code(int16_t code) { return code == 65 || code == 71 || code == 81 || code == 523 || code == 524; }

// A file that breaks the block structure ends the scan through this.
struct Broken {};

// The counts of one part (a MACRO or the design part), gathered in 32 bits
// so that a file too large for the int16 fields is refused, not wrapped.
struct PartCounts {
    int32_t group_count = 0, macref_count = 0, signature_count = 0, collector_count = 0;
    int32_t equation_sections = 0, state_sections = 0, simulation_sections = 0;
    int32_t state_assignment_lines = 0;
    std::vector<int32_t> equation_lines, statement_lines, state_item_lines, conditions_item_lines;
    int32_t pin_lines = 0, group_lines = 0, macref_lines = 0, signature_lines = 0, collector_lines = 0;
    int32_t equations_lines = 0, state_lines = 0, simulation_lines = 0;
    std::array<int32_t, TREE_MAX_SECTION_ORDER> order_codes{}, order_lines{}, order_items{}, order_conditions{}, order_starts{}, order_trailing{};
    int32_t order_count = 0;
};

// Counts beyond the int16 fields saturate: such a section is then too large
// to load whole, which the line table refuses as it refuses any oversized one.
int16_t to16(int32_t v) {
    if (v > INT16_MAX) return INT16_MAX;
    if (v < INT16_MIN) return INT16_MIN;
    return static_cast<int16_t>(v);
}

counted_vector<int16_t> to_array(const std::vector<int32_t>& counts) {
    counted_vector<int16_t> out;
    // One counted block holds the counts of a part; more items than that
    // are no design the line table could ever load.
    if (counts.size() * sizeof(int16_t) > 65530) throw Broken{};
    out.reserve(counts.size());
    for (int32_t c : counts) out.push_back(to16(c));
    return out;
}

class Scanner {
public:
    TreeRecordView cur;
    int32_t records = 0;  // records read after the header sentinel
    int32_t block = 0;

    int32_t start_line = 0;  // file line of the current record
    TreeFileState& file = tree_file_state();
    void next() {
        if (file.text_too_long) throw Broken{};
        start_line = file.line_number;
        tree_read_next_record(cur);
        if (cur.at_end) throw Broken{};
        if (++block > BLOCK_RECORD_LIMIT) throw Broken{};
        ++records;
    }
    void begin_block() { block = 0; }

    // Records while the level is at least L and not -3; the sentinel counted.
    void pin_list_from_current(int32_t level, int32_t& lines) {
        while (cur.level >= level && cur.level != TS_PIN_LIST) {
            ++lines;
            next();
        }
        // A pin list ends with its sentinel; anything else is a broken block.
        if (cur.level != TS_PIN_LIST) throw Broken{};
        ++lines;
    }

    void header_blocks(int32_t& pin_lines, int32_t* blocks, int32_t* lists) {
        while (cur.code == TC_CHIP) {
            begin_block();
            next();  // name record
            int32_t level = cur.level;
            if (blocks) ++*blocks;
            if (lists) ++*lists;
            next();  // device or type record
            next();
            pin_list_from_current(level, pin_lines);
            last_level = level;
            next();
        }
    }
    int32_t last_level = 0;

    void groups(PartCounts& p) {
        while (cur.code == TC_GROUP) {
            begin_block();
            ++p.group_count;
            next();  // name record
            p.group_lines += 2;
            do {
                next();
                ++p.group_lines;
            } while (cur.level != TS_GROUP);
            next();
        }
    }

    void macrefs(PartCounts& p) {
        while (cur.code == TC_MACREF) {
            begin_block();
            ++p.macref_count;
            next();
            next();
            p.macref_lines += 3;
            do {
                next();
                ++p.macref_lines;
            } while (cur.level != TS_MACREF);
            next();
        }
    }

    void signature_collector(PartCounts& p, int32_t collector_lines) {
        if (cur.code == TC_SIGNATURE) {
            ++p.signature_count;
            p.signature_lines += 3;
            next();
            next();
            next();
        }
        if (cur.code == TC_COLLECTOR) {
            ++p.collector_count;
            p.collector_lines += collector_lines;
            for (int32_t i = 0; i < collector_lines; ++i) next();
        }
    }

    void sections(PartCounts& p) {
        while (is_section_code(cur.code)) {
            begin_block();
            if (p.order_count >= TREE_MAX_SECTION_ORDER) throw Broken{};
            int32_t k = p.order_count++;
            p.order_codes[k] = cur.code;
            p.order_lines[k] = 0;
            p.order_starts[k] = start_line;
            int32_t level = cur.level;
            if (cur.code == TC_EQUATIONS) {
                ++p.equation_sections;
                int32_t lines = 1, held = 0, items = 0, last_switch = 0;
                bool have = false;
                for (next(); cur.level != TS_EQUATIONS; next()) {
                    ++lines;
                    if (is_equation_head(cur.code) && cur.level == level) {
                        p.equation_lines.push_back(1 + held);
                        held = 0;
                        have = true;
                        ++items;
                    } else if (cur.code == TC_MINIMIZE_ON || cur.code == TC_MINIMIZE_OFF) {
                        ++held;
                        last_switch = cur.code;
                    } else {
                        // The first record after the EQUATIONS record must
                        // begin an equation.
                        if (!have) throw Broken{};
                        ++p.equation_lines.back();
                    }
                }
                p.order_lines[k] = lines;
                p.order_items[k] = items;
                p.order_trailing[k] = held > 0 ? last_switch : 0;
                p.equations_lines += lines;
            } else if (cur.code == TC_STATE) {
                ++p.state_sections;
                int32_t lines = 1;
                bool conditions = false;
                bool mark = false;
                p.state_item_lines.push_back(1);  // the STATE record begins the first item
                int32_t state_items = 1, conditions_items = 0;
                std::vector<int32_t>* current = &p.state_item_lines;
                for (next(); cur.level != TS_STATE; next()) {
                    ++lines;
                    if (cur.code == TC_CONDITIONS) conditions = true;
                    if (cur.code == 10 || cur.code == 24 || cur.code == 700) ++p.state_assignment_lines;
                    if (tree_one_item_mode() && mark && cur.level == level + 1) {
                        mark = false;
                        if (cur.code == TC_STATE_NAME || cur.code == TC_CONDITION_NAME)
                            sym_add_state_name(cur.code, std::string(cur.text));
                    }
                    if (cur.code == 10 || cur.code == 700 || (conditions && cur.code == 24)) mark = true;
                    if (cur.level == level) {
                        current = conditions ? &p.conditions_item_lines : &p.state_item_lines;
                        current->push_back(1);
                        if (conditions) ++conditions_items; else ++state_items;
                    } else {
                        ++current->back();
                    }
                }
                p.order_lines[k] = lines;
                p.order_items[k] = state_items;
                p.order_conditions[k] = conditions_items;
                p.state_lines += lines;
            } else if (cur.code == TC_SIMULATION) {
                ++p.simulation_sections;
                int32_t lines = 1, items = 0;
                for (next(); cur.level != TS_SIMULATION; next()) {
                    ++lines;
                    if (cur.level == level) {
                        p.statement_lines.push_back(1);
                        ++items;
                    } else {
                        if (items == 0) throw Broken{};
                        ++p.statement_lines.back();
                    }
                }
                p.order_lines[k] = lines;
                p.order_items[k] = items;
                p.simulation_lines += lines;
            }
            next();
        }
    }
};

void fill_part(PartSummary& s, const PartCounts& p) {
    s.group_count = to16(p.group_count);
    s.macref_count = to16(p.macref_count);
    s.signature_count = to16(p.signature_count);
    s.collector_count = to16(p.collector_count);
    s.equation_sections = to16(p.equation_sections);
    s.equation_count = to16(static_cast<int32_t>(p.equation_lines.size()));
    s.equation_line_counts = to_array(p.equation_lines);
    s.state_assignment_lines = to16(p.state_assignment_lines);
    s.state_sections = to16(p.state_sections);
    s.state_item_count = to16(static_cast<int32_t>(p.state_item_lines.size()));
    s.conditions_item_count = to16(static_cast<int32_t>(p.conditions_item_lines.size()));
    s.state_item_line_counts = to_array(p.state_item_lines);
    s.conditions_item_line_counts = to_array(p.conditions_item_lines);
    s.simulation_sections = to16(p.simulation_sections);
    s.statement_count = to16(static_cast<int32_t>(p.statement_lines.size()));
    s.statement_line_counts = to_array(p.statement_lines);
    s.pin_lines = to16(p.pin_lines);
    s.group_lines = to16(p.group_lines);
    s.macref_lines = to16(p.macref_lines);
    s.signature_lines = to16(p.signature_lines);
    s.collector_lines = to16(p.collector_lines);
    s.equations_lines = to16(p.equations_lines);
    s.state_lines = to16(p.state_lines);
    s.simulation_lines = to16(p.simulation_lines);
    s.section_order.count = to16(p.order_count);
    for (int32_t i = 0; i < TREE_MAX_SECTION_ORDER; ++i) {
        s.section_order.codes[i] = to16(p.order_codes[i]);
        s.section_order.lines[i] = to16(p.order_lines[i]);
        s.section_order.items[i] = to16(p.order_items[i]);
        s.section_order.conditions[i] = to16(p.order_conditions[i]);
        s.section_order.starts[i] = p.order_starts[i];
        s.section_order.trailing_switch[i] = to16(p.order_trailing[i]);
    }
}

// What a scan that succeeded found in a text, kept to answer the next scan
// of the same text (a program scans the file it was handed again for its
// own summary) without reading it again. Only a scan outside the one-item
// mode is kept: there the scan changes nothing but the summary it fills.
struct MacroScan {
    PartCounts counts;
    int32_t start_line = 0;
    int16_t macro_lines = 0;
};
struct ScanMemo {
    bool valid = false;
    uint32_t generation = 0;
    std::vector<MacroScan> macros;
    PartCounts design;
    int16_t chip_line_lines = 0;
    int32_t chip_start_line = 0;
    int16_t chip_blocks = 0, pin_lists = 0, file_lines = 0;
};
ScanMemo g_scan_memo;

// Fills the summary as the scan that found the memo's counts filled it,
// each counted block made in the same order.
void fill_from_memo(DesignSummary& summary, const ScanMemo& memo) {
    summary = DesignSummary{};
    summary.summary_mark = 1;
    summary.reserved = 1;
    summary.header_lines = 6;
    summary.chip_line_lines = 2;
    int16_t macro_count = 0;
    for (const MacroScan& m : memo.macros) {
        CountedPtr<MacroSummary> macro = counted_new<MacroSummary>();
        fill_part(*macro, m.counts);
        macro->start_line = m.start_line;
        macro->macro_lines = m.macro_lines;
        summary.macros[static_cast<std::size_t>(macro_count)] = std::move(macro);
        ++macro_count;
    }
    summary.macro_count = macro_count;
    summary.chip_line_lines = memo.chip_line_lines;
    summary.chip_start_line = memo.chip_start_line;
    fill_part(summary, memo.design);
    summary.chip_blocks = memo.chip_blocks;
    summary.pin_lists = memo.pin_lists;
    summary.file_lines = memo.file_lines;
}

int16_t scan_file(DesignSummary& summary) {
    int16_t status = tree_open_raw();
    if (status != 0) return status;
    TreeFileState& file = tree_file_state();
    file.text_too_long = false;
    bool keep = !tree_one_item_mode();
    if (keep && g_scan_memo.valid && g_scan_memo.generation == tree_text_generation()) {
        fill_from_memo(summary, g_scan_memo);
        tree_rewind();
        return 0;
    }
    g_scan_memo.valid = false;
    ScanMemo memo;
    memo.generation = tree_text_generation();

    std::string first;
    if (!tree_read_text(first)) return 29;
    if (first.compare(0, 5, "ERROR") == 0) return 29;
    file.text_too_long = false;

    Scanner s;
    try {
        // The second status line is read as a record here; the rest of it is
        // dropped, however long.
        s.next();
        file.text_too_long = false;
        while (s.cur.level != TS_HEADER) s.next();
        s.records = 0;

        summary = DesignSummary{};
        summary.summary_mark = 1;
        summary.reserved = 1;
        summary.header_lines = 6;
        summary.chip_line_lines = 2;

        s.next();
        int16_t macro_count = 0;
        while (s.cur.code == TC_MACRO) {
            if (macro_count >= TREE_MAX_MACROS) throw Broken{};
            int32_t first_record = s.records;
            int32_t start_line = s.start_line;
            PartCounts p;
            s.begin_block();
            // The header block of a MACRO is always there.
            s.next();  // name
            int32_t level = s.cur.level;
            s.next();  // type
            s.next();
            s.pin_list_from_current(level, p.pin_lines);
            s.next();
            s.header_blocks(p.pin_lines, nullptr, nullptr);
            s.groups(p);
            s.macrefs(p);
            s.signature_collector(p, 2);
            s.sections(p);
            // The closing record; the end record is none.
            if (s.cur.code == TS_END) throw Broken{};
            CountedPtr<MacroSummary> macro = counted_new<MacroSummary>();
            fill_part(*macro, p);
            macro->start_line = start_line;
            macro->macro_lines = to16(s.records - first_record + 1);
            if (keep) memo.macros.push_back(MacroScan{std::move(p), macro->start_line, macro->macro_lines});
            summary.macros[static_cast<std::size_t>(macro_count)] = std::move(macro);
            ++macro_count;
            s.next();
        }
        summary.macro_count = macro_count;

        PartCounts p;
        int32_t chip_blocks = 0, pin_lists = 0;
        if (s.cur.code != TC_CHIP) summary.chip_line_lines = 0;
        else summary.chip_start_line = s.start_line;
        s.header_blocks(p.pin_lines, &chip_blocks, &pin_lists);
        int32_t level = s.last_level;
        int16_t c = s.cur.code;
        if (chip_blocks > 0 && (c == 1 || c == 18 || c == 73 || c == 74 || c == 75 || s.cur.level == TS_PIN_LIST)) {
            ++pin_lists;
            ++p.pin_lines;
            for (int list = 2; list <= 3; ++list) {
                if (s.cur.level != TS_PIN_LIST) {
                    do {
                        s.next();
                        ++p.pin_lines;
                    } while (s.cur.level >= level && s.cur.level != TS_PIN_LIST);
                    if (s.cur.level != TS_PIN_LIST) throw Broken{};
                }
                if (list == 2) {
                    s.next();
                    ++p.pin_lines;
                }
            }
            s.next();
        }
        s.groups(p);
        // GROUP records of the design part are held by the CHIP record.
        if (p.group_count > 0 && chip_blocks == 0) throw Broken{};
        s.macrefs(p);
        s.signature_collector(p, 3);
        s.sections(p);
        fill_part(summary, p);
        summary.chip_blocks = to16(chip_blocks);
        summary.pin_lists = to16(pin_lists);
        // Whatever follows the last block up to the end record is passed over.
        while (s.cur.code != TS_END || s.cur.level != TS_END) {
            tree_read_next_record(s.cur);
            if (s.cur.at_end) break;
            ++s.records;
        }
        if (file.text_too_long) throw Broken{};
        summary.file_lines = to16(7 + s.records - (s.cur.at_end ? 0 : 1));
        if (keep) {
            memo.design = std::move(p);
            memo.chip_line_lines = summary.chip_line_lines;
            memo.chip_start_line = summary.chip_start_line;
            memo.chip_blocks = summary.chip_blocks;
            memo.pin_lists = summary.pin_lists;
            memo.file_lines = summary.file_lines;
        }
    } catch (const Broken&) {
        tree_rewind();
        return 29;
    }
    if (keep) {
        memo.valid = true;
        g_scan_memo = std::move(memo);
    }
    tree_rewind();
    return 0;
}

}  // namespace

DesignSummary& tree_library_summary_mut() { return g_library_summary; }

void tree_reset_summaries() {
    g_library_summary = DesignSummary{};
    // A program's own summary may not outlive the file it described; until
    // the next scan the (empty) library summary answers.
    g_summary_in_use = nullptr;
}
const DesignSummary& tree_library_summary() { return g_library_summary; }
DesignSummary* tree_summary_in_use() { return g_summary_in_use ? g_summary_in_use : &g_library_summary; }

int16_t tree_scan(DesignSummary* summary) {
    if (!summary) return 3;
    g_summary_in_use = summary;
    // The scan leaves the reading position where it found it.
    TreeFileState& file = tree_file_state();
    bool was_open = file.file != nullptr;
    int32_t resume = was_open ? file.line_number : file.resume_line;
    int16_t status = scan_file(*summary);
    if (was_open) {
        tree_seek_line(resume);
    } else {
        tree_close();
        file.resume_line = resume;
        file.line_number = resume;
    }
    return status;
}

int16_t tree_summary_value(int16_t key) {
    const DesignSummary& s = *tree_summary_in_use();
    int16_t cursor = tree_macro_cursor();
    const MacroSummary* macro =
        (cursor >= 1 && cursor <= s.macro_count && cursor <= TREE_MAX_MACROS) ? s.macros[cursor - 1].get() : nullptr;
    switch (key) {
    case 51: return s.equation_count;
    case 52: return s.state_assignment_lines;
    case 53: return s.macro_count;
    case 54: return s.macref_count;
    case 56: return s.pin_lists;
    case 57: return s.signature_count;
    case 59: return s.collector_count;
    case 521: return s.conditions_item_count;
    case 55: return macro ? macro->macref_count : 0;
    case 58: return macro ? macro->signature_count : 0;
    case 64: return macro ? macro->collector_count : 0;
    default: return -1;
    }
}
