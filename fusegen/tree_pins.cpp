#include "fusegen/tree_pins.h"

#include <cstdio>
#include <string>
#include <vector>

#include "fusegen/command_line.h"
#include "fusegen/device.h"
#include "lib/messages.h"
#include "lib/symbol_table.h"
#include "lib/tree_node.h"
#include "platform/dos_file.h"

namespace {

std::vector<int16_t> storage_types;

struct DirectRecord {
    int16_t level = 0;
    int16_t code = 0;
    std::string text;
};

// Reads the tree file as plain records; the end of the file inside the
// section is fatal, so a truncated file cannot keep the reader looping.
class DirectReader {
public:
    explicit DirectReader(std::FILE* file) : file_(file) {}

    DirectRecord next() {
        if (pushed_) {
            pushed_ = false;
            return pushed_back_;
        }
        std::string line;
        for (;;) {
            if (!read_line(line)) msg_fatal(1, 4156, cmd_tree_name());
            int level = 0, code = 0, used = 0;
            if (std::sscanf(line.c_str(), "%d %d%n", &level, &code, &used) != 2) continue;
            DirectRecord record;
            record.level = static_cast<int16_t>(level);
            record.code = static_cast<int16_t>(code);
            std::string rest = line.substr(static_cast<size_t>(used));
            size_t start = rest.find_first_not_of(" \t");
            if (start != std::string::npos) {
                record.text = rest.substr(start);
                for (char& c : record.text)
                    if (c == '\t') c = ' ';
            }
            return record;
        }
    }
    void push_back(const DirectRecord& record) {
        pushed_back_ = record;
        pushed_ = true;
    }

private:
    bool read_line(std::string& line) {
        line.clear();
        int c;
        bool any = false;
        while ((c = std::fgetc(file_)) != EOF) {
            any = true;
            if (c == '\n') return true;
            line += static_cast<char>(c);
        }
        return any;
    }
    std::FILE* file_;
    DirectRecord pushed_back_;
    bool pushed_ = false;
};

bool ends_section(const DirectRecord& record) { return record.level == -5 || record.code == -5; }

void record_equation(TreeNode& equation) {
    sym_intern_tree(&equation, 0);
    if (equation.children.empty()) return;
    const TreeNode* output = &equation.children[0];
    if (output->code == 18 && !output->children.empty()) output = &output->children[0];
    if (output->code != 1 && output->code != 18 && output->code != 611) return;
    int16_t index = lhs_symbol(equation);
    if (index >= 0 && index < static_cast<int16_t>(storage_types.size())) storage_types[index] = equation.code;
}

}  // namespace

int16_t lhs_symbol(const TreeNode& equation) {
    if (equation.children.empty()) return -1;
    const TreeNode& first = equation.children[0];
    if (first.code == 1) return first.symbol_index;
    if (first.children.empty()) return -1;
    const TreeNode& second = first.children[0];
    if (second.code == 1) return second.symbol_index;
    if (second.children.empty()) return -1;
    return second.children[0].symbol_index;
}

int16_t storage_type(int16_t symbol_index) {
    if (symbol_index < 0 || symbol_index >= static_cast<int16_t>(storage_types.size())) return 0;
    return storage_types[symbol_index];
}

void free_tree_pin_records() { storage_types.clear(); }

void read_tree_pin_records() {
    storage_types.assign(static_cast<size_t>(device_highest_number()) + 1, -1);
    std::FILE* file = dos_fopen(cmd_tree_name(), "r");
    if (!file) msg_fatal(1, 4155, cmd_tree_name());
    try {
        DirectReader reader(file);
        DirectRecord record;
        do {
            record = reader.next();
        } while (!(record.level == 3 && record.code == 65));
        for (;;) {
            do {
                record = reader.next();
                if (ends_section(record)) break;
            } while (record.level != 3);
            if (ends_section(record)) break;
            if (record.code == 300 || record.code == 301) {
                record = reader.next();
                if (ends_section(record)) break;
            }
            TreeNode equation;
            equation.code = record.code;
            TreeNode* tail = &equation;
            int16_t tail_level = record.level;
            for (;;) {
                DirectRecord child = reader.next();
                if (child.level <= tail_level) {
                    // The record that ends the chain is passed over, unless it
                    // already opens the next equation or ends the section.
                    if (child.level == 3 || ends_section(child)) reader.push_back(child);
                    break;
                }
                tail->children.emplace_back();
                tail = &tail->children.back();
                tail->code = child.code;
                tail->text = child.text;
                tail_level = child.level;
            }
            record_equation(equation);
        }
    } catch (...) {
        std::fclose(file);
        throw;
    }
    if (std::fclose(file) != 0) msg_fatal(1, 4155, cmd_tree_name());
}
