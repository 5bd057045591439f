// A tree-file writer for tests.
//
// The parser that writes VANTOR2.TRE is outside the suite; tests describe a
// design as a nested literal and this writer lays it out as the tree file's
// levels, records and sentinels, so that fixtures stay small and their
// counts right.
//
//   using namespace tree_writer;
//   Design d;
//   d.pins = {N(1, "A"), N(1, "B"), N(18, {N(1, "C")})};
//   d.part.sections = {Section{65, "", {N(24, {N(1, "Y"), N(1, "A")})}}};
//   std::string path = write_tree(dir.path(), d);   // <dir>/VANTOR2.TRE
//
// Layout written (levels in the first column):
//   line 1  "<design name> <six flags>"        (Design::status_line)
//   line 2  "<number> <number>"                (Design::numbers_line)
//   0 85 <title> ... 0 90 <date>, -2 -2        (Design::header, 6 records)
//   per MACRO: 0 500, 1 1 <name>, 1 <type> <number>, pins at 1.., -3 -3,
//              its part (below), closing record 0 <closing.code> <text>
//   CHIP:      0 60, 1 1 <chip name>, 1 <device> <chip number>,
//              pins at 1.., -3 -3 [, second list, -3 -3, third list, -3 -3]
//   part:      GROUP 0 512, name at 1, members at 1, -200 -200
//              MACREF 0 703, 1 1 <first>, 1 1 <second>, members at 1, -102 -102
//              SIGNATURE 0 801, 1 1 <value>, 1 0        (3 lines)
//              COLLECTOR 0 802, 1 1 <value> [, 1 0]     (3 lines; 2 in a MACRO)
//              sections: 0 65|71|81 <text>, [head at 1 for STATE], items at 0
//              with their children deeper, then -5|-6|-4; 523/524 one line
//   -9 -9                                       (unless end_record is false)
// A node is written as "<level> <code> <text>" and its children at level+1.
// Lines end with CR LF, as the DOS parser writes them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tree_writer {

struct Node {
    int16_t code = 0;
    std::string text;
    std::vector<Node> children;
};

Node N(int16_t code, std::string text = {}, std::vector<Node> children = {});
Node N(int16_t code, std::vector<Node> children);

// An EQUATIONS (65), SIMULATION (71) or STATE (81) section, or a separator
// (523, 524: one line, no items). `head` is a STATE section's state-name
// line (written one level deeper, right after the STATE record).
struct Section {
    int16_t code = 65;
    std::string text;
    std::vector<Node> items;
    std::optional<Node> head;
};

struct Group {
    Node name;
    std::vector<Node> members;
};

struct Macref {
    std::string first;
    std::string second;
    std::vector<Node> members;
};

struct Part {
    std::vector<Group> groups;
    std::vector<Macref> macrefs;
    std::optional<std::string> signature;
    std::optional<std::string> collector;
    std::vector<Section> sections;
};

struct Macro {
    std::string name = "M1";
    int16_t type = 12;
    std::string number = "20";
    std::vector<Node> pins;
    Part part;
    Node closing = N(0, "ENDMACRO");
};

struct Design {
    std::string status_line = "DESIGN N N N N N N";
    std::string numbers_line = "0 0";
    // Codes 85..90 with their texts, in file order.
    std::vector<Node> header = {N(85, "title"), N(86, "pattern"), N(87, "rev"),
                                N(88, "author"), N(89, "company"), N(90, "date")};
    std::vector<Macro> macros;
    bool chip = true;
    std::string chip_name = "CHIP1";
    int16_t device = 12;
    std::string chip_number = "20";
    std::vector<Node> pins;
    // Set both to write the second and third pin lists (empty = sentinel alone).
    std::optional<std::vector<Node>> pins2;
    std::optional<std::vector<Node>> pins3;
    Part part;
    bool end_record = true;
};

// The file's lines (without line ends).
std::vector<std::string> tree_lines(const Design& design);
// The file's bytes, CR LF line ends.
std::string tree_text(const Design& design);
// Writes the design as <dir>/<name> and returns the path.
std::string write_tree(const std::string& dir, const Design& design, const std::string& name = "VANTOR2.TRE");
// Writes literal lines (CR LF added) as <dir>/<name> and returns the path.
std::string write_tree_lines(const std::string& dir, const std::vector<std::string>& lines,
                             const std::string& name = "VANTOR2.TRE");

}  // namespace tree_writer
