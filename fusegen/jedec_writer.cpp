// The JEDEC fuse map writer.

#include "fusegen/jedec_writer.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

#include "fusegen/device.h"
#include "fusegen/sfuse.h"
#include "lib/banner.h"

namespace {

constexpr char kStx = '\x02';
constexpr char kEtx = '\x03';
constexpr int kFusesPerLine = 64;
constexpr std::string_view kRowBreak = "\n       ";

int32_t g_fuse_checksum = 0;
int32_t g_transmission_checksum = 0;
int g_fuse_position = 1;
// The file name of the stream being written, for the failure report.
std::string g_file_name;

[[noreturn]] void write_failed() {
    msg_fatal(1, 4220, g_file_name);
    throw MsgFatalJump{};  // not reached: msg_fatal always jumps
}

// Writes text unchanged and adds it to the transmission checksum; a line end
// counts as the CR LF the text stream makes of it.
void jedec_put(std::FILE* stream, const std::string& text) {
    if (text.empty()) return;
    if (std::fwrite(text.data(), 1, text.size(), stream) != text.size()) write_failed();
    for (unsigned char c : text) g_transmission_checksum += c == '\n' ? 13 + 10 : c;
}

// Writes outside the checksums (the head and the transmission checksum).
bool plain_put(std::FILE* stream, const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

std::string padded(const std::string& text, size_t width) {
    std::string s = text;
    if (s.size() < width) s.append(width - s.size(), ' ');
    return s;
}

// Header items come from the design: STX or ETX there would open or close
// the transmission early for a reader that looks for them.
std::string head_text(const std::string& text) {
    std::string s = text;
    for (char& c : s)
        if (c == kStx || c == kEtx || c == '\r' || c == '\n') c = ' ';
    return s;
}

char fuse_digit(char cell) { return cell == 'X' ? '0' : '1'; }

}  // namespace

std::string jedec_field_text(const std::string& text) {
    std::string s = text;
    for (char& c : s)
        if (c == '*' || c == kStx || c == kEtx || c == '\r' || c == '\n') c = ' ';
    return s;
}

void checksums_reset() {
    g_fuse_checksum = 0;
    g_transmission_checksum = 0;
    g_fuse_position = 1;
}

void fuse_checksum_add(int16_t value) {
    if (value == 1) g_fuse_checksum += 1 << (g_fuse_position - 1);
    g_fuse_position = g_fuse_position == 8 ? 1 : g_fuse_position + 1;
}

int32_t fuse_checksum() { return g_fuse_checksum; }
int32_t transmission_checksum() { return g_transmission_checksum; }

void jedec_printf_args(std::FILE* stream, const char* format, MsgArgs args) {
    std::string out;
    auto arg = args.begin();
    for (const char* p = format; *p; ++p) {
        if (*p != '%' || (p[1] != 'c' && p[1] != 'd' && p[1] != 's')) {
            out.push_back(*p);
            continue;
        }
        ++p;
        if (arg == args.end()) continue;
        if (*p == 'c')
            out.push_back(static_cast<char>(arg->number));
        else if (*p == 'd')
            out += arg->is_text ? std::string() : std::to_string(arg->number);
        else
            out += arg->is_text ? arg->text : std::to_string(arg->number);
        ++arg;
    }
    jedec_put(stream, out);
}

namespace {

// "L", the address with zeros before it up to four digits, and a blank, as
// the formats "L000%d ", "L00%d ", "L0%d " and "L%d " write it.
void append_fuse_address(std::string& out, int16_t address) {
    out += address < 10 ? "L000" : address < 100 ? "L00" : address < 1000 ? "L0" : "L";
    char digits[8];
    const auto r = std::to_chars(digits, digits + sizeof digits, static_cast<int>(address));
    out.append(digits, r.ptr);
    out += ' ';
}

}  // namespace

void write_fuse_address(std::FILE* stream, int16_t address) {
    std::string text;
    append_fuse_address(text, address);
    jedec_put(stream, text);
}

void hex4(int32_t value, char* out) {
    static const char digits[] = "0123456789ABCDEF";
    uint32_t v = static_cast<uint32_t>(value) & 0xFFFF;
    for (int i = 3; i >= 0; --i) {
        out[i] = digits[v & 0xF];
        v >>= 4;
    }
    out[4] = '\0';
}

bool list_header(std::FILE* stream, const JedecJob& job) {
    std::string head = "\n" + banner_text("PAL ASSEMBLER") + "\n";
    head += "TITLE   :" + padded(head_text(job.title), 25) + "AUTHOR :" + padded(head_text(job.author), 25) + "\n";
    head += "PATTERN :" + padded(head_text(job.pattern), 25) + "COMPANY:" + padded(head_text(job.company), 25) + "\n";
    head += "REVISION:" + padded(head_text(job.revision), 25) + "DATE   :" + padded(head_text(job.date), 25) + "\n";
    head += "\n";
    return plain_put(stream, head);
}

void write_jedec(const JedecJob& job) {
    std::FILE* out = job.stream;
    g_file_name = job.file_name;
    if (!out || !job.fuses) write_failed();
    msg_print(2040, job.file_name);
    checksums_reset();
    if (!list_header(out, job)) write_failed();

    const int16_t rows = device_rows();
    const int16_t columns = device_row_fuses();
    const int32_t array_fuses = static_cast<int32_t>(rows) * columns;

    // The special fuses are numbered consecutively after the array: collect
    // the stream first and refuse it when its entries do not follow one
    // another from the end of the array up to the fuse count, since every
    // fuse after a gap would be burnt at the wrong address.
    std::string special;
    if (sfuse_merge()) {
        sfuse_sort_by_fuse();
        int32_t next = array_fuses;
        if (sfuse_first_entry()) {
            do {
                if (sfuse_fuse() != next) msg_fatal(1, 4260, sfuse_fuse());
                next += static_cast<int32_t>(sfuse_cells().size());
            } while (sfuse_next_entry());
        }
        sfuse_sort_by_fuse();  // back to the start of the stream
    }
    for (char c = next_special_fuse_char(); c != ' '; c = next_special_fuse_char()) special.push_back(c);
    if (array_fuses + static_cast<int32_t>(special.size()) != device_fuse_count())
        msg_fatal(1, 4260, array_fuses + static_cast<int32_t>(special.size()));

    jedec_printf(out, "%c\n", kStx);
    jedec_printf(out, "PAL%s\n", jedec_field_text(job.device_name));
    jedec_printf(out, "%s*\n", jedec_field_text(job.chip_name));
    jedec_printf(out, "%s%d*\n", "QP", device_pins());
    jedec_printf(out, "%s%d*\n", "QF", device_fuse_count());
    jedec_printf(out, "G0*F0*\n");

    std::string line, cells;
    for (int16_t row = 1; row <= rows; ++row) {
        // The row's address and its fuses go out as one piece.
        line.clear();
        append_fuse_address(line, static_cast<int16_t>((row - 1) * columns));
        const size_t address_size = line.size();
        matrix_get_row(job.fuses, row, cells);
        // A device row wider than the matrix faults at its first cell past it.
        if (static_cast<size_t>(columns) > cells.size())
            cells.push_back(matrix_get(job.fuses, row, static_cast<int16_t>(cells.size() + 1)));
        const size_t width = std::min(static_cast<size_t>(columns), cells.size());
        // The checksum state in locals: the string's stores could alias the globals.
        int32_t checksum = g_fuse_checksum;
        int position = g_fuse_position;
        // A row wider than a line goes on after its first line's digits.
        const bool broken = columns > kFusesPerLine && width >= static_cast<size_t>(kFusesPerLine);
        line.resize(address_size + width + (broken ? kRowBreak.size() : 0));
        char* put_at = line.data() + address_size;
        // The fuse checksum: each fuse a bit of a byte, the first fuse the
        // lowest bit (position 1 to 8 is the bit 0 to 7).
        // Plain locals and pointers: a store through a char pointer could
        // otherwise alias every value the loop keeps.
        unsigned shift = static_cast<unsigned>(position - 1);
        uint32_t sum = static_cast<uint32_t>(checksum);
        const char* from = cells.data();
        char* to = put_at;
        const size_t first = broken ? static_cast<size_t>(kFusesPerLine) : width;
        for (size_t at = 0; at < first; ++at) {
            const uint32_t blown = from[at] != 'X';
            sum += blown << shift;
            shift = (shift + 1) & 7u;
            to[at] = static_cast<char>('0' + blown);
        }
        to += first;
        if (broken) {
            std::memcpy(to, kRowBreak.data(), kRowBreak.size());
            to += kRowBreak.size();
            for (size_t at = first; at < width; ++at) {
                const uint32_t blown = from[at] != 'X';
                sum += blown << shift;
                shift = (shift + 1) & 7u;
                *to++ = static_cast<char>('0' + blown);
            }
        }
        put_at = to;
        checksum = static_cast<int32_t>(sum);
        position = static_cast<int>(shift) + 1;
        g_fuse_checksum = checksum;
        g_fuse_position = position;
        line += "*\n";
        jedec_put(out, line);
    }

    if (!special.empty()) {
        int32_t address = array_fuses;
        write_fuse_address(out, static_cast<int16_t>(address));
        line.clear();
        int in_group = 0;
        for (char cell : special) {
            char digit = fuse_digit(cell);
            fuse_checksum_add(digit == '1' ? 1 : 0);
            line.push_back(digit);
            ++in_group;
            ++address;
            if (in_group == kFusesPerLine && columns > kFusesPerLine && in_group != columns) line += kRowBreak;
            if (in_group == columns) {
                line += "*\n";
                jedec_put(out, line);
                line.clear();
                write_fuse_address(out, static_cast<int16_t>(address));
                in_group = 0;
            }
        }
        line += "*\n";
        jedec_put(out, line);
    }

    char hex[5];
    hex4(fuse_checksum(), hex);
    jedec_printf(out, "C%s*", hex);
    jedec_printf(out, "\n%c", kEtx);
    hex4(transmission_checksum(), hex);
    if (!plain_put(out, std::string(hex) + "\n")) write_failed();
    // A full disk shows only when the buffer goes out.
    if (std::fflush(out) != 0 || std::ferror(out)) write_failed();
}
