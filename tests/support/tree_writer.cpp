#include "tests/support/tree_writer.h"

#include <fstream>

namespace tree_writer {

Node N(int16_t code, std::string text, std::vector<Node> children) {
    Node n;
    n.code = code;
    n.text = std::move(text);
    n.children = std::move(children);
    return n;
}

Node N(int16_t code, std::vector<Node> children) { return N(code, std::string(), std::move(children)); }

namespace {

void record(std::vector<std::string>& out, int level, int code, const std::string& text = {}) {
    std::string line = std::to_string(level) + " " + std::to_string(code);
    if (!text.empty()) line += " " + text;
    out.push_back(line);
}

void sentinel(std::vector<std::string>& out, int number) { record(out, number, number); }

void node(std::vector<std::string>& out, const Node& n, int level) {
    record(out, level, n.code, n.text);
    for (const Node& c : n.children) node(out, c, level + 1);
}

void pin_list(std::vector<std::string>& out, const std::vector<Node>& pins) {
    for (const Node& p : pins) node(out, p, 1);
    sentinel(out, -3);
}

void part(std::vector<std::string>& out, const Part& p, bool in_macro) {
    for (const Group& g : p.groups) {
        record(out, 0, 512);
        node(out, g.name, 1);
        for (const Node& m : g.members) node(out, m, 1);
        sentinel(out, -200);
    }
    for (const Macref& m : p.macrefs) {
        record(out, 0, 703);
        record(out, 1, 1, m.first);
        record(out, 1, 1, m.second);
        for (const Node& n : m.members) node(out, n, 1);
        sentinel(out, -102);
    }
    if (p.signature) {
        record(out, 0, 801);
        record(out, 1, 1, *p.signature);
        record(out, 1, 0);
    }
    if (p.collector) {
        record(out, 0, 802);
        record(out, 1, 1, *p.collector);
        if (!in_macro) record(out, 1, 0);
    }
    for (const Section& s : p.sections) {
        record(out, 0, s.code, s.text);
        if (s.code == 523 || s.code == 524) continue;
        if (s.head) node(out, *s.head, 1);
        for (const Node& item : s.items) node(out, item, 0);
        sentinel(out, s.code == 65 ? -5 : s.code == 71 ? -6 : -4);
    }
}

}  // namespace

std::vector<std::string> tree_lines(const Design& d) {
    std::vector<std::string> out;
    out.push_back(d.status_line);
    out.push_back(d.numbers_line);
    for (const Node& h : d.header) node(out, h, 0);
    sentinel(out, -2);
    for (const Macro& m : d.macros) {
        record(out, 0, 500);
        record(out, 1, 1, m.name);
        record(out, 1, m.type, m.number);
        pin_list(out, m.pins);
        part(out, m.part, true);
        node(out, m.closing, 0);
    }
    if (d.chip) {
        record(out, 0, 60);
        record(out, 1, 1, d.chip_name);
        record(out, 1, d.device, d.chip_number);
        pin_list(out, d.pins);
        if (d.pins2 || d.pins3) {
            pin_list(out, d.pins2 ? *d.pins2 : std::vector<Node>{});
            pin_list(out, d.pins3 ? *d.pins3 : std::vector<Node>{});
        }
    }
    part(out, d.part, false);
    if (d.end_record) sentinel(out, -9);
    return out;
}

std::string tree_text(const Design& design) {
    std::string text;
    for (const std::string& line : tree_lines(design)) text += line + "\r\n";
    return text;
}

std::string write_tree_lines(const std::string& dir, const std::vector<std::string>& lines, const std::string& name) {
    std::string path = dir + "/" + name;
    std::ofstream f(path, std::ios::binary);
    for (const std::string& line : lines) f << line << "\r\n";
    return path;
}

std::string write_tree(const std::string& dir, const Design& design, const std::string& name) {
    return write_tree_lines(dir, tree_lines(design), name);
}

}  // namespace tree_writer
