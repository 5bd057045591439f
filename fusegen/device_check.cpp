#include "fusegen/device_check.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "fusegen/command_line.h"
#include "fusegen/design_model.h"
#include "fusegen/device.h"
#include "fusegen/intake.h"
#include "lib/device_table.h"
#include "lib/messages.h"
#include "lib/program_status.h"
#include "lib/tree_reader.h"

namespace {

constexpr size_t NAME_LIMIT = 15;

struct DeviceCheckState {
    std::string short_name;
    std::string chip;
    int16_t device_number = 0;
    int16_t syn = 1;
    int16_t ac0 = 0;
    std::string record_name;
    std::vector<GenericOutput> outputs;
    bool enable_needs_product_term = false;
    bool storage_needed = false;
};
DeviceCheckState state;

void collect_names(const TreeNode& node, std::vector<std::string>& names) {
    if (node.code == 1) names.push_back(node.text);
    for (const auto& child : node.children) collect_names(child, names);
}

void scan_equation(const TreeNode& equation) {
    char kind = equation_kind_of(equation);
    const TreeNode* name = output_name_node(equation);
    int16_t pin = name ? pin_number(name->text) : 0;
    if (state.outputs.empty() || state.outputs.back().pin != pin) {
        GenericOutput output;
        output.pin = pin;
        output.name = name ? name->text : "";
        state.outputs.push_back(output);
    }
    GenericOutput& output = state.outputs.back();
    const TreeNode* right = equation.children.size() >= 2 ? &equation.children[1] : nullptr;
    switch (kind) {
    case 'M':
        if (right && right->code == 74)
            output.enable_source = 74;
        else if (right && right->code == 75)
            output.enable_source = 75;
        else {
            output.enable_source = 1;
            state.enable_needs_product_term = true;
        }
        break;
    case 'E':
    case 'Q':
        output.storage_kind = kind;
        state.storage_needed = true;
        break;
    case 'A': output.has_combinatorial = 1; break;
    default: break;
    }
    if (right) collect_names(*right, output.input_names);
}

void scan_generic_equations(int16_t sections) {
    for (int16_t section = 0; section < sections; ++section) {
        int16_t s = tree_read_equations();
        msg_fatal(s, library_message(FUSEGEN_LIBRARY_BASE, s), "equation section");
        TreeNode equation;
        s = tree_get_next_equation_notext(&equation);
        msg_fatal(s, library_message(FUSEGEN_LIBRARY_BASE, s));
        for (;;) {
            scan_equation(equation);
            node_reset(equation);
            s = tree_get_next_equation_notext(&equation);
            if (s == 17) break;
            msg_fatal(s, library_message(FUSEGEN_LIBRARY_BASE, s));
        }
    }
    tree_open();
}

bool used_as_input(const std::string& name) {
    for (const auto& output : state.outputs)
        if (std::find(output.input_names.begin(), output.input_names.end(), name) != output.input_names.end())
            return true;
    return false;
}

bool has_output_record(int16_t pin) {
    return std::any_of(state.outputs.begin(), state.outputs.end(), [&](const GenericOutput& o) { return o.pin == pin; });
}

// "Free" in parts 1 and 2: NC, or neither an output nor used as an input.
bool pin_free(int16_t pin, bool part3) {
    std::string name = pin_name_text(pin);
    if (name == "NC") return true;
    if (part3) return !used_as_input(name);
    return !has_output_record(pin) && !used_as_input(name);
}

bool pin_can_carry(int16_t pin) {
    return std::any_of(state.outputs.begin(), state.outputs.end(),
                       [&](const GenericOutput& o) { return o.pin == pin && o.has_combinatorial; });
}

// Both pins free, or each free or carrying while the one that is not free
// feeds no input.
bool pair_allows(int16_t c, int16_t d, bool part3) {
    bool c_free = pin_free(c, part3), d_free = pin_free(d, part3);
    if (c_free && d_free) return true;
    if (!((c_free || pin_can_carry(c)) && (d_free || pin_can_carry(d)))) return false;
    if (!c_free && used_as_input(pin_name_text(c))) return false;
    if (!d_free && used_as_input(pin_name_text(d))) return false;
    return !state.outputs.empty();
}

void set_mode(int16_t mode) {
    state.syn = mode == 1 ? 0 : 1;
    state.ac0 = mode == 2 ? 0 : 1;
}

int16_t automatic_mode() {
    const std::string& device = state.short_name;
    if (state.storage_needed) return 1;
    if (device == "25W06" && (used_as_input(pin_name_text(16)) || used_as_input(pin_name_text(26)))) return 1;
    if (!state.enable_needs_product_term) {
        if (device == "25W06") {
            bool blocked = false;
            for (int16_t pin = 17; pin <= 25; ++pin)
                if (pin != 21 && pin_can_carry(pin) && used_as_input(pin_name_text(pin))) blocked = true;
            if (!blocked) return 2;
        } else {
            int16_t c = device == "16V8" ? 15 : device == "16V8QD" ? 16 : 18;
            int16_t d = device == "16V8" ? 16 : 19;
            if (pair_allows(c, d, false)) return 2;
        }
    }
    int16_t c = 12, d = 19;
    if (device == "16V8QD") c = 13, d = 23;
    if (device == "20V8") c = 15, d = 22;
    if (device == "25W06") c = 16, d = 26;
    if (pair_allows(c, d, false)) return 3;
    int16_t k = device == "20V8" ? 13 : device == "25W06" ? 15 : 11;
    return pin_free(1, true) && pin_free(k, true) ? 1 : 3;
}

}  // namespace

void check_device(const TreeNode& chip) {
    state.device_number = chip.code;
    const int16_t found = dev_find_by_number(chip.code);
    if (found == -1) msg_fatal(1, 4900);
    if (found != DEV_FOUND) msg_fatal(1, 4140, chip.code);
    const std::string name = dev_field(2);
    const std::string assembler_flag = dev_field(8);
    state.short_name = name.rfind("VEXO", 0) == 0 ? name : (name.size() > 3 ? name.substr(3) : std::string());
    if (assembler_flag == "NO") msg_fatal(1, 4120, state.short_name);
    state.chip = chip.text;
    if (state.short_name.size() > NAME_LIMIT || state.chip.size() > NAME_LIMIT) msg_fatal(1, 5100);
}

const std::string& device_short_name() { return state.short_name; }
const std::string& chip_name() { return state.chip; }
int16_t chip_device_number() { return state.device_number; }

bool is_generic_array_device() {
    const std::string_view n = state.short_name;
    return n == "16V8" || n == "16V8QD" || n == "20V8" || n == "25W06";
}

void select_generic_mode(DesignSummary* summary) {
    design_init();
    read_chip_section(summary);
    state.outputs.clear();
    state.enable_needs_product_term = false;
    state.storage_needed = false;
    scan_generic_equations(summary ? summary->equation_sections : 0);
    int16_t mode = cmd_generic_mode();
    set_mode(mode != 0 ? mode : automatic_mode());
    const std::string prefix = state.short_name.substr(0, 2);
    std::string base;
    if (state.short_name == "16V8QD")
        base = "QD16V8_";
    else if (state.short_name == "25W06")
        base = prefix + "W06_";
    else
        base = prefix + "V8_";
    state.record_name = base + std::to_string(generic_mode());
}

int16_t generic_mode() {
    if (state.syn == 0) return 1;
    return state.ac0 == 0 ? 2 : 3;
}

void generic_mode_preparation() {
    if (generic_mode() == 1) {
        for (const auto& output : state.outputs) {
            if (output.storage_kind != 'E' && output.storage_kind != 'Q') continue;
            if (MacrocellRecord* cell = device_macrocell(output.pin)) {
                ++cell->term_count;
                --cell->first_row;
                cell->trst_row = 0;
                cell->output_storage = 1;
            }
        }
        macrocell_rows_changed();
    }
    for (auto& output : state.outputs) {
        bool stored = output.storage_kind == 'E' || output.storage_kind == 'Q';
        bool combinatorial_exempt = output.storage_kind == 'A' && state.ac0 == 0 && output.enable_source != 75;
        output.product_term_enable = stored || combinatorial_exempt ? 0 : 1;
    }
}

bool generic_enable_is_constant(int16_t pin) {
    if (generic_mode() == 1) return false;
    const GenericOutput* output = find_generic_output(pin);
    return output && (output->enable_source == 74 || output->enable_source == 75);
}

const GenericOutput* find_generic_output(int16_t pin) {
    for (const auto& output : state.outputs)
        if (output.pin == pin) return &output;
    return nullptr;
}

char output_polarity_char(int16_t pin) {
    bool declared_inverted = pin_polarity(pin) == '/';
    bool same = output_has_attribute(ATTR_DECLARED_POLARITY);
    bool written_inverted = same ? declared_inverted : !declared_inverted;
    return written_inverted ? '/' : ' ';
}

int16_t syn_value() { return state.syn; }
int16_t ac0_value() { return state.ac0; }
const std::string& generic_record_name() { return state.record_name; }

void free_device_names() { state = DeviceCheckState{}; }
