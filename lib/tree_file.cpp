// The tree file: its name, the open handle, the line position, the readers
// of one integer and of one record text, and the two status lines.
#include "lib/tree_file.h"

#include <cstdio>
#include <algorithm>
#include <array>
#include <cstring>

#include "lib/mem.h"
#include "lib/tree_internal.h"
#include "platform/dos_file.h"

namespace {

constexpr const char* DEFAULT_TREE_NAME = "VANTOR2.TRE";
constexpr std::size_t MAX_TEXT = 79;

TreeFileState g_file;

// The text of the tree file, read whole when it is opened: the readers go
// over it several times (the scan, each section, rewinds), and a character
// read from memory costs a fraction of one read from a stream. It stays
// after the file is closed, to be compared with the next opening's.
struct TreeText {
    std::string bytes;
    uint32_t generation = 0;  // counts the changes of bytes
    size_t at = 0;  // the reading position while the file is open
};
TreeText g_text;

// The largest file DOS can hold.
constexpr size_t kLargestText = 0xFFFFFFFFu;

void load_text() {
    g_text.at = 0;
    if (!g_file.file) return;
    // Most openings meet the text of the last one again: it is compared
    // where it stands, and a fresh copy begins only where the two differ.
    const std::string& kept = g_text.bytes;
    std::string fresh;
    bool same = true;  // the bytes read so far are kept's first total bytes
    size_t total = 0;
    char buffer[16384];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, g_file.file)) > 0) {
        n = std::min<size_t>(n, kLargestText - total);
        if (same && n <= kept.size() - total && std::memcmp(kept.data() + total, buffer, n) == 0) {
            total += n;
        } else {
            if (same) {
                fresh.assign(kept, 0, total);
                same = false;
            }
            fresh.append(buffer, n);
            total += n;
        }
        if (total == kLargestText) break;
    }
    if (same) {
        if (total == kept.size()) return;
        fresh.assign(kept, 0, total);
    }
    g_text.bytes = std::move(fresh);
    ++g_text.generation;
}

bool is_space(unsigned char c) { return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t'; }

// The readers below go over the text in place, each on a local copy of the
// position (a character read could otherwise alias it). The text always has
// a NUL after its last byte (std::string keeps one), which is neither a
// blank, a digit nor a line end: the loops stop on it and only then ask
// whether it is the end. Looking for a character past the end marks the
// file ended (a line end that is the last byte does not); a line end passed
// counts a line.
struct Cursor {
    const unsigned char* p;
    const unsigned char* end;
    bool ended = false;
    bool too_long = false;  // a text of 80 characters or more was read
    int32_t lines = 0;
    Cursor() {
        const auto* base = reinterpret_cast<const unsigned char*>(g_text.bytes.c_str());
        p = base + g_text.at;
        end = base + g_text.bytes.size();
    }
    void store() const {
        g_text.at = static_cast<size_t>(p - reinterpret_cast<const unsigned char*>(g_text.bytes.data()));
        g_file.line_number += lines;
        if (ended) g_file.at_eof = true;
        if (too_long) g_file.text_too_long = true;
    }
};

inline const unsigned char* skip_space(const unsigned char* p, int32_t& lines) {
    while (is_space(*p)) {
        if (*p == '\n') ++lines;
        ++p;
    }
    return p;
}

inline int16_t read_int_at(Cursor& in) {
    const unsigned char* p = skip_space(in.p, in.lines);
    if (p == in.end) {
        in.p = p;
        in.ended = true;
        return 0;
    }
    bool negative = false;
    if (*p == '-' || *p == '+') {
        negative = *p == '-';
        ++p;
        if (p == in.end) {
            in.p = p;
            in.ended = true;
            return 0;
        }
    }
    int32_t value = 0;
    for (unsigned char digit; (digit = static_cast<unsigned char>(*p - '0')) <= 9; ++p)
        if (value < 1000000) value = value * 10 + digit;
    if (p == in.end) in.ended = true;
    in.p = p;
    if (negative) value = -value;
    return static_cast<int16_t>(value);
}

// Characters that end a plain run of a text: the line end, a carriage
// return, a tab, NUL (the end, or a character like any other).
constexpr std::array<bool, 256> TEXT_STOPS = [] {
    std::array<bool, 256> stops{};
    stops['\n'] = stops['\r'] = stops['\t'] = stops[0] = true;
    return stops;
}();

// The rest of the line as a record text: where it stands when the file
// holds it as it is (most texts), else built in kept. False when the file
// had ended before anything was read.
inline bool read_text_span(Cursor& in, char (&kept)[MAX_TEXT], const char*& text, std::size_t& size) {
    const unsigned char* p = in.p;
    while (*p == ' ' || *p == '\t') ++p;
    if (p == in.end) {
        in.p = p;
        in.ended = true;
        size = 0;
        return false;
    }
    const unsigned char* run = p;
    while (!TEXT_STOPS[*p]) ++p;
    std::size_t length = static_cast<std::size_t>(p - run);
    bool plain = true;
    if (*p == '\n') {
        ++p;
        ++in.lines;
    } else if (*p == '\r' && p[1] == '\n') {
        p += 2;
        ++in.lines;
    } else if (*p == 0 && p == in.end) {
        in.ended = true;
    } else {
        plain = false;
    }
    if (plain) {
        text = reinterpret_cast<const char*>(run);
        size = length < MAX_TEXT ? length : MAX_TEXT;
    } else {
        p = run;
        size = 0;
        length = 0;
        for (;; ++p) {
            unsigned char c = *p;
            if (c == '\n') {
                ++p;
                ++in.lines;
                break;
            }
            if (c == '\r') continue;
            if (c == 0 && p == in.end) {
                in.ended = true;
                break;
            }
            ++length;
            if (size < MAX_TEXT) kept[size++] = c == '\t' ? ' ' : static_cast<char>(c);
        }
        text = kept;
    }
    in.p = p;
    if (length > MAX_TEXT) in.too_long = true;
    if (size > 0 && text[0] == '#') {
        const void* blank = std::memchr(text, ' ', size);
        if (blank) size = static_cast<std::size_t>(static_cast<const char*>(blank) - text);
    }
    return true;
}

inline bool read_text_at(Cursor& in, std::string& text) {
    char kept[MAX_TEXT];
    const char* start = nullptr;
    std::size_t size = 0;
    if (!read_text_span(in, kept, start, size)) {
        text.clear();
        return false;
    }
    text.assign(start, size);
    return true;
}

// Reads the rest of the current line, line end consumed; false when the file
// had ended before anything was read.
bool read_line_raw(std::string& out) {
    out.clear();
    if (!g_file.file) return false;
    Cursor in;
    if (in.p == in.end) {
        in.ended = true;
        in.store();
        return false;
    }
    const unsigned char* start = in.p;
    const void* line_end = std::memchr(in.p, '\n', static_cast<size_t>(in.end - in.p));
    in.p = line_end ? static_cast<const unsigned char*>(line_end) : in.end;
    out.assign(reinterpret_cast<const char*>(start), static_cast<std::size_t>(in.p - start));
    if (line_end) {
        ++in.p;
        ++g_file.line_number;
    } else {
        in.ended = true;
    }
    in.store();
    return true;
}

int16_t check_name(const std::string& name) {
    if (path_base_name_check(name) != 0) return 28;
    if (name.size() >= 80) return 3;
    return 0;
}

StatusRecord* status_record() {
    DesignRoot* root = tree_design_root();
    return root ? root->status.get() : nullptr;
}

}  // namespace

TreeFileState& tree_file_state() { return g_file; }

int16_t tree_set_file_name(const char* name) {
    std::string text = name ? name : "";
    int16_t status = check_name(text);
    if (status != 0) return status;
    g_file.name = text;
    g_file.name_set = 1;
    return 0;
}

const std::string& tree_file_name() {
    static const std::string default_name = DEFAULT_TREE_NAME;
    return g_file.name_set ? g_file.name : default_name;
}

void tree_rewind() {
    if (!g_file.file) return;
    g_text.at = 0;
    g_file.line_number = 1;
    g_file.at_eof = false;
}

int16_t tree_open_raw() {
    if (g_file.name_set) {
        int16_t status = check_name(g_file.name);
        if (status != 0) return status;
    }
    if (!g_file.file) {
        g_file.file = dos_fopen(tree_file_name(), "r");
        if (!g_file.file) return 2;
        load_text();
    }
    tree_rewind();
    return g_file.file ? 0 : 2;
}

uint32_t tree_text_generation() { return g_text.generation; }

int16_t tree_open() {
    int16_t status = tree_open_raw();
    // A program rewinds to read the sections again: its next section reads
    // start over at the current part's first group of each kind.
    if (status == 0 && tree_design_root()) {
        tree_restart_groups(TC_EQUATIONS);
        tree_restart_groups(TC_SIMULATION);
        tree_restart_groups(TC_STATE);
    }
    return status;
}

int16_t tree_close() {
    int16_t result = 0;
    if (g_file.file) {
        g_file.resume_line = g_file.line_number;
        result = static_cast<int16_t>(std::fclose(g_file.file));
    }
    g_file.file = nullptr;
    g_file.at_eof = false;
    g_text.at = 0;
    return result;
}

int16_t tree_line_number() {
    return g_file.line_number > INT16_MAX ? INT16_MAX : static_cast<int16_t>(g_file.line_number);
}

void tree_set_line_number(int16_t line) { tree_seek_line(line); }

void tree_reset_line_number() {
    g_file.resume_line = 3;
    if (g_file.file)
        tree_seek_line(3);
    else
        g_file.line_number = 3;
}

int16_t tree_reopen_at_resume() {
    if (g_file.file) return 0;
    int32_t resume = g_file.resume_line;
    int16_t status = tree_open_raw();
    if (status != 0) return status;
    tree_seek_line(resume < 3 ? 3 : resume);
    return 0;
}

void tree_seek_line(int32_t line) {
    if (!g_file.file) return;
    if (g_file.line_number > line) tree_rewind();
    if (g_file.line_number >= line || g_file.at_eof) return;
    Cursor in;
    while (g_file.line_number < line) {
        if (in.p == in.end) {
            in.ended = true;
            break;
        }
        const void* line_end = std::memchr(in.p, '\n', static_cast<size_t>(in.end - in.p));
        if (!line_end) {
            in.p = in.end;
            in.ended = true;
            break;
        }
        in.p = static_cast<const unsigned char*>(line_end) + 1;
        ++g_file.line_number;
    }
    in.store();
}

int16_t tree_read_int() {
    if (!g_file.file) return 0;
    Cursor in;
    int16_t value = read_int_at(in);
    in.store();
    return value;
}

bool tree_read_text(std::string& text) {
    if (!g_file.file) {
        text.clear();
        return false;
    }
    Cursor in;
    bool read = read_text_at(in, text);
    in.store();
    return read;
}

namespace {
void end_record(TreeRecordView& record) {
    record.at_end = true;
    record.level = -9;
    record.code = -9;
    record.text = {};
}

// The blanks skip_space passes over.
constexpr std::array<bool, 256> SPACES = [] {
    std::array<bool, 256> spaces{};
    spaces[' '] = spaces['\t'] = spaces['\n'] = spaces['\v'] = spaces['\f'] = spaces['\r'] = true;
    return spaces;
}();

// Digits of a number that cannot reach the cap read_int_at stops adding at.
constexpr int MAX_PLAIN_DIGITS = 6;

// The text of the last record read when it is not a plain run of the file.
char g_record_text[MAX_TEXT];

// Most records are "level code[ text]" and a line end, one blank apart, each
// number of a few digits and the text a plain run of at most MAX_TEXT
// characters: such a record at p is read in one pass into record, and next
// is where the line after it begins. False (record untouched) for any other
// shape (more blanks, a line end inside, a sign, a long number, the file's
// end, a text that is not a plain run, is too long or begins with "#"),
// which the readers above take from the record's first character on.
inline bool read_plain_record(const unsigned char* p, TreeRecordView& record, const unsigned char*& next) {
    unsigned digit = static_cast<unsigned>(*p - '0');
    if (digit > 9) return false;
    const unsigned char* q = p;
    // Unsigned: a run of digits too long for the pass wraps harmlessly
    // before it is refused.
    uint32_t level = 0;
    do {
        level = level * 10 + digit;
        ++q;
    } while ((digit = static_cast<unsigned>(*q - '0')) <= 9);
    const unsigned char* code_at = q + 1;
    if (q - p > MAX_PLAIN_DIGITS || *q != ' ' || (digit = static_cast<unsigned>(*code_at - '0')) > 9) return false;
    q = code_at;
    uint32_t code = 0;
    do {
        code = code * 10 + digit;
        ++q;
    } while ((digit = static_cast<unsigned>(*q - '0')) <= 9);
    if (q - code_at > MAX_PLAIN_DIGITS) return false;
    // The text's run and the line end after it (LF or CR LF).
    const unsigned char* run = q;
    const unsigned char* line_end = q;
    if (*q == ' ' && !SPACES[q[1]] && q[1] != 0) {
        run = q + 1;
        line_end = run;
        while (!TEXT_STOPS[*line_end]) ++line_end;
    }
    int ending = *line_end == '\n' ? 1 : (*line_end == '\r' && line_end[1] == '\n') ? 2 : 0;
    std::size_t size = static_cast<std::size_t>(line_end - run);
    // A text of "#" words is cut at its first blank by read_text_span.
    if (ending == 0 || size > MAX_TEXT || (size > 0 && *run == '#')) return false;
    record.at_end = false;
    record.level = static_cast<int16_t>(level);
    record.code = static_cast<int16_t>(code);
    record.text = std::string_view(reinterpret_cast<const char*>(run), size);
    next = line_end + ending;
    return true;
}

// Any record from where the position stands, blanks before it passed over.
__attribute__((noinline)) void read_next_record_generally(TreeRecordView& record) {
    if (!g_file.file) {
        end_record(record);
        return;
    }
    Cursor in;
    const unsigned char* p = skip_space(in.p, in.lines);
    const unsigned char* next = nullptr;
    if (p == in.end) {
        in.p = p;
        in.ended = true;
        end_record(record);
    } else if (read_plain_record(p, record, next)) {
        in.p = next;
        ++in.lines;
    } else {
        in.p = p;
        record.at_end = false;
        record.level = read_int_at(in);
        record.code = read_int_at(in);
        const char* text = g_record_text;
        std::size_t size = 0;
        if (!read_text_span(in, g_record_text, text, size)) text = g_record_text;
        record.text = std::string_view(text, size);
    }
    in.store();
}
}  // namespace

void tree_read_next_record(TreeRecordView& record) {
    // Most readings meet a plain record right at the position.
    const unsigned char* next = nullptr;
    if (g_file.file) {
        const unsigned char* base = reinterpret_cast<const unsigned char*>(g_text.bytes.c_str());
        if (read_plain_record(base + g_text.at, record, next)) {
            g_text.at = static_cast<size_t>(next - base);
            ++g_file.line_number;
            return;
        }
    }
    read_next_record_generally(record);
}

void tree_read_next_record(TreeRecordRead& record) {
    TreeRecordView view;
    tree_read_next_record(view);
    record.level = view.level;
    record.code = view.code;
    record.at_end = view.at_end;
    record.text.assign(view.text.data(), view.text.size());
}

TreeRecordRead tree_read_next_record() {
    TreeRecordRead record;
    tree_read_next_record(record);
    return record;
}

void tree_int_to_text(std::string& buffer, int16_t value) {
    if (value < 0) value = 0;
    buffer = std::to_string(value);
}

int16_t tree_read_record(int16_t* level, int16_t* code, std::string* text) {
    if (!text) return 3;
    TreeRecordRead record = tree_read_next_record();
    if (level) *level = record.level;
    if (code) *code = record.code;
    *text = record.text;
    return 0;
}

int16_t tree_parse_status_line() {
    StatusRecord* status = status_record();
    if (!status) return 3;
    std::string line;
    read_line_raw(line);
    std::size_t i = 0;
    while (i < line.size() && is_space(static_cast<unsigned char>(line[i]))) ++i;
    std::size_t start = i;
    while (i < line.size() && !is_space(static_cast<unsigned char>(line[i]))) ++i;
    std::string name = line.substr(start, i - start);
    if (name.size() > 12) return 28;
    char flags[6] = {' ', ' ', ' ', ' ', ' ', ' '};
    for (char& flag : flags) {
        while (i < line.size() && is_space(static_cast<unsigned char>(line[i]))) ++i;
        if (i >= line.size()) break;
        flag = line[i++];
    }
    status->design_name = name;
    status->flag1 = flags[0];
    status->flag2 = flags[1];
    status->flag3 = flags[2] == 'x' ? 'x' : ' ';
    status->flag4 = flags[3];
    status->flag5 = flags[4];
    status->flag6 = flags[5];
    return 0;
}

int16_t tree_read_status_numbers() {
    StatusRecord* status = status_record();
    tree_read_int();
    int16_t number = tree_read_int();
    std::string rest;
    tree_read_text(rest);
    if (status) status->status_number = number;
    return 0;
}

void tree_release_status() {
    DesignRoot* root = tree_design_root();
    if (root) root->status.reset();
}

void tree_status_unread() { g_file.status_read = 0; }

int16_t tree_read_status() {
    int16_t status = tree_ensure_root(-1);
    if (status == 0 && !g_file.status_read) {
        status = tree_open_raw();
        if (status == 0) {
            DesignRoot* root = tree_design_root();
            if (root && !root->status) root->status = counted_new<StatusRecord>();
            status = tree_parse_status_line();
        }
        if (status == 0) {
            tree_read_status_numbers();
            tree_close();
            g_file.status_read = 1;
        }
    }
    if (status != 0) {
        tree_release_status();
        tree_release_root();
    }
    return status;
}

namespace {
int16_t mark_step(const char* step, char value) {
    StatusRecord* status = status_record();
    if (!status) return 1;
    if (!step) return 0;
    if (std::strcmp(step, "BPP") == 0) status->flag4 = value;
    else if (std::strcmp(step, "EXPAND") == 0) status->flag5 = value;
    else if (std::strcmp(step, "MINIMIZE") == 0) status->flag6 = value;
    return 0;
}
}  // namespace

int16_t tree_mark_step_done(const char* step) { return mark_step(step, 'N'); }
int16_t tree_mark_step_pending(const char* step) { return mark_step(step, 'X'); }
