#include "lib/messages.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "lib/banner.h"
#include "lib/device_table.h"
#include "lib/mem.h"
#include "lib/profile.h"
#include "platform/dos_file.h"

namespace {

// The text of the message being formed holds at most this many characters;
// an expansion that would grow past it is cut there.
constexpr size_t kTextLimit = 2999;
constexpr int kEndOfFile = 0x7FFFFFFF;

struct MessageState {
    std::FILE* input = nullptr;
    std::FILE* output = nullptr;
    std::string text;
    int pushed_number = 0;
    bool pushed = false;
    bool file_usable = true;
    bool input_failed = false;
    std::string input_name;
    std::string log_name;
    int16_t errors = 0;
    int16_t warnings = 0;
    int16_t worst = 0;
    int16_t column = 0;
};

// Never destroyed, so that a report from an object destroyed at exit still
// finds the message system.
MessageState& state() {
    static MessageState* s = new MessageState;
    return *s;
}

std::FILE* out() {
    MessageState& m = state();
    return m.output ? m.output : stdout;
}

void put_text(const std::string& text) {
    std::FILE* f = out();
    std::fwrite(text.data(), 1, text.size(), f);
    std::fflush(f);
}

struct BuiltIn {
    int16_t number;
    int16_t count_kind;  // 0: none
    const char* text;
};

// Texts of the numbers below 100; a message file is never asked for them.
const BuiltIn kBuiltIn[] = {
    {0, MSG_KIND_FATAL_UNCOUNTED, "|> SYSTEM ERROR Z3  Cannot open the input message file %s.\n"},
    {5, MSG_KIND_FATAL_UNCOUNTED, "|> SYSTEM ERROR Z6  OUT OF MEMORY.\n"},
    {6, MSG_KIND_FATAL_UNCOUNTED, "|> SYSTEM ERROR Z7  ALLOCATING A MEMORY BLOCK SIZE GREATER THAN 64K.\n"},
    {10, MSG_KIND_FATAL, "|> SYSTEM ERROR Z4  Cannot close the input message file %s.\n"},
    {20, MSG_KIND_FATAL_UNCOUNTED, nullptr},
    {40, MSG_KIND_FATAL, "|> SYSTEM ERROR Z1  Cannot open the output message file %s.\n"},
    {50, MSG_KIND_FATAL, "|> SYSTEM ERROR Z2  Cannot close the output message file %s.\n"},
    {60, 0,
     "\n %%%%  %s  %%%% File Processed Successfully.  File: %s.\n %%%%  %s  %%%% ERROR count: %d  WARNING count: %d\n"},
    {70, 0,
     "\n %%%%  %s  %%%% File Processing Terminated.  File: %s.\n %%%%  %s  %%%% ERROR count: %d  WARNING count: %d\n"},
    {80, 0, "\n %%%%  %s  %%%% Maximum memory allocated was: %ld bytes.\n"},
    {90, MSG_KIND_FATAL, "\n|> INTERNAL_ERROR Z9 Call to Vtre function with illegal parameter \n"},
};

std::string missing_text(int number) {
    return "|> SYSTEM ERROR Z5  Input Message File Read Error. Message number is " + std::to_string(number) + "\n";
}

// The message file is read once when it is opened and kept as its lines:
// each a number as "%d" reads it (blanks and empty lines before it skipped)
// and the rest of its line. The file's first place where no number can be
// read ends the list, as it ends every search. The search below walks the
// lines exactly as it would walk the file.
struct MessageLine {
    int number;
    size_t text_begin, text_end;  // the rest of the line in `content`
};

struct MessageIndex {
    std::string content;
    std::vector<MessageLine> lines;
    size_t next = 0;  // the line whose number is read next
};

MessageIndex& index() {
    static MessageIndex* i = new MessageIndex;
    return *i;
}

bool scanf_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

void msg_index_file(std::FILE* f) {
    MessageIndex& ix = index();
    ix = MessageIndex{};
    ix.content = dos_read_rest(f);
    const std::string& c = ix.content;
    size_t i = 0;
    for (;;) {
        while (i < c.size() && scanf_space(c[i])) ++i;
        size_t digits = i;
        if (digits < c.size() && (c[digits] == '+' || c[digits] == '-')) ++digits;
        size_t end = digits;
        while (end < c.size() && c[end] >= '0' && c[end] <= '9') ++end;
        if (end == digits) break;
        // The value as strtol reads it (saturated when out of range), without
        // its call for each line.
        long value = 0;
        {
            const bool negative = c[i] == '-';
            unsigned long magnitude = 0;
            bool over = false;
            for (size_t k = digits; k < end; ++k) {
                const unsigned d = static_cast<unsigned>(c[k] - '0');
                if (magnitude > (static_cast<unsigned long>(LONG_MAX) - d) / 10) over = true;
                if (!over) magnitude = magnitude * 10 + d;
            }
            if (over) value = negative ? LONG_MIN : LONG_MAX;
            else value = negative ? -static_cast<long>(magnitude) : static_cast<long>(magnitude);
        }
        size_t line_end = c.find('\n', end);
        if (line_end == std::string::npos) line_end = c.size();
        ix.lines.push_back({static_cast<int16_t>(static_cast<int>(value)), end, line_end});
        i = line_end < c.size() ? line_end + 1 : line_end;
    }
}

// Reads the next message number; the end-of-file mark when the file ends
// or holds no number there.
int msg_next_number() {
    MessageState& m = state();
    if (m.pushed) {
        m.pushed = false;
        return m.pushed_number;
    }
    MessageIndex& ix = index();
    if (!m.input || ix.next >= ix.lines.size()) return kEndOfFile;
    return ix.lines[ix.next].number;
}

void msg_push_back(int number) {
    MessageState& m = state();
    m.pushed_number = number;
    m.pushed = true;
}

// Passes over the rest of the line whose number was just read.
void msg_skip_line() {
    MessageIndex& ix = index();
    if (ix.next < ix.lines.size()) ++ix.next;
}

void append_bounded(std::string& text, char c) {
    if (text.size() < kTextLimit) text += c;
}

// The rest of the current line, escapes resolved, 7-bit, then a newline.
// Only a message's first line loses its leading blanks.
void msg_read_text_line() {
    MessageState& m = state();
    MessageIndex& ix = index();
    if (ix.next >= ix.lines.size()) return;
    const MessageLine& l = ix.lines[ix.next++];
    const std::string line = ix.content.substr(l.text_begin, l.text_end - l.text_begin);
    size_t i = 0;
    if (m.text.empty()) {
        while (i < line.size() && line[i] == ' ') ++i;
    }
    for (; i < line.size(); ++i) {
        char ch = line[i];
        if (ch == '\\') {
            if (i + 1 >= line.size()) break;  // a closing backslash is dropped
            char e = line[++i];
            switch (e) {
            case 'b': ch = '\b'; break;
            case 'n': ch = '\n'; break;
            case 't': ch = '\t'; break;
            default: ch = e; break;
            }
        }
        append_bounded(m.text, static_cast<char>(ch & 0x7F));
    }
    append_bounded(m.text, '\n');
}

void apply_count(int16_t kind) { msg_count(kind); }

void msg_lookup(int16_t number) {
    MessageState& m = state();
    if (number >= 100) {
        // Without a usable message file there is no text: an empty one
        // rather than the previous message's again.
        m.text.clear();
        if (!m.file_usable || !m.input) return;
        int n = msg_next_number();
        if (n == kEndOfFile || n > number) {
            index().next = 0;
            m.pushed = false;
            n = msg_next_number();
        }
        while (n != kEndOfFile && n < number) {
            msg_skip_line();
            n = msg_next_number();
        }
        if (n == number) {
            while (n == number) {
                msg_read_text_line();
                n = msg_next_number();
            }
            msg_push_back(n);
            return;
        }
        msg_push_back(n);
        if (program_profile() == VantorProgram::Seqfuse) {
            if (m.worst == 0) ++m.errors;
            else if (m.worst == 2) --m.warnings;
        }
        m.text = missing_text(number);
        apply_count(MSG_KIND_FATAL_UNCOUNTED);
        return;
    }
    for (const BuiltIn& b : kBuiltIn) {
        if (b.number != number) continue;
        m.text = b.text ? b.text : missing_text(number);
        if (b.count_kind) apply_count(b.count_kind);
        if (number == 0) m.file_usable = false;
        return;
    }
    m.text.clear();
}

std::string digits_in_field(int32_t value, int width) {
    std::string digits = std::to_string(value);
    if (width <= 0) return digits;
    if (static_cast<int>(digits.size()) > width) return digits.substr(digits.size() - static_cast<size_t>(width));
    return std::string(static_cast<size_t>(width) - digits.size(), ' ') + digits;
}

void msg_expand(int16_t number, MsgArgs args) {
    msg_lookup(number);
    MessageState& m = state();
    std::string& t = m.text;
    const MsgArg* arg = args.begin();
    auto next_arg = [&]() -> const MsgArg* { return arg != args.end() ? arg++ : nullptr; };
    size_t i = 0;
    while (i < t.size()) {
        if (t[i] != '%') {
            ++i;
            continue;
        }
        t.erase(i, 1);
        int width = 0;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
            if (width < 10000) width = width * 10 + (t[i] - '0');
            t.erase(i, 1);
        }
        if (i >= t.size()) break;
        std::string insert;
        char c = t[i];
        if (c == 'd') {
            t.erase(i, 1);
            if (const MsgArg* a = next_arg(); a && !a->is_text)
                insert = digits_in_field(static_cast<int16_t>(a->number), width);
        } else if (c == 'l' && i + 1 < t.size() && t[i + 1] == 'd') {
            t.erase(i, 2);
            if (const MsgArg* a = next_arg(); a && !a->is_text) insert = digits_in_field(a->number, width);
        } else if (c == 's') {
            t.erase(i, 1);
            if (const MsgArg* a = next_arg()) insert = a->is_text ? a->text : std::to_string(a->number);
        } else {
            ++i;  // kept; the scan goes on behind it
            continue;
        }
        t.insert(i, insert);
        i += insert.size() + 1;
    }
    // The text the old buffer could hold: the expansion's first characters.
    if (t.size() > kTextLimit) t.resize(kTextLimit);
}

void msg_end_progress_line() {
    MessageState& m = state();
    if (m.column != 0) {
        put_text("\n");
        m.column = 0;
    }
}

}  // namespace

void msg_open_input(const std::string& message_file) {
    MessageState& m = state();
    m.output = stdout;
    m.input_name = message_file;
    m.input = data_file_open(message_file);
    m.pushed = false;
    if (!m.input) m.input_failed = true;
    else msg_index_file(m.input);
}

void msg_open_output(const char* log_name, const std::string& program_name) {
    MessageState& m = state();
    if (!m.output) m.output = stdout;
    bool log_given = log_name && *log_name;
    if (log_given) {
        m.log_name = log_name;
        if (std::FILE* f = dos_fopen(log_name, "w")) m.output = f;
    }
    if (m.output == stdout && log_given) {
        banner_print(stdout, program_name);
        std::fflush(stdout);
        msg_report(MSG_KIND_FATAL, 40, m.log_name);
    }
    banner_print(m.output, program_name);
    std::fflush(m.output);
    if (m.input_failed) msg_report(MSG_KIND_FATAL, 0, m.input_name);
}

void msg_close_output() {
    MessageState& m = state();
    if (!m.output || m.output == stdout) return;
    std::FILE* f = m.output;
    m.output = stdout;
    // A log that lost a write (a full disk) failed as surely as one that
    // does not close.
    bool failed = std::ferror(f) != 0;
    if (std::fclose(f) != 0) failed = true;
    if (failed) msg_report(MSG_KIND_FATAL, 50, m.log_name);
}

void msg_close_input() {
    MessageState& m = state();
    if (!m.input) return;
    std::FILE* f = m.input;
    m.input = nullptr;
    m.pushed = false;
    if (std::fclose(f) != 0) msg_report(MSG_KIND_FATAL, 10, m.input_name);
}

void msg_report_args(int16_t kind, int16_t number, MsgArgs args) {
    msg_end_progress_line();
    msg_count(kind);
    msg_expand(number, args);
    put_text(state().text);
    if (state().worst == 3) throw MsgFatalJump{};
}

void msg_print_args(int16_t number, MsgArgs args) {
    int16_t before = state().worst;
    msg_expand(number, args);
    put_text(state().text);
    if (before != 3 && state().worst == 3) throw MsgFatalJump{};
}

void msg_warning_args(int16_t condition, int16_t number, MsgArgs args) {
    if (!condition) return;
    if (number == 0) {
        msg_count(MSG_KIND_WARNING);
        return;
    }
    msg_end_progress_line();
    msg_count(MSG_KIND_WARNING);
    msg_expand(number, args);
    put_text(state().text);
}

void msg_error_args(int16_t condition, int16_t number, MsgArgs args) {
    if (!condition) return;
    msg_count(MSG_KIND_ERROR);
    if (number != 0) {
        msg_end_progress_line();
        msg_expand(number, args);
        put_text(state().text);
    }
    throw MsgErrorJump{};
}

void msg_fatal_args(int16_t condition, int16_t number, MsgArgs args) {
    if (!condition) return;
    msg_count(MSG_KIND_FATAL);
    if (number != 0) {
        msg_end_progress_line();
        msg_expand(number, args);
        put_text(state().text);
    }
    throw MsgFatalJump{};
}

const std::string& msg_format_args(int16_t number, MsgArgs args) {
    msg_expand(number, args);
    return state().text;
}

const std::string& msg_format_checked_args(int16_t number, MsgArgs args) {
    int16_t before = state().worst;
    msg_expand(number, args);
    if (before != 3 && state().worst == 3) {
        put_text(state().text);
        throw MsgFatalJump{};
    }
    return state().text;
}

void msg_print_summary(const std::string& program_name, const std::string& file_name) {
    MessageState& m = state();
    msg_end_progress_line();
    msg_print(80, program_name, static_cast<long>(mem_peak()));
    msg_print(m.errors == 0 ? 60 : 70, program_name, file_name, program_name, m.errors, m.warnings);
}

int16_t msg_worst_status() { return state().worst; }
int16_t msg_error_count() { return state().errors; }
int16_t msg_warning_count() { return state().warnings; }

void msg_progress_dot() {
    MessageState& m = state();
    if (m.column >= 60) {
        put_text("\n");
        m.column = 0;
    }
    ++m.column;
    put_text(".");
}

void msg_set_column(int16_t column) { state().column = column; }

void msg_newline() { put_text("\n"); }

void msg_count_warning_as_error() {
    MessageState& m = state();
    ++m.errors;
    if (m.warnings > 0) --m.warnings;
}

void msg_count(int16_t kind) {
    MessageState& m = state();
    switch (kind) {
    case MSG_KIND_ERROR:
        ++m.errors;
        if (m.worst != 3) m.worst = 1;
        break;
    case MSG_KIND_WARNING:
        ++m.warnings;
        if (m.worst == 0) m.worst = 2;
        break;
    case MSG_KIND_FATAL:
        ++m.errors;
        m.worst = 3;
        break;
    case MSG_KIND_FATAL_UNCOUNTED: m.worst = 3; break;
    case MSG_KIND_WARNING_THEN_FATAL:
        ++m.warnings;
        m.worst = 3;
        break;
    default: break;
    }
}

void msg_clear_terminated() {
    MessageState& m = state();
    if (m.worst != 3) return;
    m.worst = m.errors > 0 ? 1 : m.warnings > 0 ? 2 : 0;
}

void msg_recount_error_as_warning() {
    MessageState& m = state();
    if (m.errors > 0) --m.errors;
    ++m.warnings;
    if (m.worst == 1 && m.errors == 0) m.worst = 2;
}

std::FILE* msg_output() { return out(); }

void msg_reset_for_test() {
    MessageState& m = state();
    if (m.input) std::fclose(m.input);
    if (m.output && m.output != stdout) std::fclose(m.output);
    m = MessageState{};
}
