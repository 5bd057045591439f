// The JEDEC fuse map writer.

#include "fusegen/jedec_writer.h"

#include <algorithm>
#include <array>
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

// A header item from the design, padded with blanks to `width`. STX or ETX
// there would open or close the transmission early for a reader that looks
// for them.
void append_head_item(std::string& head, const std::string& text, size_t width) {
    const size_t start = head.size();
    head += text;
    for (size_t i = start; i < head.size(); ++i) {
        const char c = head[i];
        if (c == kStx || c == kEtx || c == '\r' || c == '\n') head[i] = ' ';
    }
    if (text.size() < width) head.append(width - text.size(), ' ');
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
// the formats "L000%d ", "L00%d ", "L0%d " and "L%d " write it; returns the
// length (less than kAddressMax).
constexpr std::array<std::array<char, 2>, 100> kTwoDigits = [] {
    std::array<std::array<char, 2>, 100> t{};
    for (unsigned n = 0; n < 100; ++n) t[n] = {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
    return t;
}();
constexpr size_t kAddressMax = 12;  // "L000-32768 "
size_t format_fuse_address(char* out, int16_t address) {
    out[0] = 'L';
    if (address >= 0 && address <= 9999) {
        const unsigned v = static_cast<unsigned>(address);
        std::memcpy(out + 1, kTwoDigits[v / 100].data(), 2);
        std::memcpy(out + 3, kTwoDigits[v % 100].data(), 2);
        out[5] = ' ';
        return 6;
    }
    // Five digits, or a negative address, which the formats write after
    // three zeros.
    char* at = out + 1;
    if (address < 10)
        for (int i = 0; i < 3; ++i) *at++ = '0';
    at = std::to_chars(at, out + kAddressMax - 1, static_cast<int>(address)).ptr;
    *at++ = ' ';
    return static_cast<size_t>(at - out);
}

// What a text adds to the transmission checksum, a line end as CR LF.
constexpr int32_t text_checksum(std::string_view text) {
    int32_t sum = 0;
    for (unsigned char c : text) sum += c == '\n' ? 13 + 10 : c;
    return sum;
}

}  // namespace

void write_fuse_address(std::FILE* stream, int16_t address) {
    char text[kAddressMax];
    jedec_put(stream, std::string(text, format_fuse_address(text, address)));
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
    std::string head;
    head.reserve(256);
    head += '\n';
    head += banner_text("PAL ASSEMBLER");
    head += '\n';
    const std::string* items[3][2] = {
        {&job.title, &job.author}, {&job.pattern, &job.company}, {&job.revision, &job.date}};
    static const char* const labels[3][2] = {
        {"TITLE   :", "AUTHOR :"}, {"PATTERN :", "COMPANY:"}, {"REVISION:", "DATE   :"}};
    for (int line = 0; line < 3; ++line) {
        for (int item = 0; item < 2; ++item) {
            head += labels[line][item];
            append_head_item(head, *items[line][item], 25);
        }
        head += '\n';
    }
    head += '\n';
    return plain_put(stream, head);
}

namespace {

// The digits of a group of four fuses by its mask of blown fuses (the first
// fuse in bit 0), and beside them the mask with, in the high half, how many
// of the four are blown: the two sums a group adds to.
struct FuseGroupDigits {
    std::array<std::array<char, 4>, 16> digits;
    std::array<uint64_t, 16> mask_and_ones;
};
constexpr FuseGroupDigits kGroups = [] {
    FuseGroupDigits g{};
    for (unsigned mask = 0; mask < 16; ++mask) {
        uint64_t ones = 0;
        for (unsigned k = 0; k < 4; ++k) {
            const unsigned blown = (mask >> k) & 1u;
            g.digits[mask][k] = static_cast<char>('0' + blown);
            ones += blown;
        }
        g.mask_and_ones[mask] = mask | ones << 32;
    }
    return g;
}();

bool blown_cell(char cell) { return cell != 'X'; }

// The running sums over the fuse digits: the fuse checksum adds each blown
// fuse as a bit of a byte, the first fuse the lowest bit (`shift` is the bit
// of the next fuse); `ones` counts the blown fuses, each a "1" where an
// intact one is a "0" in the transmission checksum.
struct FuseSums {
    uint32_t checksum;
    unsigned shift;
    uint64_t ones;
};

// Puts the digits of fuses [from, to) of a row's packed cells, `from` at the
// start of a group of four; returns the end of the digits.
[[gnu::always_inline]] inline char* put_fuse_digits(const uint8_t* cells, size_t from, size_t to,
                                                    const ByteTable& blown, FuseSums& sums, char* out) {
    // Plain locals: a store through the char pointer could otherwise alias
    // every sum the loop keeps.
    uint32_t checksum = sums.checksum;
    unsigned shift = sums.shift;
    uint64_t ones = sums.ones;
    const uint8_t* group = cells + from / 4;
    const size_t groups = (to - from) / 4;
    if ((shift & 3u) == 0) {
        // Every group lies in bits 0-3 or 4-7 of its checksum byte, the two
        // places taking turns: the masks of each place are summed as they
        // stand and shifted once.
        uint64_t here = 0, there = 0;
        size_t g = 0;
        for (; g + 2 <= groups; g += 2) {
            const unsigned first = blown[group[g]];
            const unsigned second = blown[group[g + 1]];
            std::memcpy(out, kGroups.digits[first].data(), 4);
            std::memcpy(out + 4, kGroups.digits[second].data(), 4);
            out += 8;
            here += kGroups.mask_and_ones[first];
            there += kGroups.mask_and_ones[second];
        }
        if (g < groups) {
            const unsigned mask = blown[group[g]];
            std::memcpy(out, kGroups.digits[mask].data(), 4);
            out += 4;
            here += kGroups.mask_and_ones[mask];
        }
        checksum += static_cast<uint32_t>(here) << shift;
        checksum += static_cast<uint32_t>(there) << (shift ^ 4u);
        ones += (here >> 32) + (there >> 32);
        if (groups & 1u) shift ^= 4u;
    } else {
        for (size_t g = 0; g < groups; ++g) {
            const unsigned mask = blown[group[g]];
            std::memcpy(out, kGroups.digits[mask].data(), 4);
            out += 4;
            // The four bits rotated into place within the checksum byte.
            const unsigned bits = mask << shift;
            checksum += (bits & 0xFFu) | (bits >> 8);
            shift = (shift + 4) & 7u;
            ones += kGroups.mask_and_ones[mask] >> 32;
        }
    }
    for (size_t c = from + groups * 4; c < to; ++c) {
        const unsigned bit = (blown[cells[c >> 2]] >> (c & 3u)) & 1u;
        *out++ = static_cast<char>('0' + bit);
        checksum += bit << shift;
        shift = (shift + 1) & 7u;
        ones += bit;
    }
    sums = {checksum, shift, ones};
    return out;
}

// The fuse array as "L" fields, one a row, a row wider than a line going on
// after its first line's digits. The rows go out through one buffer a few
// kilobytes at a time; what a row adds to the transmission checksum is
// worked out as it is made.
void write_array_rows(std::FILE* out, const CellMatrix* fuses, int16_t rows, int16_t columns) {
    constexpr size_t kChunk = 2048;
    constexpr int32_t kBreakSum = text_checksum(kRowBreak);
    constexpr int32_t kEndSum = text_checksum("*\n");
    const size_t available = fuses->columns > 0 ? static_cast<size_t>(fuses->columns) : 0;
    const bool broken = columns > kFusesPerLine;
    const size_t width = columns > 0 ? static_cast<size_t>(columns) : 0;
    std::string buffer(kChunk + kAddressMax + width + kRowBreak.size() + 2, '\0');
    size_t used = 0;
    auto flush = [&] {
        if (used && std::fwrite(buffer.data(), 1, used, out) != used) write_failed();
        used = 0;
    };
    const ByteTable blown = matrix_byte_masks(fuses, blown_cell);
    FuseSums sums{static_cast<uint32_t>(g_fuse_checksum), static_cast<unsigned>(g_fuse_position - 1), 0};
    int32_t transmission = g_transmission_checksum;
    try {
        for (int16_t row = 1; row <= rows; ++row) {
            const uint8_t* cells = matrix_row_bytes(fuses, row);
            // A device row wider than the matrix faults at its first cell past it.
            if (static_cast<size_t>(columns) > available)
                matrix_get(fuses, row, static_cast<int16_t>(available + 1));
            char* const start = buffer.data() + used;
            const size_t address_size = format_fuse_address(start, static_cast<int16_t>((row - 1) * columns));
            // "L", four digits and a blank, or a longer address.
            transmission += address_size == 6 ? 'L' + ' ' + start[1] + start[2] + start[3] + start[4]
                                              : text_checksum(std::string_view(start, address_size));
            char* at = start + address_size;
            sums.ones = 0;
            if (broken) {
                at = put_fuse_digits(cells, 0, kFusesPerLine, blown, sums, at);
                std::memcpy(at, kRowBreak.data(), kRowBreak.size());
                at += kRowBreak.size();
                transmission += kBreakSum;
                at = put_fuse_digits(cells, kFusesPerLine, width, blown, sums, at);
            } else if (width) {
                at = put_fuse_digits(cells, 0, width, blown, sums, at);
            }
            transmission += static_cast<int32_t>('0' * width + sums.ones);
            *at++ = '*';
            *at++ = '\n';
            transmission += kEndSum;
            used = static_cast<size_t>(at - buffer.data());
            if (used >= kChunk) flush();
        }
    } catch (...) {
        // The rows before a fault go out as they did before it.
        if (used) std::fwrite(buffer.data(), 1, used, out);
        g_fuse_checksum = static_cast<int32_t>(sums.checksum);
        g_fuse_position = static_cast<int>(sums.shift) + 1;
        g_transmission_checksum = transmission;
        throw;
    }
    flush();
    g_fuse_checksum = static_cast<int32_t>(sums.checksum);
    g_fuse_position = static_cast<int>(sums.shift) + 1;
    g_transmission_checksum = transmission;
}

}  // namespace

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
        // Back to the first entry; the walk above leaves the order and the
        // stream's start as the sort left them.
        sfuse_first_entry();
    }
    for (char c = next_special_fuse_char(); c != ' '; c = next_special_fuse_char()) special.push_back(c);
    if (array_fuses + static_cast<int32_t>(special.size()) != device_fuse_count())
        msg_fatal(1, 4260, array_fuses + static_cast<int32_t>(special.size()));

    // STX, the device and chip lines, the pin and fuse counts, G0 and F0.
    std::string fields;
    fields.reserve(64 + job.device_name.size() + job.chip_name.size());
    fields += kStx;
    fields += "\nPAL";
    fields += jedec_field_text(job.device_name);
    fields += '\n';
    fields += jedec_field_text(job.chip_name);
    fields += "*\nQP";
    fields += std::to_string(device_pins());
    fields += "*\nQF";
    fields += std::to_string(device_fuse_count());
    fields += "*\nG0*F0*\n";
    jedec_put(out, fields);

    write_array_rows(out, job.fuses, rows, columns);

    std::string line;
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
