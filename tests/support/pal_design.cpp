#include "tests/support/pal_design.h"

#include <sstream>
#include <stdexcept>

#include "tests/support/design_notation.h"

namespace fusegen_test {
namespace {

using design_notation::chain;
using design_notation::trim;

std::vector<std::string> split(const std::string& s, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, separator)) parts.push_back(trim(part));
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
    } else {
        out << level << " 1 " << text << "\n";
    }
}

void product(std::ostringstream& out, int level, const std::string& text) {
    chain(out, level, 17, split(text, '*'), 0, literal);
}

int suffix_tree_code(const std::string& suffix) {
    static const std::pair<const char*, int> codes[] = {
        {"TRST", 53}, {"CLKF", 50}, {"SETF", 48}, {"RSTF", 51}, {"CMBF", 49}, {"PRLD", 96}, {"SETUP", 52},
        {"J", 606},   {"K", 607},   {"R", 608},   {"S", 609},   {"T1", 610}, {"T", 612},   {"TURBO", 800}};
    for (const auto& [name, code] : codes)
        if (suffix == name) return code;
    return 51;
}

void equation(std::ostringstream& out, const std::string& text) {
    size_t at = text.find(":=");
    int code = 10;
    size_t width = 2;
    if (at == std::string::npos && (at = text.find("*=")) != std::string::npos) code = 700;
    if (at == std::string::npos) {
        at = text.find('=');
        code = 24;
        width = 1;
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
        std::string suffix = left.substr(dot + 1);
        int suffix_code = suffix_tree_code(suffix);
        out << level++ << " " << suffix_code << "\n";
        left = left.substr(0, dot);
    }
    out << level << " 1 " << left << "\n";
    size_t xor_at = right.find(":+:");
    if (xor_at == std::string::npos) {
        chain(out, 4, 16, split(right, '+'), 0, product);
        return;
    }
    // A split sum: the ":+:" node over its two sums, each a "+" chain.
    out << "4 14\n";
    chain(out, 5, 16, split(trim(right.substr(0, xor_at)), '+'), 0, product);
    chain(out, 5, 16, split(trim(right.substr(xor_at + 3)), '+'), 0, product);
}

}  // namespace

std::string tree_file_text(const PalDesign& design) {
    std::ostringstream out;
    out << design.name << " N N N N N N\n";
    out << "0 0\n";
    out << "1 85 " << design.name << " TEST\n";
    out << "1 86 P1\n";
    out << "1 87 1.0\n";
    out << "1 88 VANTOR TESTS\n";
    out << "1 89 VANTOR\n";
    out << "1 90 21/12/26\n";
    out << "-2 -2\n";
    out << "2 60\n";
    out << "3 1 " << design.chip << "\n";
    out << "3 " << design.device_number << " 1\n";
    for (const auto& pin : design.pins) {
        if (pin == "NC")
            out << "3 73\n";
        else if (pin == "VCC")
            out << "3 74\n";
        else if (pin == "GND")
            out << "3 75\n";
        else if (pin[0] == '/')
            out << "3 18\n4 1 " << pin.substr(1) << "\n";
        else
            out << "3 1 " << pin << "\n";
    }
    out << "-3 -3\n";
    if (!design.equations.empty()) {
        out << "3 65\n";
        for (const auto& text : design.equations) equation(out, text);
        out << "-5 -5\n";
    }
    out << "-9 -9\n";
    return out.str();
}

std::vector<std::string> pal_pins(int count, const std::map<int, std::string>& named) {
    std::vector<std::string> pins(static_cast<size_t>(count), "NC");
    pins[static_cast<size_t>(count / 2 - 1)] = "GND";
    pins[static_cast<size_t>(count - 1)] = "VCC";
    for (const auto& [pin, name] : named) pins[static_cast<size_t>(pin - 1)] = name;
    return pins;
}

std::vector<std::string> pins20(const std::map<int, std::string>& named) { return pal_pins(20, named); }
std::vector<std::string> pins24(const std::map<int, std::string>& named) { return pal_pins(24, named); }

}  // namespace fusegen_test
