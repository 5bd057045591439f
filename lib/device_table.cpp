#include "lib/device_table.h"

#include <strings.h>
#include <sys/stat.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lib/heap.h"
#include "platform/dos_file.h"

namespace {

const char kDeviceFile[] = "parse.msg";

DeviceEntry& kept() {
    static DeviceEntry* e = new DeviceEntry;
    return *e;
}

// The device tables file, read whole: line reads for the rows, number reads
// for the lists that follow them. The text is the one read last, kept by the
// cache below for the whole run.
struct TableText {
    std::string_view text;
    size_t at = 0;

    bool line_view(std::string_view& out) {
        if (at >= text.size()) return false;
        size_t nl = text.find('\n', at);
        if (nl == std::string_view::npos) nl = text.size();
        out = text.substr(at, nl - at);
        at = nl < text.size() ? nl + 1 : nl;
        return true;
    }
    bool line(std::string& out) {
        std::string_view v;
        if (!line_view(v)) return false;
        out.assign(v);
        return true;
    }
    // A whitespace-separated decimal number, line ends included, as "%d".
    bool number(int& out) {
        while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) ++at;
        size_t start = at;
        if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
        size_t digits = at;
        long v = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            if (v < 100000) v = v * 10 + (text[at] - '0');
            ++at;
        }
        if (at == digits) {
            at = start;
            return false;
        }
        out = static_cast<int>(text[start] == '-' ? -v : v);
        return true;
    }
    void skip_rest_of_line() {
        size_t nl = text.find('\n', at);
        at = nl == std::string_view::npos ? text.size() : nl + 1;
    }
};

// The file as it stands on disk: which file (by the name it was opened by,
// and on the disk), its size and its time. A lookup reads it only when this
// differs from the last read.
struct FileIdentity {
    bool known = false;
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified = {};

    bool same(const FileIdentity& o) const {
        return known && o.known && device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec && path == o.path;
    }
};

struct TableCache {
    FileIdentity identity;
    std::unique_ptr<char[]> text;
    size_t text_size = 0;
    uint64_t generation = 0;  // counts the texts read, so parsed forms know when they are stale
};

TableCache& cache() {
    static TableCache* c = new TableCache;
    return *c;
}

// The device tables file, read from disk once a run: every lookup opens it
// as before (so that a missing file or a failed open is seen each time) but
// takes the text read last when the file has not changed since.
bool read_table(TableText& t) {
    std::FILE* f = data_file_open(kDeviceFile, "rb");
    if (!f) return false;
    struct stat st;
    FileIdentity identity;
    identity.known = ::fstat(::fileno(f), &st) == 0;  // else the file is read every time
    if (identity.known && S_ISDIR(st.st_mode)) {
        std::fclose(f);  // the text layer opens no directory
        return false;
    }
    if (!identity.known) st = {};
    identity.path = data_file_path(kDeviceFile);
    identity.device = st.st_dev;
    identity.inode = st.st_ino;
    identity.size = st.st_size;
    identity.modified = st.st_mtim;
    TableCache& c = cache();
    if (!identity.same(c.identity)) {
        DosTextBytes read = dos_read_text_bytes(f, st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0);
        c.text = std::move(read.bytes);
        c.text_size = read.size;
        c.identity = std::move(identity);
        ++c.generation;
    }
    std::fclose(f);
    t.text = std::string_view(c.text.get(), c.text_size);
    return true;
}

bool is_number_text(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// The value of a field of digits only, as atoi reads it.
int number_of(std::string_view s) {
    int v = 0;
    for (char c : s) v = v * 10 + (c - '0');
    return v;
}

int count_of(std::string_view s) {
    if (s.size() == 1) return s[0] >= '0' && s[0] <= '9' ? s[0] - '0' : 0;  // the usual "0"
    return is_number_text(s) ? number_of(s) : 0;
}

// A device row as the searches see it: its number and name fields as views of
// the text, and where the lists it announces begin. Only the row a search
// keeps is read into a DeviceEntry.
struct Row {
    std::string_view line;
    std::string_view number, name;  // fields 1 and 2
    size_t lists_at = 0;
    bool bad = false;  // a field or a list past its limit: the row matches nothing
};

// Bit i set when byte i of the 64 at p is not a blank (of the C locale's
// isspace).
uint64_t nonblank_mask(const unsigned char* p) {
#if defined(__SSE2__)
    const __m128i low = _mm_set1_epi8(9), span = _mm_set1_epi8(4), space = _mm_set1_epi8(' ');
    uint64_t blank = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const __m128i from_tab = _mm_sub_epi8(v, low);  // TAB to CR become 0 to 4
        const __m128i in_range = _mm_cmpeq_epi8(_mm_min_epu8(from_tab, span), from_tab);
        const __m128i is_blank = _mm_or_si128(in_range, _mm_cmpeq_epi8(v, space));
        blank |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(is_blank))) << (16 * k);
    }
    return ~blank;
#else
    uint64_t nonblank = 0;
    for (int i = 0; i < 64; ++i) {
        const unsigned char c = p[i];
        nonblank |= static_cast<uint64_t>(!(c == ' ' || (c >= '\t' && c <= '\r'))) << i;
    }
    return nonblank;
#endif
}

// Where the fields of a row lie: the first `count` of its 15 fields are from
// start to end, the others are empty.
struct RowFields {
    uint32_t start[15 + 33], end[15 + 33];  // room for the edges of the 64 bytes that reach the 15th
    int count = 0;

    std::string_view view(std::string_view line, int k) const {
        return k < count ? std::string_view(line.data() + start[k], end[k] - start[k])
                         : std::string_view(line.data() + line.size(), 0);
    }
    uint32_t size(int k) const { return k < count ? end[k] - start[k] : 0; }
};

// Splits a device row into its fields: 64 bytes at a time, the fields'
// starts and ends found as the edges of a mask of the bytes that are not
// blanks (every row of the file is split on each run).
void split_row(std::string_view line, RowFields& f) {
    const auto* const text = reinterpret_cast<const unsigned char*>(line.data());
    const size_t size = line.size();
    int started = 0, ended = 0;
    uint64_t carry = 0;  // the byte before the 64 is not a blank
    for (size_t base = 0; base < size && ended < 15; base += 64) {
        uint64_t nonblank;
        if (size - base >= 64) {
            nonblank = nonblank_mask(text + base);
        } else {
            unsigned char tail[64];  // the row's last bytes, and blanks behind them
            std::memset(tail, ' ', sizeof tail);
            std::memcpy(tail, text + base, size - base);
            nonblank = nonblank_mask(tail);
        }
        const uint64_t before = (nonblank << 1) | carry;
        uint64_t first = nonblank & ~before, past = ~nonblank & before;
        carry = nonblank >> 63;
        const auto at = static_cast<uint32_t>(base);
        for (; first; first &= first - 1) f.start[started++] = at + static_cast<uint32_t>(std::countr_zero(first));
        for (; past; past &= past - 1) f.end[ended++] = at + static_cast<uint32_t>(std::countr_zero(past));
        started = std::min(started, 15);
        ended = std::min(ended, 15);
    }
    if (ended < started) f.end[ended++] = static_cast<uint32_t>(size);  // the last field runs to the row's end
    f.count = started;
}

// Splits a device row and reads the lines its fields announce, into `entry`
// when one is given. The lists are read even for a bad row, so that they are
// never taken for device rows.
Row read_row(std::string_view line, TableText& t, DeviceEntry* entry) {
    Row row;
    row.line = line;
    row.lists_at = t.at;
    RowFields fields;
    split_row(line, fields);
    for (int k = 0; k < fields.count; ++k)
        if (fields.size(k) > static_cast<uint32_t>(kDevFieldLimits[k])) row.bad = true;
    row.number = fields.view(line, 0);
    row.name = fields.view(line, 1);
    if (entry)
        for (int k = 0; k < 15; ++k) entry->fields[static_cast<size_t>(k)].assign(fields.view(line, k));
    auto f = [&](int k) { return fields.view(line, k); };
    const bool lists = f(12) == "YES";
    const int firsts = lists ? count_of(f(9)) : 0, seconds = lists ? count_of(f(10)) : 0;
    const int triples = count_of(f(13)), pairs = count_of(f(14));
    if ((firsts | seconds | triples | pairs) == 0) return row;  // most rows announce nothing
    int numbers_read = 0;
    bool broken = false;
    // Each list entry is `width` numbers, stored into the lists of `entry`
    // (when there is one) named by `lists`.
    using List = std::vector<int16_t> DeviceEntry::*;
    auto read_into = [&](int count, std::initializer_list<List> lists, size_t limit) {
        if (count > static_cast<int>(limit)) row.bad = true;
        for (int k = 0; k < count && !broken; ++k) {
            for (List list : lists) {
                int v;
                if (!t.number(v)) {
                    broken = true;
                    row.bad = true;
                    break;
                }
                ++numbers_read;
                if (entry && (entry->*list).size() < limit) (entry->*list).push_back(static_cast<int16_t>(v));
            }
        }
    };
    read_into(firsts, {&DeviceEntry::first_pins}, kDevMaxPinList);
    read_into(seconds, {&DeviceEntry::second_pins}, kDevMaxPinList);
    read_into(triples, {&DeviceEntry::triple_first, &DeviceEntry::triple_second, &DeviceEntry::triple_third},
              kDevMaxTriples);
    read_into(pairs, {&DeviceEntry::pair_first, &DeviceEntry::pair_second}, kDevMaxPairs);
    if (numbers_read > 0) t.skip_rest_of_line();
    return row;
}

// The rows of the first section, split as far as the searches have gone in
// the text read last.
struct ParsedRows {
    uint64_t generation = 0;
    bool started = false;   // the section's opening line was looked for
    bool opened = false;
    bool complete = false;  // every row of the text is split
    TableText text;
    std::vector<Row> rows;

    // Splits the next row; false at the end of the text.
    bool more() {
        std::string_view line;
        if (complete || !text.line_view(line)) {
            complete = true;
            return false;
        }
        rows.push_back(read_row(line, text, nullptr));
        return true;
    }
    // The row read into a DeviceEntry, lists and all.
    DeviceEntry entry_of(const Row& row) const {
        DeviceEntry e;
        TableText lists = text;
        lists.at = row.lists_at;
        read_row(row.line, lists, &e);
        return e;
    }
};

ParsedRows& parsed_rows(const TableText& t) {
    static ParsedRows* p = new ParsedRows;
    if (p->started && p->generation == cache().generation) return *p;
    *p = ParsedRows{};
    p->generation = cache().generation;
    p->started = true;
    p->text = t;
    // Room for the rows a search usually passes, in one page; a search that
    // goes further grows it.
    p->rows.reserve(4096 / sizeof(Row));
    std::string_view line;
    while (p->text.line_view(line)) {
        if (!line.empty() && line[0] == '#') {
            p->opened = true;
            break;
        }
    }
    if (!p->opened) {
        p->complete = true;
        return *p;
    }
    p->text.line_view(line);  // the heading line of the section
    return *p;
}

// The row kept after a search is the one that matched, or else the last row
// read, as a search row by row leaves it.
template <class Match> int16_t find_device(Match matches) {
    TableText t;
    if (!read_table(t)) return DEV_NO_FILE;
    ParsedRows& p = parsed_rows(t);
    if (!p.opened) return DEV_NOT_FOUND;
    for (size_t i = 0; i < p.rows.size() || p.more(); ++i) {
        const Row& row = p.rows[i];
        if (!row.bad && matches(row)) {
            kept() = p.entry_of(row);
            return DEV_FOUND;
        }
    }
    if (!p.rows.empty()) kept() = p.entry_of(p.rows.back());
    return DEV_NOT_FOUND;
}

int16_t field_number(const std::string& s) { return static_cast<int16_t>(std::atoi(s.c_str())); }

bool in_list(const std::vector<int16_t>& list, int16_t v) {
    for (int16_t x : list)
        if (x == v) return true;
    return false;
}

}  // namespace

std::string data_file_path(const std::string& name) {
    const char* root = std::getenv("VANTOR");
    if (!root) return name;
    const size_t length = std::strlen(root);
    std::string path;
    path.reserve(length + 5 + name.size());
    path.append(root, length);
    if (length > 0 && root[length - 1] != '\\' && root[length - 1] != '/') path += '/';
    path += "dat\\";
    path += name;
    return path;
}

std::FILE* data_file_open(const std::string& name, const char* mode) {
    // The path buffer came from the heap; without it the program cannot go on.
    void* buffer = zm_malloc(82);
    if (!buffer) {
        std::printf("\n %%%% OUT OF MEMORY.\n %%%% PROGRAM ABNORMALLY TERMINATED.\n");
        std::fflush(stdout);
        std::exit(1);
    }
    std::FILE* f = dos_fopen(data_file_path(name), mode);
    zm_free(buffer);
    return f;
}

int16_t dev_find_by_number(int16_t number) {
    return find_device([number](const Row& row) {
        return is_number_text(row.number) && static_cast<int16_t>(number_of(row.number)) == number;
    });
}

int16_t dev_find_by_name(const std::string& name) {
    return find_device([&name](const Row& row) {
        return row.name.size() == name.size() && ::strncasecmp(row.name.data(), name.data(), name.size()) == 0;
    });
}

std::string dev_field(int16_t key) {
    const DeviceEntry& e = kept();
    if (key >= 1 && key <= 13) return e.fields[static_cast<size_t>(key - 1)];
    if (key == 15 || key == 16) {
        const auto& list = key == 15 ? e.first_pins : e.second_pins;
        std::string text;
        for (int16_t v : list) {
            if (!text.empty()) text += ' ';
            text += std::to_string(v);
        }
        return text;
    }
    return "NO";
}

std::vector<int16_t> dev_list(int16_t key) {
    if (key == 17) return kept().triple_second;
    if (key == 18) return kept().triple_first;
    return {};
}

int16_t dev_in_first_list(int16_t pin) {
    const DeviceEntry& e = kept();
    if (e.fields[12] == "YES") return in_list(e.first_pins, pin) ? 1 : 0;
    return field_number(e.fields[9]) == pin ? 1 : 0;
}

int16_t dev_in_second_list(int16_t pin) {
    const DeviceEntry& e = kept();
    if (e.fields[12] == "YES") return in_list(e.second_pins, pin) ? 1 : 0;
    return field_number(e.fields[10]) == pin ? 1 : 0;
}

int16_t dev_any_second() {
    for (int16_t v : kept().triple_second)
        if (v) return 1;
    return 0;
}

int16_t dev_any_third() {
    for (int16_t v : kept().triple_third)
        if (v) return 1;
    return 0;
}

namespace {

int16_t triple_lookup(const std::vector<int16_t>& key, const std::vector<int16_t>& result, int16_t value) {
    for (size_t i = 0; i < key.size() && i < result.size(); ++i)
        if (key[i] == value && result[i] != 0) return result[i];
    return 0;
}

}  // namespace

int16_t dev_first_by_second(int16_t value) { return triple_lookup(kept().triple_second, kept().triple_first, value); }
int16_t dev_first_by_third(int16_t value) { return triple_lookup(kept().triple_third, kept().triple_first, value); }
int16_t dev_second_by_first(int16_t value) { return triple_lookup(kept().triple_first, kept().triple_second, value); }
int16_t dev_third_by_first(int16_t value) { return triple_lookup(kept().triple_first, kept().triple_third, value); }

int16_t dev_pair_second(int16_t value) {
    const DeviceEntry& e = kept();
    if (value == 0) return 0;
    for (size_t i = 0; i < e.pair_first.size() && i < e.pair_second.size(); ++i)
        if (e.pair_first[i] == value) return e.pair_second[i];
    return 0;
}

const DeviceEntry& dev_entry() { return kept(); }

int16_t dev_load_record(const std::string& section, const std::string& device, DeviceRecord& record) {
    TableText t;
    if (!read_table(t)) return DEV_NO_FILE;
    std::string line;
    bool in_section = false;
    while (t.line(line)) {
        if (!line.empty() && line[0] == '#') {
            // The section's name as "%*c %s" reads it.
            size_t i = 1;
            while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
            size_t start = i;
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
            std::string name = line.substr(start, i - start);
            if (name == "END") return DEV_NOT_FOUND;
            in_section = ::strcasecmp(name.c_str(), section.c_str()) == 0;
            t.line(line);  // the heading line
            continue;
        }
        DeviceEntry entry;
        Row row = read_row(line, t, &entry);
        if (!in_section || row.bad) continue;
        const auto& f = entry.fields;
        if (::strcasecmp(f[1].c_str(), device.c_str()) != 0) continue;
        record = DeviceRecord{};
        record.name = f[1];
        record.number = field_number(f[0]);
        record.pins = field_number(f[2]);
        record.field4 = field_number(f[3]);
        record.first_count = field_number(f[9]);
        record.second_count = field_number(f[10]);
        record.has_lists = f[12] == "YES" ? 1 : 0;
        record.triple_count = field_number(f[13]);
        for (size_t k = 0; k < entry.first_pins.size() && k < record.first_pins.size(); ++k)
            record.first_pins[k] = entry.first_pins[k];
        for (size_t k = 0; k < entry.second_pins.size() && k < record.second_pins.size(); ++k)
            record.second_pins[k] = entry.second_pins[k];
        return DEV_FOUND;
    }
    return DEV_NOT_FOUND;
}

void dev_reset_for_test() { kept() = DeviceEntry{}; }
