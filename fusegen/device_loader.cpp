// Loader of the device description file "PALPDF.PDF": the one current
// device record of the run and its consistency checks.
//
// The file is read token by token. Line ends matter only in the directory and
// where the loader skips to a line number; the line counter follows the
// layout rules of a device block, not the line ends that tokens pass over.
// Every number that indexes a table, counts entries or names a row or column
// is checked here, so that a damaged description is a format error of the
// load and never a wild access later.

#include "fusegen/device_loader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "fusegen/device_pins.h"
#include "fusegen/device_properties.h"
#include "lib/device_table.h"
#include "lib/messages.h"
#include "platform/dos_file.h"

void pdf_skip_line_uncounted();

namespace {

constexpr int16_t kMaxMacrocells = 64;
constexpr int16_t kMaxFeatureMasks = 40;
constexpr int16_t kMaxSelectCodes = 15;
constexpr int16_t kMaxNameLength = 19;
constexpr int16_t kMaxSharingNumbers = 79;
// No device has more pins, inputs or list entries than this; a larger count
// can only come from a damaged file.
constexpr int32_t kMaxListCount = 512;
constexpr int32_t kMaxPinNumber = 96;
// The fuse array is one counted block: rows x (columns / 4 + 1) bytes.
constexpr int32_t kMaxMatrixBytes = 65530;

// Ends a load with the format-error result.
struct PdfFormatError {};

// --- loader state (one load per run) ---
// The description file, read a block at a time into a buffer of its own
// (the stream is unbuffered, so each byte is read into one place only). The
// text ends at the first Ctrl-Z: stop is the end of the block's bytes or that
// Ctrl-Z, and once a block holds one no later block is read.
struct PdfStream {
    std::FILE* file = nullptr;
    const unsigned char* at = nullptr;    // the next byte to read
    const unsigned char* stop = nullptr;  // the end of the text in the block
    bool ended = false;                   // a Ctrl-Z or the end of the file was met
    unsigned char block[4096];

    void open(std::FILE* f) {
        file = f;
        at = stop = block;
        ended = false;
        std::setvbuf(f, nullptr, _IONBF, 0);
    }
    // The next block; false at the end of the text.
    bool refill() {
        if (ended) return false;
        size_t n = std::fread(block, 1, sizeof block, file);
        at = block;
        stop = block + n;
        if (const void* z = std::memchr(block, 0x1A, n)) {
            stop = static_cast<const unsigned char*>(z);
            ended = true;
        } else if (n < sizeof block) {
            ended = true;
        }
        return at < stop;
    }
};

struct LoaderState {
    PdfStream* in = nullptr;
    int16_t result = 0;
    int32_t line = 1;
    bool found = false;
    int16_t entries_passed = 0;
    int16_t header_line = 0, special_line = 0, fuse_count = 0, flags = 0;
    bool is_48r24 = false;
    bool banked = false;
    std::string short_name;
    int32_t macrocell_numbers[kMaxMacrocells] = {};
    int16_t macrocell_table_count = 0;
    int32_t feature_masks[kMaxFeatureMasks] = {};
    int16_t feature_mask_count = 0;
    int32_t select_codes[kMaxSelectCodes] = {};
    int16_t select_code_count = 0;
    bool feature_bits[16] = {};
    bool select_bits[6] = {};
    bool pending_note = false;
    PalDeviceRecord* record = nullptr;
    SharedFuseRecord* shared = nullptr;
};
LoaderState g_load;

DeviceHandle g_handle;
std::string g_record_name;
// The loaded record's macrocell of each number (index into
// record->macrocells, -1 none) and the first input-column entry of each pin:
// the properties are asked for every literal of every product term. The
// numbers and pins of a record never change once it is loaded.
std::vector<int16_t> g_macrocell_at;
std::vector<int16_t> g_column_entry_at;

PalDeviceRecord* rec() { return g_handle.record; }

// --- token reader ---

// One character of the description file. It is read as bytes, not through
// the text layer: every reader here takes a CR for a blank and stops a line at
// its LF, so only the Ctrl-Z that ends a text is left to see, and the stream
// keeps that as the end of its text.
inline int pdf_getc() {
    PdfStream& s = *g_load.in;
    if (s.at == s.stop && !s.refill()) return EOF;
    return *s.at++;
}

// Gives back the character just read (never EOF): it is still in the block.
inline void pdf_ungetc() { --g_load.in->at; }

// The blanks of the C locale's isspace, for a character or EOF and for a byte.
constexpr bool pdf_blank(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr std::array<bool, 256> kPdfBlank = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c) t[static_cast<size_t>(c)] = pdf_blank(c);
    return t;
}();
inline bool pdf_digit(int c) { return c >= '0' && c <= '9'; }

// Skips blanks, tabs and line ends; returns the first other character (or EOF).
int pdf_skip_space() {
    int c = pdf_getc();
    while (pdf_blank(c)) c = pdf_getc();
    return c;
}

// Passes the rest of the line; true when its LF was met (false at the end of
// the text).
bool pdf_pass_line() {
    PdfStream& s = *g_load.in;
    for (;;) {
        if (const void* lf = std::memchr(s.at, '\n', static_cast<size_t>(s.stop - s.at))) {
            s.at = static_cast<const unsigned char*>(lf) + 1;
            return true;
        }
        s.at = s.stop;
        if (!s.refill()) return false;
    }
}

int32_t pdf_read_number_by_bytes(int32_t low, int32_t high) {
    int c = pdf_skip_space();
    bool negative = false;
    if (c == '-' || c == '+') {
        negative = c == '-';
        c = pdf_getc();
    }
    if (!pdf_digit(c)) throw PdfFormatError{};
    int64_t value = 0;
    while (pdf_digit(c)) {
        value = value * 10 + (c - '0');
        if (value > 2147483648LL) throw PdfFormatError{};
        c = pdf_getc();
    }
    if (c != EOF) pdf_ungetc();
    if (negative) value = -value;
    if (value < low || value > high) throw PdfFormatError{};
    return static_cast<int32_t>(value);
}

// A number, as "%d" reads it: read straight from the block when the block
// holds it and the byte behind it, else a byte at a time.
int32_t pdf_read_number(int32_t low, int32_t high) {
    PdfStream& s = *g_load.in;
    const unsigned char* p = s.at;
    const unsigned char* const stop = s.stop;
    while (p < stop && kPdfBlank[*p]) ++p;
    if (p < stop) {
        bool negative = false;
        if (*p == '-' || *p == '+') negative = *p++ == '-';
        const unsigned char* digits = p;
        int64_t value = 0;
        while (p < stop && pdf_digit(*p)) {
            value = value * 10 + (*p++ - '0');
            if (value > 2147483648LL) throw PdfFormatError{};
        }
        if (p < stop) {
            if (p == digits) throw PdfFormatError{};
            s.at = p;
            if (negative) value = -value;
            if (value < low || value > high) throw PdfFormatError{};
            return static_cast<int32_t>(value);
        }
    }
    return pdf_read_number_by_bytes(low, high);
}

std::string pdf_read_word() {
    int c = pdf_skip_space();
    if (c == EOF) throw PdfFormatError{};
    std::string word;
    while (c != EOF && !pdf_blank(c)) {
        word.push_back(static_cast<char>(c));
        c = pdf_getc();
    }
    if (c != EOF) pdf_ungetc();
    return word;
}

// A count of entries that follow: negative or huge counts are damage.
int16_t pdf_read_count() { return static_cast<int16_t>(pdf_read_number(0, kMaxListCount)); }

// A row of the fuse array, 0 for none.
int16_t pdf_read_row() {
    int16_t row = pdf_read_int();
    if (row < 0 || row > g_load.record->fuse_rows) throw PdfFormatError{};
    return row;
}

// A pin or node number: the design model holds pins 1 to 96 in its pin sets.
int16_t pdf_read_pin(int32_t low = 1) { return static_cast<int16_t>(pdf_read_number(low, kMaxPinNumber)); }

// A pin list stored in reverse file order: each number is put in front.
void pdf_read_reversed(std::vector<int16_t>& list, int16_t count) {
    list.clear();
    for (int16_t i = 0; i < count; ++i) list.insert(list.begin(), pdf_read_pin(0));
}

void pdf_read_counted_reversed(std::vector<int16_t>& list) { pdf_read_reversed(list, pdf_read_count()); }

void pdf_skip_numbers(int16_t count) {
    for (int16_t i = 0; i < count; ++i) pdf_read_long();
}

void screen(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

// --- macrocells ---

// The first entry of each number (the lists are searched from their head).
void index_first(std::vector<int16_t>& at, size_t count, int16_t (*number_of)(const PalDeviceRecord&, size_t)) {
    at.clear();
    const PalDeviceRecord& r = *rec();
    for (size_t i = count; i-- > 0;) {
        int16_t n = number_of(r, i);
        if (n < 0) continue;
        if (static_cast<size_t>(n) >= at.size()) at.resize(static_cast<size_t>(n) + 1, -1);
        at[static_cast<size_t>(n)] = static_cast<int16_t>(i);
    }
}

void index_record() {
    PalDeviceRecord* r = rec();
    if (!r) return;
    index_first(g_macrocell_at, r->macrocells.size(),
                [](const PalDeviceRecord& d, size_t i) { return d.macrocells[i].number; });
    index_first(g_column_entry_at, r->input_columns.size(),
                [](const PalDeviceRecord& d, size_t i) { return d.input_columns[i].pin; });
}

// A number below zero is looked for in the list itself.
int16_t first_index(const std::vector<int16_t>& at, int16_t number, size_t count,
                    int16_t (*number_of)(const PalDeviceRecord&, size_t)) {
    if (number >= 0) return static_cast<size_t>(number) < at.size() ? at[static_cast<size_t>(number)] : -1;
    for (size_t i = 0; i < count; ++i)
        if (number_of(*rec(), i) == number) return static_cast<int16_t>(i);
    return -1;
}

MacrocellRecord* find_macrocell(int16_t number) {
    PalDeviceRecord* r = rec();
    if (!r) return nullptr;
    int16_t i = first_index(g_macrocell_at, number, r->macrocells.size(),
                            [](const PalDeviceRecord& d, size_t k) { return d.macrocells[k].number; });
    return i < 0 ? nullptr : &r->macrocells[static_cast<size_t>(i)];
}

PalDeviceRecord::InputColumn* find_column_entry(int16_t pin) {
    PalDeviceRecord* r = rec();
    if (!r) return nullptr;
    int16_t i = first_index(g_column_entry_at, pin, r->input_columns.size(),
                            [](const PalDeviceRecord& d, size_t k) { return d.input_columns[k].pin; });
    return i < 0 ? nullptr : &r->input_columns[static_cast<size_t>(i)];
}

// During loading the record is not yet in the handle.
MacrocellRecord* loading_macrocell(int16_t number) {
    for (auto& m : g_load.record->macrocells)
        if (m.number == number) return &m;
    return nullptr;
}

// --- directory and header ---

#if defined(__SSE2__)
// The LFs among the 64 bytes at p.
int pdf_count_lfs(const unsigned char* p) {
    const __m128i lf = _mm_set1_epi8('\n');
    __m128i count = _mm_setzero_si128();  // per byte, 0 to 4
    for (int k = 0; k < 4; ++k)
        count = _mm_sub_epi8(count, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k)), lf));
    const __m128i sums = _mm_sad_epu8(count, _mm_setzero_si128());
    return _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
}
#endif

// Counts the LFs in bulk: the description of a device late in the file lies
// hundreds of lines in. Runs of 64 bytes that end before the target line are
// counted whole; the lines that reach it are passed one by one.
void pdf_skip_to_line(int32_t target) {
    PdfStream& s = *g_load.in;
    int32_t line = g_load.line;
    while (line < target) {
        const unsigned char* p = s.at;
#if defined(__SSE2__)
        while (s.stop - p >= 64) {
            const int n = pdf_count_lfs(p);
            if (line + n >= target) break;
            line += n;
            p += 64;
        }
#endif
        while (line < target) {
            const void* lf = std::memchr(p, '\n', static_cast<size_t>(s.stop - p));
            if (!lf) break;
            p = static_cast<const unsigned char*>(lf) + 1;
            ++line;
        }
        g_load.line = line;
        if (line == target) {
            s.at = p;
            return;
        }
        s.at = s.stop;
        if (!s.refill()) throw PdfFormatError{};  // the file ended
    }
}

void read_device_header() {
    PalDeviceRecord* r = g_load.record;
    pdf_skip_to_line(g_load.header_line);
    g_load.line = g_load.header_line;
    r->fuse_count = g_load.fuse_count;
    r->directory_flags = g_load.flags;
    r->pins = static_cast<int16_t>(pdf_read_number(1, kMaxPinNumber));
    r->fuse_rows = static_cast<int16_t>(pdf_read_number(0, 32767));
    r->row_fuses = static_cast<int16_t>(pdf_read_number(0, 32767));
    g_load.line += 1;
    int16_t p = pdf_read_count();
    for (int16_t i = 0; i < p; ++i) {
        PalDeviceRecord::InputColumn entry;
        entry.pin = pdf_read_pin();
        entry.column = pdf_read_int();
        r->input_columns.insert(r->input_columns.begin(), entry);
    }
    g_load.line += p + 1;
    int16_t m = pdf_read_int();
    if (m < 0 || m > kMaxMacrocells) throw PdfFormatError{};
    g_load.macrocell_table_count = m;
    r->macrocell_count = m;
    for (int16_t i = 0; i < m; ++i) g_load.macrocell_numbers[i] = pdf_read_pin();
    g_load.line += g_load.is_48r24 ? 3 : 2;
    pdf_read_counted_reversed(r->gnd_list);
    g_load.line += 1;
    pdf_read_counted_reversed(r->vcc_list);
    g_load.line += 1;
    r->bank_count = pdf_read_int();
    g_load.banked = r->bank_count > 1;
    g_load.line += 1;
    int16_t f = pdf_read_count();
    if (f > kMaxFeatureMasks) throw PdfFormatError{};
    g_load.feature_mask_count = f;
    for (int16_t i = 0; i < f; ++i) g_load.feature_masks[i] = pdf_read_long();
    g_load.line += 2;
    int16_t s = pdf_read_count();
    if (s > kMaxSelectCodes) throw PdfFormatError{};
    g_load.select_code_count = s;
    for (int16_t i = 0; i < s; ++i) g_load.select_codes[i] = pdf_read_long();
    g_load.line += 2;
}

// --- special items ---

void read_special_item(bool& bad_item) {
    PalDeviceRecord* r = g_load.record;
    int16_t item = pdf_read_int();
    if (item == 4 || item == 5) {
        int16_t b = pdf_read_int();
        int16_t c = pdf_read_int();
        if (item == 4) {
            for (auto& e : r->input_columns)
                if (e.pin == b) e.column = c;
        } else {
            r->input_columns.insert(r->input_columns.begin(), PalDeviceRecord::InputColumn{b, c});
        }
        return;
    }
    int16_t j = pdf_read_int();
    auto count = [&]() {
        if (j < 0 || j > kMaxListCount) throw PdfFormatError{};
        return j;
    };
    switch (item) {
    case 1: r->fuse_rows = j; break;
    case 2: r->row_fuses = j; break;
    case 3:
        for (auto& e : r->input_columns)
            if (e.pin == j) e.column = 0;
        break;
    case 6:
        if (j < 0 || j > kMaxMacrocells) throw PdfFormatError{};
        g_load.macrocell_table_count = j;
        r->macrocell_count = j;
        for (int16_t i = 0; i < j; ++i) g_load.macrocell_numbers[i] = pdf_read_pin();
        break;
    case 7: r->macrocell_count = j; break;
    case 8: pdf_read_reversed(r->vcc_list, count()); break;
    case 9:
    case 11: pdf_skip_numbers(count()); break;
    case 10: break;
    case 12: pdf_read_reversed(r->gnd_list, count()); break;
    case 13: pdf_read_reversed(r->fourth_list, count()); break;
    case 14: r->polarity_sense = j; break;
    case 15: r->pin_class_mask = j; break;
    case 16:
        for (int16_t i = 0, n = count(); i < n; ++i) {
            BankFuseGroup group;
            group.number = pdf_read_int();
            group.capacity = static_cast<int16_t>(pdf_read_number(0, kMaxMacrocells));
            group.members.assign(group.capacity, 0);
            r->bank_groups.push_back(group);
        }
        break;
    case 17: r->option_word2 = j; break;
    case 18: r->option_flags = j; break;
    case 19: r->option_word1 = j; break;
    case 20: r->option_word3 = j; break;
    case 21:
    case 22:
    case 23:
    case 24:
    case 25: {
        auto& sets = g_load.shared->pin_sets[item - 21];
        pdf_read_reversed(sets[0], count());
        for (int k = 1; k < 4; ++k) pdf_read_counted_reversed(sets[k]);
        break;
    }
    case 26: pdf_read_reversed(r->list5, count()); break;
    case 27: pdf_read_reversed(r->list6, count()); break;
    case 28: pdf_read_reversed(r->list7, count()); break;
    default: bad_item = true; break;
    }
}

// --- macrocell lines ---

void expand_feature_mask(int16_t index) {
    int32_t mask = g_load.feature_masks[index - 1];
    for (int bit = 0; bit < 16; ++bit) g_load.feature_bits[bit] = (mask & (1 << (15 - bit))) != 0;
}

void read_storage_select(MacrocellRecord& m) {
    int16_t marker = pdf_read_int();
    if (marker != -2) screen("Error is in PDF FFSI Storage Select I.\n");
    int16_t s = pdf_read_int();
    switch (s) {
    case 0: g_load.pending_note = true; break;
    case 1:
    case 2: m.output_storage = 2; break;
    case 3:
    case 4:
        m.storage_word2 = pdf_read_int();
        m.storage_word1 = pdf_read_int();
        m.output_storage = 5;
        break;
    case 5:
        m.storage_word3 = pdf_read_int();
        m.storage_word1 = 4;
        break;
    default: screen("Error is in PDF FFSI Storage Select II.\n"); break;
    }
}

void read_dual_sum(MacrocellRecord& m) {
    if (g_load.pending_note) {
        m.left_sum_row_offset = pdf_read_int();
        m.right_sum_term_count = pdf_read_int();
        g_load.pending_note = false;
        return;
    }
    m.dual_sum_flags = pdf_read_int();
    m.right_sum_trst_row = pdf_read_row();
    m.left_sum_row_offset = pdf_read_int();
    m.right_sum_term_count = pdf_read_int();
    m.bank_group_kind = pdf_read_int();
    m.bank_group_number = pdf_read_int();
    if (m.dual_sum_flags & 1) {
        if (!bank_fuse_add_to(g_load.record, m.bank_group_kind, m.bank_group_number, m.number)) screen("Bank fuse error, Call NORDAX\n");
    }
}

void read_macrocell_line(MacrocellRecord& m, int16_t& previous_index) {
    PalDeviceRecord* r = g_load.record;
    m.term_count = static_cast<int16_t>(pdf_read_number(0, 32767));
    m.first_row = pdf_read_row();
    if (m.term_count > 0 && (m.first_row == 0 || m.first_row + m.term_count - 1 > r->fuse_rows))
        throw PdfFormatError{};
    int16_t index = pdf_read_int();
    if (index < 1 || index > kMaxFeatureMasks || index > g_load.feature_mask_count) throw PdfFormatError{};
    if (g_load.banked) pdf_read_int();
    if (index != previous_index) expand_feature_mask(index);
    previous_index = index;
    const bool* bits = g_load.feature_bits;
    if (bits[0]) m.flag_a = 1;
    if (bits[1]) m.flag_b = 1;
    if (bits[2]) read_storage_select(m);
    if (bits[3]) m.output_storage = 2;
    if (bits[5]) read_dual_sum(m);
    if (bits[6]) m.flag_c = 1;
    if (bits[7]) {
        int16_t owner = pdf_read_int();
        int16_t ascending = pdf_read_int();
        if (r->option_flags & 8)
            m.alternate_row_owner = owner;
        else
            m.row_owner = owner;
        m.ascending = ascending == 1 ? 1 : 0;
    }
    if (bits[9]) m.cmbf_row = pdf_read_row();
    if (bits[10]) m.trst_row = pdf_read_row();
    if (bits[11]) m.clkf_row = pdf_read_row();
    if (bits[12]) m.setf_row = pdf_read_row();
    if (bits[13]) m.rstf_row = pdf_read_row();
    if (bits[14]) m.prld_row = pdf_read_row();
    if (bits[15] && m.output_storage == 0) m.output_storage = 1;
    if (g_load.short_name == "36WY08" || g_load.short_name == "937") m.flag_b = 1;
    int16_t owner = (r->option_flags & 8) ? m.alternate_row_owner : m.row_owner;
    if (owner == m.number) m.last_row = static_cast<int16_t>(m.first_row + m.term_count - 1);
}

// --- shared-fuse part ---

void read_shared_fuses() {
    SharedFuseRecord* s = g_load.shared;
    for (auto& list : s->lists) pdf_read_counted_reversed(list);
    for (int16_t i = 0; i < g_load.macrocell_table_count; ++i) {
        int16_t v = pdf_read_int();
        if (v == 0) continue;  // repeats the previous macrocell's entry
        if (v < 1 || v > g_load.select_code_count) throw PdfFormatError{};
        int32_t c = g_load.select_codes[v - 1] % 1000;
        for (int bit = 0; bit < 6; ++bit) g_load.select_bits[bit] = (c & (1 << (5 - bit))) != 0;
        for (int bit = 1; bit < 6; ++bit)
            if (g_load.select_bits[bit]) pdf_read_int();
    }
}

// --- tag section ---

// Reads "value pin" pairs up to a -1 and hands each pair whose pin has a
// macrocell to apply.
template <class F> int16_t read_pairs(F apply) {
    for (;;) {
        int16_t value = pdf_read_int();
        if (value == -1) return -1;
        int16_t pin = pdf_read_int();
        if (pin == -1) return -1;
        if (MacrocellRecord* m = loading_macrocell(pin)) apply(*m, value);
    }
}

template <class F> int16_t read_values(F apply) {
    for (;;) {
        int16_t value = pdf_read_int();
        if (value == -1) return -1;
        apply(value);
    }
}

void read_sharing_list(std::vector<int16_t> MacrocellRecord::*list) {
    int16_t pin = pdf_read_int();
    if (pin == -1) return;
    std::vector<int16_t> numbers;
    for (;;) {
        int16_t n = pdf_read_int();
        if (n == -1) break;
        if (static_cast<int16_t>(numbers.size()) >= kMaxSharingNumbers) throw PdfFormatError{};
        numbers.push_back(n);
    }
    if (MacrocellRecord* m = loading_macrocell(pin)) m->*list = numbers;
}

void read_selector_table() {
    PalDeviceRecord* r = g_load.record;
    int16_t n = static_cast<int16_t>(pdf_read_number(0, kMaxPinNumber));
    SelectorTable& t = r->selector;
    t.present = true;
    t.size = n;
    t.position = 0;
    t.a.assign(n + 1, 0);
    t.b.assign(n + 1, 0);
    t.c.assign(n + 1, 0);
    for (;;) {
        int16_t h = pdf_read_int();
        if (h == -1) return;
        int16_t row = pdf_read_int();
        if (row == -1) return;
        if (row == 0) {
            if (h < 0 || h > kMaxPinNumber) throw PdfFormatError{};
            t.a[0] = h;
            continue;
        }
        if (row < 0 || row > n) throw PdfFormatError{};
        int16_t g = pdf_read_pin(0);
        t.a[row] = row;
        t.c[row] = g;
        t.b[row] = h;
    }
}

void read_output_banks() {
    PalDeviceRecord* r = g_load.record;
    for (;;) {
        int16_t n = pdf_read_int();
        if (n == -1) return;
        if (n < 0 || n > kMaxListCount) throw PdfFormatError{};
        r->has_output_banks = true;
        // Records of all groups are kept in one chain in file order, so the
        // bank fuses follow the special fuses in the order the file gives them.
        for (int16_t i = 0; i < n; ++i) {
            OutputBankRecord bank;
            bank.bank_number = pdf_read_int();
            bank.second_value = pdf_read_int();
            int16_t m = pdf_read_count();
            for (int16_t k = 0; k < m; ++k) bank.entries.push_back({pdf_read_int(), ' '});
            r->output_banks.records.push_back(bank);
        }
    }
}

// Returns the tag that ends the reader's items (-1 for a normal end).
int16_t read_tag(int16_t tag) {
    PalDeviceRecord* r = g_load.record;
    switch (tag) {
    case 1199: return read_pairs([](MacrocellRecord& m, int16_t v) { m.polarity_fuse = v; m.polarity_fixed = 1; });
    case 1200: return read_pairs([](MacrocellRecord& m, int16_t v) { m.polarity_fuse = v; });
    case 1210: return read_pairs([](MacrocellRecord& m, int16_t v) { m.bypass_fuse = v; });
    case 1213: read_selector_table(); return -1;
    case 1215:
    case 1216: return read_pairs([](MacrocellRecord& m, int16_t v) { m.bypass_fuse = v; m.bypass_flag_bits |= 2; });
    case 1220: return read_pairs([](MacrocellRecord& m, int16_t v) { m.tristate_fuse = v; });
    case 1225: return read_pairs([](MacrocellRecord& m, int16_t v) { m.tri_vcc_gnd_fuse = v; });
    case 1230: return read_pairs([](MacrocellRecord& m, int16_t v) { m.second_polarity_fuse = v; });
    case 1240: read_sharing_list(&MacrocellRecord::sharing_list_a); return -1;
    case 1250: read_sharing_list(&MacrocellRecord::sharing_list_b); return -1;
    case 1260: {
        int16_t a = pdf_read_int();
        if (a == -1) return -1;
        return read_values([&](int16_t pin) {
            if (MacrocellRecord* m = loading_macrocell(pin)) m->value_list.push_back(a);
        });
    }
    case 1270:
        return read_values([&](int16_t v) {
            if (v == 1 || v == 2)
                for (auto& m : r->macrocells) m.group_flag = v == 2 ? 1 : 0;
        });
    case 1275:
        return read_values([&](int16_t v) {
            if (v == 0 || v == 1)
                for (auto& m : r->macrocells) m.bypass_sense = v;
        });
    case 1280: {
        int16_t kind = pdf_read_int();
        if (kind == -1) return -1;
        return read_pairs([&](MacrocellRecord& m, int16_t v) {
            m.kind_list.push_back(kind);
            m.fuse_list.push_back(v);
        });
    }
    case 1310:
    case 1315: {
        int16_t code = pdf_read_int();
        if (code == -1) return -1;
        bool select = tag == 1315;
        return read_pairs([&](MacrocellRecord& m, int16_t v) {
            m.feedback_fuse = v;
            m.feedback_code = static_cast<uint8_t>(code);
            if (select) m.feedback_select = 1;
        });
    }
    case 1410: return read_pairs([](MacrocellRecord& m, int16_t v) { m.clock_select_fuse = v; m.clock_select = 0; });
    case 1415: return read_pairs([](MacrocellRecord& m, int16_t v) { m.clock_path_fuse = v; m.clock_select = 0; });
    case 1416: return read_pairs([](MacrocellRecord& m, int16_t v) { m.second_clock_fuse = v; });
    case 1420: return read_pairs([](MacrocellRecord&, int16_t) { screen("PDF Clock fuse error, call NORDAX. "); });
    case 1500: return read_pairs([](MacrocellRecord& m, int16_t v) { m.sl0_fuse = v; });
    case 1510: return read_values([&](int16_t v) { r->sg0_fuse = v; });
    case 1520: return read_values([&](int16_t v) { r->sg1_fuse = v; });
    case 1530: return read_pairs([](MacrocellRecord& m, int16_t v) { m.pterm_dis_fuse = v; });
    case 1540:
    case 4025:
        for (;;) {
            int16_t a = pdf_read_int();
            if (a == -1) return -1;
            int16_t b = pdf_read_int();
            if (b == -1) return -1;
            if (b < 0 || b > kMaxListCount) throw PdfFormatError{};
            (tag == 1540 ? r->signature_first : r->turbo_first) = a;
            (tag == 1540 ? r->signature_count : r->turbo_count) = b;
        }
    case 1550: {
        int16_t n = static_cast<int16_t>(pdf_read_number(0, kMaxMacrocells));
        r->open_collector_pins.assign(n, 0);
        int16_t i = 0;
        for (;;) {
            int16_t value = pdf_read_int();
            if (value == -1) return -1;
            int16_t pin = pdf_read_int();
            if (pin == -1) return -1;
            if (i >= n) throw PdfFormatError{};
            if (MacrocellRecord* m = loading_macrocell(pin)) {
                m->open_collector_fuse = value;
                r->open_collector_pins[i] = pin;
            }
            ++i;
        }
    }
    case 2000:
        return read_values([&](int16_t v) {
            r->break_rows.insert(std::upper_bound(r->break_rows.begin(), r->break_rows.end(), v), v);
        });
    case 2010:
        return read_values([](int16_t pin) {
            if (MacrocellRecord* m = loading_macrocell(pin)) m->flag_d = 1;
        });
    case 2020: return read_values([&](int16_t v) { r->turbo_rows.push_back(v); });
    case 3010: return read_pairs([](MacrocellRecord& m, int16_t v) { m.reg_latch_select_fuse = v; });
    case 4000: return read_pairs([](MacrocellRecord& m, int16_t v) { m.data_path_fuse = v; });
    case 4005: return read_pairs([](MacrocellRecord& m, int16_t v) { m.reg_latch_fuse = v; });
    case 4010: read_output_banks(); return -1;
    case 4015: return read_pairs([](MacrocellRecord& m, int16_t v) { m.oe_clk_fuse = v; });
    case 4020: return read_pairs([](MacrocellRecord& m, int16_t v) { m.dt_fuse = v; });
    default: throw PdfFormatError{};
    }
}

void read_special_tables() {
    int16_t tag = pdf_read_int();
    while (tag != -9) {
        if (tag == -1) {
            tag = pdf_read_int();
            continue;
        }
        tag = read_tag(tag);
    }
}

void read_macrocells() {
    PalDeviceRecord* r = g_load.record;
    // The header leaves the counter on the line after the select codes while
    // the file still stands on their line: the rest of that line first.
    pdf_skip_line_uncounted();
    pdf_skip_to_line(g_load.special_line + 1);
    bool bad_item = false;
    int16_t k = pdf_read_int();
    for (int16_t i = 0; i < k; ++i) read_special_item(bad_item);
    pdf_skip_numbers(pdf_read_count());
    pdf_skip_numbers(pdf_read_count());
    int16_t previous_index = 0;
    std::vector<MacrocellRecord> cells;
    cells.reserve(static_cast<size_t>(g_load.macrocell_table_count));
    for (int16_t i = 0; i < g_load.macrocell_table_count; ++i) {
        MacrocellRecord& m = cells.emplace_back();
        m.number = static_cast<int16_t>(g_load.macrocell_numbers[i]);
        // Bank fuse groups are filled while the lines are read, so the
        // record must already hold the macrocells read so far.
        read_macrocell_line(m, previous_index);
    }
    // The list runs from the last macrocell line of the file to the first.
    r->macrocells.assign(std::make_move_iterator(cells.rbegin()), std::make_move_iterator(cells.rend()));
    read_shared_fuses();
    read_special_tables();
    if (bad_item) throw PdfFormatError{};
}

// --- consistency of the description ---

// The input columns and rows must lie inside the fuse array, and the array
// must fit one counted block and the fuse count.
void check_array_bounds() {
    PalDeviceRecord* r = g_load.record;
    if (r->fuse_rows < 0 || r->row_fuses < 0) throw PdfFormatError{};
    int32_t bytes = static_cast<int32_t>(r->fuse_rows) * (r->row_fuses / 4 + 1);
    if (bytes > kMaxMatrixBytes) throw PdfFormatError{};
    if (static_cast<int32_t>(r->fuse_rows) * r->row_fuses > r->fuse_count) throw PdfFormatError{};
    for (const auto& e : r->input_columns) {
        if (e.pin < 1 || e.pin > kMaxPinNumber) throw PdfFormatError{};
        if (e.column != 0 && (e.column < 1 || e.column + 1 > r->row_fuses)) throw PdfFormatError{};
    }
    for (const auto& m : r->macrocells) {
        for (int16_t row : {m.first_row, m.cmbf_row, m.trst_row, m.clkf_row, m.setf_row, m.rstf_row, m.prld_row,
                            m.right_sum_trst_row})
            if (row < 0 || row > r->fuse_rows) throw PdfFormatError{};
        if (m.term_count > 0 && m.first_row + m.term_count - 1 > r->fuse_rows) throw PdfFormatError{};
    }
}

struct FuseRun {
    int32_t fuse;
    int32_t length;
};

// The fuse runs that the special-fuse generation makes for this record, one
// per store entry: the same fuses and lengths as its creation pass.
std::vector<FuseRun> special_fuse_runs(const PalDeviceRecord& r) {
    std::vector<FuseRun> runs;
    runs.reserve(r.macrocells.size() * 4 + 8);
    auto add = [&](int32_t fuse, int32_t length) {
        if (fuse != 0) runs.push_back({fuse, length});
    };
    std::vector<int16_t> seen;
    seen.reserve(r.macrocells.size());
    for (const auto& m : r.macrocells) {
        if (std::find(seen.begin(), seen.end(), m.number) != seen.end()) continue;  // first in list order wins
        seen.push_back(m.number);
        add(m.polarity_fuse, m.second_polarity_fuse == m.polarity_fuse + 1 ? 2 : 1);
        add(m.bypass_fuse, 1);
        add(m.tristate_fuse, 1);
        add(m.tri_vcc_gnd_fuse, 1);
        int16_t owner = (r.option_flags & 8) ? m.alternate_row_owner : m.row_owner;
        if (owner != 0) {
            for (const auto* list : {&m.sharing_list_a, &m.sharing_list_b})
                for (size_t k = 1; k < list->size() && (*list)[k] != 0; ++k) add((*list)[k], 1);
        }
        for (int16_t fuse : m.fuse_list) add(fuse, 1);
        add(m.clock_path_fuse, 1);
        add(m.clock_select_fuse, 1);
        add(m.feedback_fuse, 1);
        add(m.reg_latch_select_fuse, 1);
        add(m.sl0_fuse, 1);
        add(m.pterm_dis_fuse, 8);
        add(m.reg_latch_fuse, 1);
        add(m.data_path_fuse, 1);
        add(m.oe_clk_fuse, 1);
        add(m.dt_fuse, 1);
        add(m.open_collector_fuse, 1);
    }
    if ((r.option_flags & 32) && r.selector.present) {
        for (int16_t i = 1; i <= r.selector.size; ++i) {
            bool has_macrocell = std::find(seen.begin(), seen.end(), i) != seen.end();
            if (!has_macrocell) add(r.selector.b[i], 1);
        }
    }
    if (r.signature_count > 0) add(r.signature_first, r.signature_count);
    if (r.turbo_count > 0) add(r.turbo_first, r.turbo_count);
    add(r.sg0_fuse, 1);
    add(r.sg1_fuse, 1);
    return runs;
}

// The JEDEC writer numbers the special fuses consecutively from the end of
// the array: a description whose special fuses leave a gap, overlap or do not
// reach the fuse count would shift every later fuse. Such a description is
// refused.
void check_special_fuse_cover() {
    const PalDeviceRecord& r = *g_load.record;
    std::vector<FuseRun> runs = special_fuse_runs(r);
    std::stable_sort(runs.begin(), runs.end(), [](const FuseRun& a, const FuseRun& b) { return a.fuse < b.fuse; });
    int32_t next = static_cast<int32_t>(r.fuse_rows) * r.row_fuses;
    for (const auto& run : runs) {
        if (run.fuse != next) {
            std::printf("PDF special fuse %d out of sequence (expected %d), call NORDAX.\n", static_cast<int>(run.fuse),
                        static_cast<int>(next));
            std::fflush(stdout);
            throw PdfFormatError{};
        }
        next += run.length;
    }
    next += static_cast<int32_t>(r.output_banks.records.size());
    if (next != r.fuse_count) {
        std::printf("PDF special fuses end at %d, fuse count is %d, call NORDAX.\n", static_cast<int>(next),
                    static_cast<int>(r.fuse_count));
        std::fflush(stdout);
        throw PdfFormatError{};
    }
}

void discard_loading_record() {
    delete g_load.record;
    delete g_load.shared;
    g_load.record = nullptr;
    g_load.shared = nullptr;
}

}  // namespace

// --- token reader, for the loader and its tests ---

int16_t pdf_read_int() { return static_cast<int16_t>(pdf_read_number(-32768, 32767)); }
int32_t pdf_read_long() { return pdf_read_number(INT32_MIN, INT32_MAX); }

void pdf_skip_line() {
    if (pdf_pass_line()) g_load.line += 1;
}

void pdf_skip_line_uncounted() { pdf_pass_line(); }

// --- loading ---

static DeviceHandle read_device_record(std::string& name) {
    DeviceHandle handle;
    g_load = LoaderState{};
    std::FILE* file = data_file_open("PALPDF.PDF", "rb");
    if (!file) {
        handle.result = DEVICE_NO_FILE;
        return handle;
    }
    PdfStream stream;  // on the stack, whose pages are mostly in use already
    stream.open(file);
    g_load.in = &stream;
    g_load.line = 1;
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    int16_t result = DEVICE_LOADED;
    try {
        int16_t n = pdf_read_int();
        g_load.line += 1;
        while (g_load.entries_passed < n) {
            std::string entry = pdf_read_word();
            if (entry.size() > static_cast<size_t>(kMaxNameLength)) throw PdfFormatError{};
            if (name.compare(0, entry.size(), entry) == 0) {
                g_load.found = true;
                g_load.header_line = pdf_read_int();
                g_load.special_line = pdf_read_int();
                g_load.fuse_count = pdf_read_int();
                g_load.flags = pdf_read_int();
                g_load.short_name = entry;
                break;
            }
            pdf_skip_line();
            g_load.entries_passed += 1;
        }
        if (!g_load.found) {
            result = DEVICE_NOT_FOUND;
            try {
                msg_error(1, 0);
            } catch (const MsgErrorJump&) {
            }
        } else {
            if (g_load.header_line < g_load.line || g_load.special_line < g_load.header_line || g_load.fuse_count < 0)
                throw PdfFormatError{};
            g_load.is_48r24 = g_load.short_name == "48R24";
            g_load.short_name = name;
            g_load.record = new PalDeviceRecord;
            g_load.shared = new SharedFuseRecord;
            read_device_header();
            read_macrocells();
            check_array_bounds();
            check_special_fuse_cover();
        }
    } catch (const PdfFormatError&) {
        result = DEVICE_FORMAT_ERROR;
    } catch (const MsgErrorJump&) {
        result = g_load.found ? DEVICE_FORMAT_ERROR : DEVICE_NOT_FOUND;
    }
    std::fclose(file);
    g_load.in = nullptr;
    handle.result = result;
    if (result == DEVICE_LOADED) {
        handle.record = g_load.record;
        handle.shared = g_load.shared;
        g_load.record = nullptr;
        g_load.shared = nullptr;
    } else {
        discard_loading_record();
    }
    return handle;
}

int16_t load_device(std::string& name) {
    free_device();
    g_handle = read_device_record(name);
    index_record();
    device_pins_index();
    g_record_name = g_handle.result == DEVICE_LOADED ? name : std::string();
    return g_handle.result;
}

bool device_file_has(const char* name) {
    std::FILE* f = dos_fopen("PALPDF.PDF", "rb");
    if (!f) return false;
    PdfStream* saved = g_load.in;
    int32_t saved_line = g_load.line;
    PdfStream stream;
    stream.open(f);
    g_load.in = &stream;
    bool found = false;
    try {
        int16_t n = pdf_read_int();
        for (int16_t i = 0; i < n && !found; ++i) {
            std::string entry = pdf_read_word();
            if (entry == name)
                found = true;
            else
                pdf_skip_line();
        }
    } catch (const PdfFormatError&) {
    }
    std::fclose(f);
    g_load.in = saved;
    g_load.line = saved_line;
    return found;
}

void free_device() {
    if (g_handle.result == DEVICE_LOADED) {
        delete g_handle.record;
        delete g_handle.shared;
    }
    g_handle = DeviceHandle{};
    g_record_name.clear();
    g_macrocell_at.clear();
    g_column_entry_at.clear();
    device_pins_index();
}

const DeviceHandle& device_handle() { return g_handle; }
const std::string& device_record_name() { return g_record_name; }
MacrocellRecord* device_macrocell(int16_t number) {
    // The index is empty without a record.
    if (number >= 0 && static_cast<size_t>(number) < g_macrocell_at.size()) {
        const int16_t i = g_macrocell_at[static_cast<size_t>(number)];
        return i < 0 ? nullptr : &g_handle.record->macrocells[static_cast<size_t>(i)];
    }
    return find_macrocell(number);
}
PalDeviceRecord::InputColumn* device_input_column(int16_t pin) { return find_column_entry(pin); }
OutputBankGroup* device_output_banks() {
    return rec() && rec()->has_output_banks ? &rec()->output_banks : nullptr;
}
