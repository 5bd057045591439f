// Pieces the test design writers share: the design notation's blanks and
// the tree file's binary chains, in which "a + b + c" is the operator node
// over a, then over b and c one level deeper.
#pragma once

#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

namespace design_notation {

inline std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}

// Writes items[from..] as a chain of `code` nodes at `level`, each item by `item`.
inline void chain(std::ostringstream& out, int level, int code, const std::vector<std::string>& items, size_t from,
                  void (*item)(std::ostringstream&, int, const std::string&)) {
    if (from + 1 == items.size()) {
        item(out, level, items[from]);
        return;
    }
    out << level << " " << code << "\n";
    item(out, level + 1, items[from]);
    chain(out, level + 1, code, items, from + 1, item);
}

}  // namespace design_notation
