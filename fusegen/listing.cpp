#include "fusegen/listing.h"

#include <algorithm>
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

void put(std::FILE* stream, const std::string& text) {
    if (std::fputs(text.c_str(), stream) < 0 || std::ferror(stream)) msg_fatal(1, 4220, listing_name);
}

// The empty lines around the SUMMARY title and the total are not checked.
void put_unchecked(std::FILE* stream, const char* text) { std::fputs(text, stream); }

std::string two_digits(int value) {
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

int16_t list_fuse_map(std::FILE* stream, const CellMatrix* fuses, const CellMatrix* sharing) {
    if (!fuses) return 0;
    const int16_t columns = matrix_columns(fuses);
    const int16_t rows = matrix_rows(fuses);
    const int16_t group = columns > 51 ? 8 : 4;
    const std::string separator = columns > 59 ? " " : "  ";

    std::string tens = "\n     ";
    std::string units = "\n     ";
    for (int16_t j = 1; j <= columns; ++j) {
        int index = j - 1;
        if (index >= 100) {
            std::string digits = std::to_string(index);
            tens += digits[0];
            units += digits[1];
        } else {
            tens += index < 10 ? ' ' : static_cast<char>('0' + index / 10);
            units += static_cast<char>('0' + index % 10);
        }
        if (j % group == 0) {
            tens += separator;
            units += separator;
        }
    }
    put(stream, tens);
    put(stream, units);
    put(stream, "\n\n");

    int16_t blown = 0;
    int16_t next_break = next_ordered(0);
    std::string cells, line;
    for (int16_t i = 1; i <= rows; ++i) {
        // The row number left-justified in three places, then two blanks.
        line = std::to_string(i - 1);
        if (line.size() < 3) line.append(3 - line.size(), ' ');
        line += "  ";
        matrix_get_row(fuses, i, cells);
        blown = static_cast<int16_t>(blown + std::count(cells.begin(), cells.end(), '-'));
        // The groups go into the line in place: two appends a group cost
        // more than the cells themselves.
        const size_t width = static_cast<size_t>(group);
        const size_t head = line.size();
        line.resize(head + cells.size() + cells.size() / width * separator.size());
        char* at = line.data() + head;
        // Whole groups are of 4 or 8 cells and the separator of one or two
        // blanks: copies of a known size are single moves.
        const bool wide = width == 8;
        const bool two_blanks = separator.size() == 2;
        size_t start = 0;
        for (; start + width <= cells.size(); start += width) {
            if (wide) {
                std::memcpy(at, cells.data() + start, 8);
                at += 8;
            } else {
                std::memcpy(at, cells.data() + start, 4);
                at += 4;
            }
            if (two_blanks) {
                std::memcpy(at, "  ", 2);
                at += 2;
            } else {
                *at++ = ' ';
            }
        }
        if (start < cells.size()) at = std::copy(cells.data() + start, cells.data() + cells.size(), at);
        for (int16_t j = 1; j <= 2; ++j) {
            char cell = sharing && i <= matrix_rows(sharing) ? matrix_get(sharing, i, j) : ' ';
            if (cell == '-') ++blown;
            line += cell;
        }
        line += '\n';
        put(stream, line);
        if (next_break != 0 && i == next_break) {
            put(stream, "\n");
            next_break = next_ordered(next_break);
        }
    }
    return blown;
}

int16_t list_kind_table(std::FILE* stream) {
    const int16_t pins = device_pins();
    const int16_t highest = device_highest_number();
    if (!sfuse_first_entry()) return 0;
    const bool buried = sfuse_pin() > pins;

    // The number heading, by position; positions outside 0..highest are
    // dropped rather than written past the rows.
    std::vector<std::string> at(static_cast<size_t>(highest) + 1);
    std::vector<std::string> cells;
    for (bool more = true; more; more = sfuse_next_entry()) {
        int16_t pin = sfuse_pin();
        if (pin >= 0 && pin <= highest) at[pin] = two_digits(buried ? pin - pins : pin);
        cells.push_back(sfuse_cells());
    }
    std::string first = buried ? "      BURIED NODES:          " : "      OUTPUT PINS:           ";
    std::string second(29, ' ');
    for (const std::string& number : at) {
        if (number.empty()) continue;
        first += number[0];
        second += number[1];
    }
    put(stream, "\n" + first + "\n" + second);

    const std::string label = special_fuse_label();
    int16_t blown = 0;
    for (size_t k = 0;; ++k) {
        std::string line;
        bool any = false;
        for (const std::string& c : cells) {
            char cell = k < c.size() ? c[k] : ' ';
            if (cell == 'X' || cell == '-') any = true;
            line += cell;
        }
        if (!any) break;
        blown = static_cast<int16_t>(blown + count_blown(line));
        put(stream, "\n    " + label + " " + line);
    }
    put(stream, "\n");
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
