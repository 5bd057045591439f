#include "tests/support/pls_design.h"

#include <map>
#include <sstream>
#include <stdexcept>

#include "tests/support/design_notation.h"

namespace seqfuse_test {
namespace {

using design_notation::chain;
using design_notation::trim;

// Splits at a separator that stands outside any ":+:" / ":*:" word.
std::vector<std::string> split(const std::string& s, char separator) {
    std::vector<std::string> parts;
    std::string part;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == separator && !(i > 0 && s[i - 1] == ':')) {
            parts.push_back(trim(part));
            part.clear();
        } else {
            part += s[i];
        }
    }
    parts.push_back(trim(part));
    return parts;
}

void literal(std::ostringstream& out, int level, const std::string& text) {
    if (text == "VCC") {
        out << level << " 74\n";
    } else if (text == "GND") {
        out << level << " 75\n";
    } else if (!text.empty() && text[0] == '/') {
        out << level << " 18\n";
        literal(out, level + 1, text.substr(1));
    } else if (text.size() > 2 && text[0] == '#') {
        static const std::map<char, int> codes = {{'b', 602}, {'o', 603}, {'h', 604}, {'d', 605}};
        out << level << " " << codes.at(text[1]) << " " << text.substr(2) << "\n";
    } else if (!text.empty() && text[0] >= '0' && text[0] <= '9') {
        out << level << " 4 " << text << "\n";
    } else {
        out << level << " 1 " << text << "\n";
    }
}

void product(std::ostringstream& out, int level, const std::string& text) {
    chain(out, level, 17, split(text, '*'), 0, literal);
}

void sum(std::ostringstream& out, int level, const std::string& text) {
    chain(out, level, 16, split(text, '+'), 0, product);
}

int suffix_code(const std::string& suffix) {
    static const std::map<std::string, int> codes = {
        {"S", 609},   {"R", 608},  {"CLKF", 50}, {"SETF", 48},  {"RSTF", 51},  {"TRST", 53},
        {"CMBF", 49}, {"J", 606},  {"K", 607},   {"SETUP", 52}, {"T1", 610},   {"T2", 6105},
    };
    auto it = codes.find(suffix);
    if (it == codes.end()) throw std::invalid_argument("unknown suffix " + suffix);
    return it->second;
}

void equation(std::ostringstream& out, const std::string& text) {
    if (text == "IF") {
        // The condition, then an empty THEN block.
        out << "3 40\n4 1 A\n4 0\n";
        return;
    }
    if (text == "CASE") {
        // The selector, then an empty body.
        out << "3 35\n4 1 A\n4 0\n";
        return;
    }
    if (text == "MINIMIZE_ON" || text == "MINIMIZE_OFF") {
        out << "3 " << (text == "MINIMIZE_ON" ? 300 : 301) << "\n";
        return;
    }
    struct Op {
        const char* text;
        int code;
    };
    size_t at = std::string::npos, width = 0;
    int code = 0;
    for (Op op : {Op{":=", 10}, Op{"*=", 700}, Op{"=", 24}}) {
        at = text.find(op.text);
        if (at != std::string::npos) {
            code = op.code;
            width = std::string(op.text).size();
            break;
        }
    }
    if (at == std::string::npos) throw std::invalid_argument("no operator in " + text);
    std::string left = trim(text.substr(0, at));
    std::string right = trim(text.substr(at + width));
    out << "3 " << code << "\n";
    int level = 4;
    if (left[0] == '/') {
        out << level++ << " 18\n";
        left = left.substr(1);
    }
    size_t dot = left.find('.');
    if (dot != std::string::npos) {
        out << level++ << " " << suffix_code(left.substr(dot + 1)) << "\n";
        left = left.substr(0, dot);
    }
    out << level << " 1 " << left << "\n";
    for (const char* word : {":+:", ":*:"}) {
        size_t w = right.find(word);
        if (w == std::string::npos) continue;
        out << "4 " << (word[1] == '+' ? 14 : 15) << "\n";
        sum(out, 5, trim(right.substr(0, w)));
        sum(out, 5, trim(right.substr(w + 3)));
        return;
    }
    sum(out, 4, right);
}

void pin(std::ostringstream& out, const std::string& entry) {
    std::string name = entry;
    int type = 0;
    size_t colon = entry.find(':');
    if (colon != std::string::npos) {
        std::string t = entry.substr(colon + 1);
        type = t == "REG" ? 10 : t == "COMB" ? 24 : 700;
        name = entry.substr(0, colon);
    }
    int level = 3;
    if (name == "NC") {
        out << "3 73\n";
        return;
    }
    if (name == "VCC") {
        out << "3 74\n";
        return;
    }
    if (name == "GND") {
        out << "3 75\n";
        return;
    }
    if (name[0] == '/') {
        out << "3 18\n";
        name = name.substr(1);
        level = 4;
    }
    out << level << " 1 " << name << "\n";
    if (type) out << level + 1 << " " << type << "\n";
}

}  // namespace

std::string tree_file_text(const PlsDesign& design) {
    std::ostringstream out;
    out << design.name << " " << design.status_flags << "\n";
    out << "0 0\n";
    out << "1 85 " << design.title << "\n";
    out << "1 86 P1\n";
    out << "1 87 1.0\n";
    out << "1 88 VANTOR TESTS\n";
    out << "1 89 VANTOR\n";
    out << "1 90 26/12/26\n";
    out << "-2 -2\n";
    out << "2 60\n";
    out << "3 1 " << design.chip << "\n";
    out << "3 " << design.device_number << " 1\n";
    for (const auto& p : design.pins) pin(out, p);
    out << "-3 -3\n";
    if (!design.equations.empty()) {
        out << "3 65\n";
        for (const auto& text : design.equations) equation(out, text);
        out << "-5 -5\n";
    }
    if (design.state_section) {
        // The state-name head, then one transition S0 := S0.
        out << "3 81\n4 5 words\n5 2 S0\n3 10\n4 2 S0\n4 2 S0\n-4 -4\n";
    }
    out << "-9 -9\n";
    return out.str();
}

std::vector<std::string> pls105_pins(const std::string& pin19) {
    std::vector<std::string> pins(35, "NC");
    pins[0] = "CK";
    for (int k = 0; k < 8; ++k) pins[static_cast<size_t>(9 - k - 1)] = "I" + std::to_string(k);   // I0 on 9
    for (int k = 8; k < 16; ++k) pins[static_cast<size_t>(27 - (k - 8) - 1)] = "I" + std::to_string(k);  // I8 on 27
    const int f[8] = {18, 17, 16, 15, 13, 12, 11, 10};
    for (int k = 0; k < 8; ++k) pins[static_cast<size_t>(f[k] - 1)] = "F" + std::to_string(k);
    pins[13] = "GND";
    pins[18] = pin19;
    pins[27] = "VCC";
    for (int k = 0; k < 6; ++k) pins[static_cast<size_t>(28 + k)] = "P" + std::to_string(k);
    pins[34] = "C";
    return pins;
}

}  // namespace seqfuse_test
