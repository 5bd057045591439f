#include "fusegen/listing.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

#include "fusegen/cell_matrix.h"
#include "fusegen/device.h"
#include "fusegen/device_check.h"
#include "fusegen/sfuse.h"
#include "lib/messages.h"

namespace {

// The listing's name, for the fatal report of a failed write.
std::string listing_name;

void put(std::FILE* stream, const char* text) {
    if (std::fputs(text, stream) < 0 || std::ferror(stream)) msg_fatal(1, 4220, listing_name);
}
void put(std::FILE* stream, const std::string& text) { put(stream, text.c_str()); }

// The empty lines around the SUMMARY title and the total are not checked.
void put_unchecked(std::FILE* stream, const char* text) { std::fputs(text, stream); }

std::string two_digits(int value) {
    if (value >= 0 && value <= 99)
        return {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", value);
    return buffer;
}

int16_t count_blown(const std::string& cells) {
    int16_t n = 0;
    for (char c : cells)
        if (c == '-') ++n;
    return n;
}

// The order and form of the SUMMARY tables.
enum class Form { Table, Line, LineWhenPresent };
struct KindListing {
    int16_t kind;
    Form form;
    int16_t present_a;  // for LineWhenPresent: the kinds whose presence chooses the line
    int16_t present_b;
};
constexpr KindListing summary_order[] = {
    {0, Form::Table, -1, -1},   {1, Form::Table, -1, -1},  {2, Form::Table, -1, -1},
    {8, Form::LineWhenPresent, 2, -1},
    {53, Form::Table, -1, -1},  {51, Form::Table, -1, -1}, {48, Form::Table, -1, -1},
    {6, Form::Table, -1, -1},   {7, Form::Table, -1, -1},  {60, Form::Table, -1, -1},
    {63, Form::Table, -1, -1},  {61, Form::Line, -1, -1},  {62, Form::Line, -1, -1},
    {64, Form::Line, -1, -1},   {11, Form::Table, -1, -1}, {10, Form::Table, -1, -1},
    {50, Form::LineWhenPresent, 7, 10},
    {12, Form::Table, -1, -1},  {13, Form::Table, -1, -1}, {14, Form::Table, -1, -1},
    {15, Form::Table, -1, -1},  {16, Form::Line, -1, -1},  {17, Form::Table, -1, -1},
    {18, Form::Table, -1, -1},
};

bool store_has_kind(int16_t kind) { return kind >= 0 && sfuse_find_kind(kind); }

// The sharing columns: kind 3 entries in column 1, kind 4 in column 2, each
// at the fuse row its name gives.
void fill_sharing_column(CellMatrix* sharing, int16_t kind, int16_t column) {
    if (!sfuse_find_kind(kind)) return;
    for (bool more = sfuse_first_entry(); more; more = sfuse_next_entry()) {
        std::string name = sfuse_name();
        char* end = nullptr;
        long row = std::strtol(name.c_str(), &end, 10);
        if (end == name.c_str() || row < 1 || row > matrix_rows(sharing)) continue;
        char cell = sfuse_cell(1);
        if (cell != 'X' && cell != '-') continue;
        matrix_set(sharing, static_cast<int16_t>(row), column, cell);
    }
}

}  // namespace

namespace {

// The text of a byte of fuse cells: its four letters, the first column
// first, then the separator that follows a group, in one move of eight
// bytes; and how many of the four cells are blown.
struct CellText {
    char text[7];
    uint8_t dashes;
};
static_assert(sizeof(CellText) == 8);
using CellTexts = std::array<CellText, 256>;

CellTexts cell_texts(const CellMatrix* fuses, const std::string& separator) {
    char letter[4] = {' ', ' ', ' ', ' '};
    for (int16_t i = 0; i < fuses->alphabet_length && i < 4; ++i) letter[i] = fuses->alphabet[static_cast<size_t>(i)];
    // Two cells (four bits) at a time, the first cell in the high pair.
    struct Pair {
        char letters[2];
        uint8_t dashes;
    } pair[16];
    for (unsigned p = 0; p < 16; ++p) {
        const char first = letter[p >> 2], second = letter[p & 3u];
        pair[p] = {{first, second}, static_cast<uint8_t>((first == '-') + (second == '-'))};
    }
    CellText blank{};
    std::memset(blank.text, ' ', sizeof blank.text);
    std::memcpy(blank.text + 4, separator.data(), std::min<size_t>(separator.size(), 3));
    CellTexts texts;
    for (unsigned high = 0; high < 16; ++high)
        for (unsigned low = 0; low < 16; ++low) {
            CellText& t = texts[high << 4 | low];
            t = blank;
            std::memcpy(t.text, pair[high].letters, 2);
            std::memcpy(t.text + 2, pair[low].letters, 2);
            t.dashes = static_cast<uint8_t>(pair[high].dashes + pair[low].dashes);
        }
    return texts;
}

constexpr std::array<std::array<char, 2>, 100> kTwoDigits = [] {
    std::array<std::array<char, 2>, 100> t{};
    for (unsigned n = 0; n < 100; ++n) t[n] = {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
    return t;
}();

// The fuse map's lines go out through one buffer a few kilobytes at a time.
struct MapBuffer {
    static constexpr size_t kChunk = 2048;
    std::FILE* stream;
    std::string text;
    size_t used = 0;
    MapBuffer(std::FILE* s, size_t longest_line) : stream(s), text(kChunk + longest_line + 1, '\0') {}
    char* end() { return text.data() + used; }
    void ended_at(char* at) {
        used = static_cast<size_t>(at - text.data());
        if (used >= kChunk) flush();
    }
    void flush() {
        if (!used) return;
        text[used] = '\0';
        put(stream, text.data());
        used = 0;
    }
};

// The column header: the tens and the units of each column's number (from
// 0), with a separator after each group.
void put_column_header(MapBuffer& out, int16_t columns, int16_t group, const std::string& separator) {
    for (int line = 0; line < 2; ++line) {
        char* at = out.end();
        std::memcpy(at, "\n     ", 6);
        at += 6;
        for (int16_t j = 1; j <= columns; ++j) {
            const int index = j - 1;
            if (index >= 100) {
                const std::string digits = std::to_string(index);
                *at++ = digits[static_cast<size_t>(line)];
            } else if (line == 0) {
                *at++ = index < 10 ? ' ' : static_cast<char>('0' + index / 10);
            } else {
                *at++ = static_cast<char>('0' + index % 10);
            }
            if (j % group == 0) {
                std::memcpy(at, separator.data(), separator.size());
                at += separator.size();
            }
        }
        out.ended_at(at);
    }
}

// The row number (from 0) left-justified in three places, then two blanks.
char* put_row_number(char* at, int16_t number) {
    if (number >= 0 && number <= 999) {
        const unsigned n = static_cast<unsigned>(number);
        std::memcpy(at, "     ", 5);
        if (n < 10)
            at[0] = static_cast<char>('0' + n);
        else if (n < 100)
            std::memcpy(at, kTwoDigits[n].data(), 2);
        else {
            at[0] = static_cast<char>('0' + n / 100);
            std::memcpy(at + 1, kTwoDigits[n % 100].data(), 2);
        }
        return at + 5;
    }
    std::string text = std::to_string(number);
    if (text.size() < 3) text.append(3 - text.size(), ' ');
    text += "  ";
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

// The cells of one fuse row with the separators of its groups (each of one
// or two bytes of cells); returns the end of the text and adds the blown
// cells to `dashes`.
char* put_row_cells(char* at, const uint8_t* cells, size_t width, bool wide, const CellTexts& texts,
                    size_t separator, unsigned& dashes) {
    unsigned count = 0;
    const size_t bytes = width / 4;
    size_t b = 0;
    if (wide) {
        for (; b + 2 <= bytes; b += 2) {
            const CellText& first = texts[cells[b]];
            const CellText& second = texts[cells[b + 1]];
            std::memcpy(at, &first, 8);
            std::memcpy(at + 4, &second, 8);
            at += 8 + separator;
            count += first.dashes + second.dashes;
        }
    } else {
        const size_t step = 4 + separator;
        for (; b + 2 <= bytes; b += 2) {
            const CellText& first = texts[cells[b]];
            const CellText& second = texts[cells[b + 1]];
            std::memcpy(at, &first, 8);
            std::memcpy(at + step, &second, 8);
            at += 2 * step;
            count += first.dashes + second.dashes;
        }
        if (b < bytes) {
            const CellText& t = texts[cells[b++]];
            std::memcpy(at, &t, 8);
            at += step;
            count += t.dashes;
        }
    }
    // The cells of a last group that is not whole.
    for (size_t c = b * 4; c < width; ++c) {
        const char letter = texts[cells[c >> 2]].text[c & 3u];
        count += letter == '-';
        *at++ = letter;
    }
    dashes += count;
    return at;
}

}  // namespace

int16_t list_fuse_map(std::FILE* stream, const CellMatrix* fuses, const CellMatrix* sharing) {
    if (!fuses) return 0;
    const int16_t columns = matrix_columns(fuses);
    const int16_t rows = matrix_rows(fuses);
    const int16_t group = columns > 51 ? 8 : 4;
    const std::string separator = columns > 59 ? " " : "  ";
    const size_t width = columns > 0 ? static_cast<size_t>(columns) : 0;
    // A header line holds a separator after every group and six more
    // characters; a row its number, its groups (the last move of a group
    // reaching eight bytes), two sharing cells and the empty line that may
    // follow it.
    MapBuffer out(stream, 16 + width + width / 4 * 2 + 8);
    const CellTexts texts = cell_texts(fuses, separator);
    // The sharing cells come straight from the bytes of a sharing matrix of
    // two columns, from the matrix cell by cell otherwise.
    const int16_t sharing_rows = sharing ? matrix_rows(sharing) : 0;
    const bool sharing_pairs = sharing && matrix_columns(sharing) == 2;
    int16_t blown = 0;
    try {
        put_column_header(out, columns, group, separator);
        char* at = out.end();
        *at++ = '\n';
        *at++ = '\n';
        out.ended_at(at);

        int16_t next_break = next_ordered(0);
        for (int16_t i = 1; i <= rows; ++i) {
            at = put_row_number(out.end(), static_cast<int16_t>(i - 1));
            unsigned dashes = 0;
            at = put_row_cells(at, matrix_row_bytes(fuses, i), width, group == 8, texts, separator.size(), dashes);
            char shared[2] = {' ', ' '};
            if (i <= sharing_rows) {
                if (sharing_pairs) {
                    const unsigned byte = matrix_row_bytes(sharing, i)[0];
                    shared[0] = sharing->alphabet[byte >> 6];
                    shared[1] = sharing->alphabet[(byte >> 4) & 3u];
                } else {
                    shared[0] = matrix_get(sharing, i, 1);
                    shared[1] = matrix_get(sharing, i, 2);
                }
            }
            dashes += (shared[0] == '-') + (shared[1] == '-');
            blown = static_cast<int16_t>(blown + static_cast<int16_t>(dashes));
            at[0] = shared[0];
            at[1] = shared[1];
            at[2] = '\n';
            at += 3;
            if (next_break != 0 && i == next_break) {
                *at++ = '\n';
                next_break = next_ordered(next_break);
            }
            out.ended_at(at);
        }
    } catch (...) {
        // The lines before a fault go out as they did before it; a failed
        // write was reported already.
        if (out.used) std::fwrite(out.text.data(), 1, out.used, stream);
        throw;
    }
    out.flush();
    return blown;
}

int16_t list_kind_table(std::FILE* stream) {
    const int16_t pins = device_pins();
    const int16_t highest = device_highest_number();
    if (!sfuse_first_entry()) return 0;
    const bool buried = sfuse_pin() > pins;

    // The number heading, by position (a NUL first digit marks a position
    // without one); positions outside 0..highest are dropped rather than
    // written past the rows.
    std::vector<std::array<char, 2>> at(static_cast<size_t>(highest) + 1, {'\0', '\0'});
    std::vector<std::string> cells;
    cells.reserve(at.size());  // mostly one entry a pin
    for (bool more = true; more; more = sfuse_next_entry()) {
        int16_t pin = sfuse_pin();
        if (pin >= 0 && pin <= highest) {
            const std::string number = two_digits(buried ? pin - pins : pin);
            at[static_cast<size_t>(pin)] = {number[0], number[1]};
        }
        cells.push_back(sfuse_cells());
    }
    std::string heading;
    heading.reserve(64 + 2 * at.size());
    heading = buried ? "\n      BURIED NODES:          " : "\n      OUTPUT PINS:           ";
    for (const auto& number : at)
        if (number[0]) heading += number[0];
    heading += '\n';
    heading.append(29, ' ');
    for (const auto& number : at)
        if (number[0]) heading += number[1];
    put(stream, heading);

    const std::string label = special_fuse_label();
    int16_t blown = 0;
    std::string lines, line;
    line.reserve(cells.size());
    for (size_t k = 0;; ++k) {
        line.clear();
        bool any = false;
        for (const std::string& c : cells) {
            char cell = k < c.size() ? c[k] : ' ';
            if (cell == 'X' || cell == '-') any = true;
            line += cell;
        }
        if (!any) break;
        blown = static_cast<int16_t>(blown + count_blown(line));
        lines += "\n    ";
        lines += label;
        lines += ' ';
        lines += line;
    }
    lines += '\n';
    put(stream, lines);
    return blown;
}

int16_t list_kind_line(std::FILE* stream) {
    const std::string label = special_fuse_label();
    std::string text = "\n    " + label + " ";
    int16_t blown = 0;
    int on_line = 0;
    for (bool more = sfuse_first_entry(); more; more = sfuse_next_entry()) {
        if (on_line == 32) {
            text += "\n" + std::string(29, ' ');
            on_line = 0;
        }
        char cell = sfuse_cell(1);
        if (cell == '-') ++blown;
        text += cell;
        ++on_line;
    }
    put(stream, text + "\n");
    return blown;
}

int16_t list_special_fuses(std::FILE* stream) {
    int16_t blown = 0;
    for (const KindListing& item : summary_order) {
        if (!sfuse_find_kind(item.kind)) continue;
        bool line_form = item.form == Form::Line;
        if (item.form == Form::LineWhenPresent) {
            line_form = store_has_kind(item.present_a) || store_has_kind(item.present_b);
            sfuse_find_kind(item.kind);
        }
        blown = static_cast<int16_t>(blown + (line_form ? list_kind_line(stream) : list_kind_table(stream)));
    }
    return blown;
}

int16_t list_output_banks(std::FILE* stream) {
    OutputBankGroup* group = device_output_banks();
    if (!group || group->records.empty()) return 0;
    const size_t n = group->records.size();
    // The rows grow when a bank's positions lie beyond 8 x n, so that no
    // record of the description can write past them.
    std::string first(8 * n, ' ');
    std::string second(8 * n, ' ');
    auto place = [](std::string& row, long position, const std::string& text) {
        if (position < 0) return;
        size_t end = static_cast<size_t>(position) + text.size();
        if (end > 4096) return;
        if (row.size() < end) row.resize(end, ' ');
        row.replace(static_cast<size_t>(position), text.size(), text);
    };
    int16_t blown = 0;
    for (const OutputBankRecord& record : group->records) {
        long k = static_cast<long>(record.entries.size());
        if (k == 0) continue;
        long i = (static_cast<long>(record.bank_number) - 1) * k;
        place(first, i + 3, two_digits(record.entries.front().pin));
        place(first, i + 5, "-");
        place(first, i + 6, two_digits(record.entries.back().pin));
        place(second, i + 7, std::string(1, record.fuse_char));
        if (record.fuse_char == '-') ++blown;
    }
    std::string label = "REG/BYPASS FUSES:       ";
    if (group->kind != 1) {
        std::fputs("Corruption in sfuse. CALL NORDAX", stdout);
        label.assign(24, ' ');
    }
    put(stream, "\n      OUTPUT BANK:           " + first);
    put(stream, "\n    " + label + " " + second);
    put(stream, "\n");
    return blown;
}

void write_listing(const JedecJob& job) {
    listing_name = job.file_name;
    std::FILE* stream = job.stream;
    msg_print(2030, job.file_name);
    if (!list_header(stream, job)) msg_fatal(1, 4220, listing_name);
    put(stream, "PAL" + device_short_name() + "\n");
    put(stream, chip_name() + "\n");
    if (msg_worst_status() != 0) {
        char totals[128];
        std::snprintf(totals, sizeof totals, "     Total errors   = %d ;      Total warnings = %d\n",
                      static_cast<int>(msg_error_count()), static_cast<int>(msg_warning_count()));
        put(stream, std::string("\n") + totals);
    }

    CellMatrix* sharing = device_rows() > 0 ? matrix_create(device_rows(), 2, ' ', "X- 0") : nullptr;
    if (sharing) {
        fill_sharing_column(sharing, 3, 1);
        fill_sharing_column(sharing, 4, 2);
    }
    int16_t a = 0;
    try {
        a = list_fuse_map(stream, job.fuses, sharing);
    } catch (...) {
        if (sharing) matrix_free(sharing);
        throw;
    }
    if (sharing) matrix_free(sharing);

    put_unchecked(stream, "\n");
    put(stream, " SUMMARY\n");
    put(stream, " -------\n");
    int16_t b = list_special_fuses(stream);
    int16_t c = list_output_banks(stream);
    put_unchecked(stream, "\n");
    char total[64];
    std::snprintf(total, sizeof total, "      TOTAL FUSES BLOWN    = %d\n", a + b + c);
    put(stream, total);
    put_unchecked(stream, "\n");
}
