#include "lib/options.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lib/mem.h"
#include "lib/messages.h"
#include "lib/profile.h"

namespace {

struct OptionTable {
    int16_t count = 0;
    std::array<std::string, kOptMaxOptions> names;
    // Values are copies in counted memory; a replaced copy is not released.
    std::array<char*, kOptMaxOptions> values{};
    std::array<int16_t, kOptMaxOptions> given{};
    int16_t bad_option = 0;
    OptInvalidFlagHandler invalid_flag = nullptr;
};

OptionTable& table() {
    static OptionTable* t = new OptionTable;
    return *t;
}

bool translator_variant() { return program_profile() == VantorProgram::Langconv; }

char* counted_copy(const std::string& s) {
    // An argument too long for one counted block is the fatal Z7.
    if (s.size() + 1 > 0xFFFF) msg_fatal(1, 6);
    auto* p = static_cast<char*>(mem_alloc(1, static_cast<uint16_t>(s.size() + 1)));
    std::memcpy(p, s.data(), s.size());
    p[s.size()] = '\0';
    return p;
}

int upper(char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : static_cast<unsigned char>(c); }

[[noreturn]] void undeclared(const std::string& name) {
    if (translator_variant()) {
        // The translator's message 75: the complaint first, then its help text.
        std::fputs(" ERROR >>  Invalid flag ", stdout);
        if (!name.empty()) std::printf("%s\n", name.c_str());
        std::fflush(stdout);
        if (table().invalid_flag) table().invalid_flag(name);
        std::fflush(stdout);
        std::exit(1);
    }
    msg_fatal(1, 75, name);
    throw MsgFatalJump{};  // msg_fatal always jumps
}

int find(const std::string& name) {
    OptionTable& t = table();
    for (int i = 0; i < t.count; ++i)
        if (opt_name_equal(t.names[static_cast<size_t>(i)].c_str(), name.c_str()) == 0) return i;
    undeclared(name);
}

bool begins_with_dash(const char* s) { return s && s[0] == '-'; }

}  // namespace

int16_t opt_define(const std::vector<std::string>& names) {
    OptionTable& t = table();
    t.count = 0;
    t.values.fill(nullptr);
    t.given.fill(0);
    for (const std::string& n : names) {
        if (t.count >= kOptMaxOptions) break;
        t.names[static_cast<size_t>(t.count++)] = n;
    }
    return t.count;
}

void opt_parse(int argc, const char* const* argv) {
    int i = 1;
    if (argc > 1 && !begins_with_dash(argv[1])) {
        opt_set("-in", argv[1]);
        i = 2;
    }
    for (; i < argc; ++i) {
        if (begins_with_dash(argv[i])) {
            const char* option = argv[i];
            std::string value;
            if (i + 1 < argc && !begins_with_dash(argv[i + 1])) value = argv[++i];
            opt_set(option, value);
        } else if (translator_variant()) {
            opt_set("-out", argv[i]);
        }
    }
}

void opt_set(const std::string& text, const std::string& value) {
    OptionTable& t = table();
    for (int i = 0; i < t.count; ++i) {
        const std::string& name = t.names[static_cast<size_t>(i)];
        if (opt_name_prefix(name.c_str(), text.c_str(), static_cast<int16_t>(text.size())) != 0) continue;
        if (!value.empty()) t.values[static_cast<size_t>(i)] = counted_copy(value);
        t.given[static_cast<size_t>(i)] = 1;
        return;
    }
    t.bad_option = 1;
}

std::string opt_value(const std::string& name, const std::string& default_name, const std::string& extension) {
    OptionTable& t = table();
    size_t i = static_cast<size_t>(find(name));
    if (const char* v = t.values[i]) {
        std::string value = v;
        size_t dot = value.find('.', 1);
        if (value.size() > 1 && dot != std::string::npos) return value;
        value += extension;
        t.values[i] = counted_copy(value);
        return value;
    }
    if (default_name.empty()) return "";
    std::string value = default_name + extension;
    t.values[i] = counted_copy(value);
    return value;
}

int16_t opt_given(const std::string& name) { return table().given[static_cast<size_t>(find(name))]; }

int16_t opt_is_unique(const std::string& name) {
    OptionTable& t = table();
    int i = find(name);
    const char* v = t.values[static_cast<size_t>(i)];
    if (!v) return 1;
    for (int k = 0; k < t.count; ++k) {
        const char* other = t.values[static_cast<size_t>(k)];
        if (k != i && other && std::strcmp(other, v) == 0) return 0;
    }
    return 1;
}

void opt_clear_duplicates(const std::string& name) {
    OptionTable& t = table();
    int i = find(name);
    const char* v = t.values[static_cast<size_t>(i)];
    if (!v) return;
    for (int k = 0; k < t.count; ++k) {
        char*& other = t.values[static_cast<size_t>(k)];
        if (k != i && other && std::strcmp(other, v) == 0) other = nullptr;
    }
}

int16_t opt_bad_option() { return table().bad_option; }

const char* opt_stored_value(const std::string& name) { return table().values[static_cast<size_t>(find(name))]; }

uint16_t opt_last_dot(const std::string& s) {
    size_t dot = s.rfind('.');
    if (dot == std::string::npos || dot > 0xFFFF) return 0;
    return static_cast<uint16_t>(dot);
}

int16_t opt_name_equal(const char* declared, const char* asked) {
    if (!declared) return 1;
    if (!asked) asked = "";
    for (;; ++declared, ++asked) {
        if (upper(*declared) != upper(*asked)) return static_cast<int16_t>(*declared - *asked);
        if (!*declared) return 0;
    }
}

int16_t opt_name_prefix(const char* declared, const char* given, int16_t length) {
    if (!declared || !given) return 1;
    if (static_cast<int16_t>(std::strlen(given)) < length) return 1;
    for (int16_t k = 0; k < length; ++k) {
        if (upper(declared[k]) != upper(given[k])) {
            int16_t d = static_cast<int16_t>(declared[k] - given[k]);
            return d ? d : 1;
        }
        if (!declared[k]) return 1;
    }
    return 0;
}

std::string path_base_name(const std::string& path) {
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void opt_set_invalid_flag_handler(OptInvalidFlagHandler handler) { table().invalid_flag = handler; }

void opt_reset_for_test() { table() = OptionTable{}; }
