#include "fusegen/design_model.h"

#include <algorithm>
#include <string_view>

#include "fusegen/device.h"
#include "lib/messages.h"
#include "lib/name_index.h"

namespace {

std::unique_ptr<DesignModel> model;

// The first pin of each name, for pin_number: every literal of every term
// asks for its pin. Built on the first question after the names change.
NameIndex pin_of_name;
bool pin_of_name_valid = false;

void forget_pin_names() {
    pin_of_name.clear();
    pin_of_name_valid = false;
}

constexpr const char* main_kind_letters = "ABCDEFGHIQ";
constexpr const char* control_kind_letters = "JKLMNOP";

int direct_index(char kind) {
    switch (kind) {
    case 'M': return 0;
    case 'J': return 1;
    case 'K': return 2;
    case 'L': return 3;
    case 'P': return 4;
    default: return -1;
    }
}

PinRecord* pin_record(int16_t pin) {
    if (!model || pin < 1 || pin > model->pin_count) return nullptr;
    return &model->pins[pin];
}

OutputRecord* output_of(int16_t pin) {
    PinRecord* record = pin_record(pin);
    return record ? record->output : nullptr;
}

EquationRecord* equation_of(OutputRecord* output, char kind) {
    if (!output) return nullptr;
    for (auto& slot : output->slots)
        if (slot && slot->kind == kind) return slot.get();
    return nullptr;
}

// The main equation of an output: its first E, A or B.
EquationRecord* main_equation_of(OutputRecord* output) {
    if (!output) return nullptr;
    for (auto& slot : output->slots)
        if (slot && (slot->kind == 'E' || slot->kind == 'A' || slot->kind == 'B')) return slot.get();
    return nullptr;
}

std::vector<ProductTerm*>* current_list() {
    DesignModel& m = *model;
    if (!m.current_equation) return nullptr;
    if (m.current_side == 'L') return &m.current_equation->left_terms;
    if (m.current_side == 'R') return &m.current_equation->right_terms;
    return nullptr;
}

bool same_term(const ProductTerm& a, const ProductTerm& b) {
    return a.complemented == b.complemented && a.true_literals == b.true_literals && a.used == b.used;
}

int slot_index(OutputRecord* output, const EquationRecord* equation) {
    for (int i = 0; i < 6; ++i)
        if (output->slots[i].get() == equation) return i;
    return -1;
}

}  // namespace

void pin_bit(int16_t pin, int16_t& word, uint32_t& mask) {
    word = static_cast<int16_t>((pin - 1) / 32);
    mask = 1u << ((pin - 1) % 32);
}

DesignModel& design() { return *model; }
bool design_exists() { return model != nullptr; }

void design_init() {
    model = std::make_unique<DesignModel>();
    model->terms.reserve(256);  // room for the rows of the larger devices
    forget_pin_names();
}

bool pin_table_create(int16_t count) {
    if (count > MAX_DESIGN_PINS) return false;
    model->pin_count = count < 0 ? 0 : count;
    model->pins.assign(model->pin_count + 1, PinRecord{});
    forget_pin_names();
    return true;
}

void design_free() {
    model.reset();
    forget_pin_names();
}

void pin_set(int16_t pin, char polarity, const std::string& name) {
    PinRecord* record = pin_record(pin);
    if (!record) return;
    record->polarity = polarity;
    record->name = name;
    record->named = true;
    forget_pin_names();
}

namespace {

std::string_view pin_name_view(const PinRecord* pins, int16_t pin) { return pins[pin].name; }

// Out of the way of the lookups, which far outnumber the changes of names.
[[gnu::noinline]] void index_pin_names() {
    const PinRecord* pins = model->pins.data();
    auto name_of = [pins](int16_t pin) { return pin_name_view(pins, pin); };
    for (int16_t pin = 1; pin <= model->pin_count; ++pin)
        if (pins[pin].named) pin_of_name.add(pin, pins[pin].name, name_of);
    pin_of_name_valid = true;
}

}  // namespace

int16_t pin_number(std::string_view name) {
    if (!model) return 0;
    if (!pin_of_name_valid) index_pin_names();
    const PinRecord* pins = model->pins.data();
    int16_t pin = pin_of_name.find(name, [pins](int16_t p) { return pin_name_view(pins, p); });
    return pin < 0 ? 0 : pin;
}

const char* pin_name(int16_t pin) {
    PinRecord* record = pin_record(pin);
    return record && record->named ? record->name.c_str() : nullptr;
}

std::string pin_name_text(int16_t pin) {
    const char* name = pin_name(pin);
    return name ? name : "";
}

char pin_polarity(int16_t pin) {
    PinRecord* record = pin_record(pin);
    return record ? record->polarity : ' ';
}

void add_pin_type(int16_t pin, uint32_t type_bit) {
    if (PinRecord* record = pin_record(pin)) record->declared_types |= type_bit;
}

uint32_t pin_types(int16_t pin) {
    PinRecord* record = pin_record(pin);
    return record ? record->declared_types : 0;
}

void set_direct_control_pin(int16_t pin, char kind, int16_t control_pin) {
    PinRecord* record = pin_record(pin);
    int index = direct_index(kind);
    if (record && index >= 0) record->direct_pins[index] = control_pin;
}

int16_t direct_control_pin(int16_t pin, char kind) {
    PinRecord* record = pin_record(pin);
    int index = direct_index(kind);
    return record && index >= 0 ? record->direct_pins[index] : 0;
}

void add_output(int16_t pin) {
    DesignModel& m = *model;
    PinRecord* record = pin_record(pin);
    OutputRecord* found = record ? record->output : nullptr;
    if (!found) {
        for (auto& output : m.outputs)
            if (output->pin == pin) found = output.get();
    }
    if (!found) {
        auto output = std::make_unique<OutputRecord>();
        output->pin = static_cast<uint8_t>(pin);
        found = output.get();
        auto at = std::find_if(m.outputs.begin(), m.outputs.end(), [&](auto& o) { return o->pin > pin; });
        m.outputs.insert(at, std::move(output));
        if (record) record->output = found;
    }
    m.current_pin = pin;
    m.current_output = found;
    m.current_equation = nullptr;
    m.current_side = ' ';
}

bool select_pin(int16_t pin) {
    DesignModel& m = *model;
    OutputRecord* output = output_of(pin);
    m.current_output = output;
    m.current_equation = nullptr;
    m.current_side = ' ';
    m.current_term = nullptr;
    m.current_link = -1;
    if (!output) {
        m.current_pin = 0;
        return false;
    }
    m.current_pin = pin;
    return true;
}

int16_t next_output(int16_t after) {
    for (auto& output : model->outputs)
        if (output->pin > after) return output->pin;
    return 0;
}

int16_t current_output_pin() { return model->current_output ? model->current_output->pin : 0; }

uint32_t kind_bit(char kind, int16_t& which) {
    for (int i = 0; main_kind_letters[i]; ++i)
        if (main_kind_letters[i] == kind) {
            which = KIND_SET_MAIN;
            return 1u << i;
        }
    for (int i = 0; control_kind_letters[i]; ++i)
        if (control_kind_letters[i] == kind) {
            which = KIND_SET_CONTROL;
            return 1u << i;
        }
    which = 0;
    return 0;
}

uint32_t output_kinds(int16_t pin, int16_t which, uint32_t mask) {
    OutputRecord* output = output_of(pin);
    if (!output) return 0;
    return (which == KIND_SET_MAIN ? output->main_kinds : output->control_kinds) & mask;
}

bool output_has_equation(int16_t pin, char kind) { return equation_of(output_of(pin), kind) != nullptr; }

uint32_t output_equation_letters(int16_t pin) {
    uint32_t letters = 0;
    if (OutputRecord* output = output_of(pin))
        for (auto& slot : output->slots)
            if (slot && slot->kind >= 'A' && slot->kind <= 'Z') letters |= 1u << (slot->kind - 'A');
    return letters;
}

bool output_equation_has_attribute(int16_t pin, char kind, int16_t bit) {
    EquationRecord* equation = equation_of(output_of(pin), kind);
    return equation && (equation->attributes >> bit & 1u);
}

bool output_register_has_attribute(int16_t pin, int16_t bit) {
    OutputRecord* output = output_of(pin);
    if (!output) return false;
    for (auto& slot : output->slots)
        if (slot && (slot->kind == 'E' || slot->kind == 'B')) return slot->attributes >> bit & 1u;
    return false;
}

bool add_equation(char kind) {
    DesignModel& m = *model;
    OutputRecord* output = m.current_output;
    if (!output || equation_of(output, kind)) return false;
    for (auto& slot : output->slots) {
        if (slot) continue;
        slot = std::make_unique<EquationRecord>();
        slot->kind = kind;
        m.current_equation = slot.get();
        m.current_side = ' ';
        m.current_link = -1;
        return true;
    }
    return false;
}

bool select_pin_equation(int16_t pin, char kind) {
    DesignModel& m = *model;
    OutputRecord* output = output_of(pin);
    m.current_output = output;
    m.current_pin = output ? pin : 0;
    m.current_equation = equation_of(output, kind);
    m.current_side = ' ';
    m.current_term = nullptr;
    m.current_link = -1;
    return m.current_equation != nullptr;
}

bool find_equation(char kind) {
    DesignModel& m = *model;
    m.current_equation = equation_of(m.current_output, kind);
    m.current_side = ' ';
    m.current_link = -1;
    return m.current_equation != nullptr;
}

bool first_equation() {
    DesignModel& m = *model;
    m.current_equation = nullptr;
    if (!m.current_output) return false;
    for (auto& slot : m.current_output->slots)
        if (slot) {
            m.current_equation = slot.get();
            return true;
        }
    return false;
}

bool next_equation() {
    DesignModel& m = *model;
    if (!m.current_output || !m.current_equation) return false;
    int index = slot_index(m.current_output, m.current_equation);
    for (int i = index + 1; i < 6; ++i)
        if (m.current_output->slots[i]) {
            m.current_equation = m.current_output->slots[i].get();
            m.current_side = ' ';
            m.current_link = -1;
            return true;
        }
    m.current_equation = nullptr;
    return false;
}

char next_equation_kind(char kind) {
    OutputRecord* output = model->current_output;
    if (!output) return ' ';
    int from = 0;
    if (kind != ' ') {
        EquationRecord* equation = equation_of(output, kind);
        if (!equation) return ' ';
        from = slot_index(output, equation) + 1;
    }
    for (int i = from; i < 6; ++i)
        if (output->slots[i]) return output->slots[i]->kind;
    return ' ';
}

char equation_kind() { return model->current_equation ? model->current_equation->kind : ' '; }
void set_equation_type(int16_t type) {
    if (model->current_equation) model->current_equation->type = type;
}
int16_t equation_type() { return model->current_equation ? model->current_equation->type : 0; }
void set_attribute(int16_t bit) {
    if (model->current_equation) model->current_equation->attributes |= 1u << bit;
}
void clear_attribute(int16_t bit) {
    if (model->current_equation) model->current_equation->attributes &= ~(1u << bit);
}
bool output_has_attribute(int16_t bit) {
    return model->current_equation && (model->current_equation->attributes >> bit & 1u);
}

void select_side(char side) {
    model->current_side = side;
    model->current_link = -1;
}
bool side_is(char side) { return model->current_side == side; }

void set_term_count(int16_t n) {
    EquationRecord* equation = model->current_equation;
    if (!equation) return;
    uint8_t count = static_cast<uint8_t>(n);
    if (model->current_side == 'R')
        equation->right_count = count;
    else
        equation->left_count = count;
}

int16_t term_count() {
    EquationRecord* equation = model->current_equation;
    if (!equation) return 0;
    return model->current_side == 'R' ? equation->right_count : equation->left_count;
}

int16_t equation_term_total() {
    EquationRecord* equation = model->current_equation;
    return equation ? static_cast<int16_t>(equation->left_count + equation->right_count) : 0;
}

void append_term_link() {
    auto* list = current_list();
    if (!list) return;
    // The side's count is known before its terms are built.
    if (list->capacity() == 0) list->reserve(std::max<size_t>(term_count(), 1));
    list->push_back(nullptr);
    model->current_link = static_cast<int>(list->size()) - 1;
    model->current_term = nullptr;
}

bool first_term() {
    auto* list = current_list();
    model->current_link = -1;
    model->current_term = nullptr;
    if (!list || list->empty()) return false;
    model->current_link = 0;
    model->current_term = (*list)[0];
    return true;
}

bool next_term() {
    auto* list = current_list();
    if (!list || model->current_link < 0) return false;
    int next = model->current_link + 1;
    if (next >= static_cast<int>(list->size())) {
        model->current_link = -1;
        model->current_term = nullptr;
        return false;
    }
    model->current_link = next;
    model->current_term = (*list)[next];
    return true;
}

void new_product_term() {
    DesignModel& m = *model;
    m.terms.push_back(&m.term_store.emplace_back());
    m.current_term = m.terms.back();
    auto* list = current_list();
    if (list && m.current_link >= 0 && m.current_link < static_cast<int>(list->size()))
        (*list)[m.current_link] = m.current_term;
}

void append_new_product_term() {
    DesignModel& m = *model;
    auto* list = current_list();
    if (list) {
        // As append_term_link: the side's count is known before its terms are built.
        if (list->capacity() == 0) list->reserve(std::max<size_t>(term_count(), 1));
        list->push_back(nullptr);
        m.current_link = static_cast<int>(list->size()) - 1;
    }
    ProductTerm* term = &m.term_store.emplace_back();
    m.terms.push_back(term);
    m.current_term = term;
    if (list) (*list)[static_cast<size_t>(m.current_link)] = term;
}

bool first_product_term() {
    DesignModel& m = *model;
    m.current_all_term = static_cast<int>(m.terms.size()) - 1;
    m.current_term = m.current_all_term >= 0 ? m.terms[m.current_all_term] : nullptr;
    return m.current_term != nullptr;
}

bool next_product_term() {
    DesignModel& m = *model;
    if (m.current_all_term <= 0) {
        m.current_all_term = -1;
        m.current_term = nullptr;
        return false;
    }
    --m.current_all_term;
    m.current_term = m.terms[m.current_all_term];
    return true;
}

void set_term_row(int16_t row) {
    if (model->current_term) model->current_term->row = row;
}
int16_t term_row() { return model->current_term ? model->current_term->row : 0; }
void add_true(int16_t pin) {
    if (model->current_term) model->current_term->true_literals.add(pin);
}
void add_complement(int16_t pin) {
    if (model->current_term) model->current_term->complemented.add(pin);
}
void add_used(int16_t pin) {
    if (model->current_term) model->current_term->used.add(pin);
}
bool term_has_true(int16_t pin) { return model->current_term && model->current_term->true_literals.has(pin); }
bool term_has_complement(int16_t pin) { return model->current_term && model->current_term->complemented.has(pin); }
bool term_uses(int16_t pin) { return model->current_term && model->current_term->used.has(pin); }
PinSet term_used_pins() { return model->current_term ? model->current_term->used : PinSet{}; }

bool term_is_single_literal(int16_t pin) {
    if (!model->current_term) return false;
    PinSet only;
    only.add(pin);
    return model->current_term->used == only;
}

int16_t next_used_pin(int16_t after) {
    if (!model->current_term) return 0;
    for (int16_t pin = static_cast<int16_t>(after + 1); pin <= MAX_DESIGN_PINS; ++pin)
        if (model->current_term->used.has(pin)) return pin;
    return 0;
}

void remove_pin_from_term(int16_t pin) {
    DesignModel& m = *model;
    if (!m.current_term) return;
    m.current_term->used.remove(pin);
    m.current_term->true_literals.remove(pin);
    m.current_term->complemented.remove(pin);
    for (auto& term : m.terms)
        if (term->used.has(pin)) return;
    m.sets[2].remove(pin);
}

bool term_names_any_pin() { return model->current_term && !model->current_term->used.empty(); }

bool first_term_has_literals(int16_t device_flag) {
    EquationRecord* equation = model->current_equation;
    if (!equation || equation->left_terms.empty() || !equation->left_terms[0]) return false;
    const ProductTerm* term = equation->left_terms[0];
    return device_flag ? !term->complemented.empty() : !term->true_literals.empty();
}

bool trst_term_uses(int16_t pin, int16_t other_pin) {
    EquationRecord* equation = equation_of(output_of(pin), 'M');
    if (!equation || equation->left_terms.empty() || !equation->left_terms[0]) return false;
    return equation->left_terms[0]->used.has(other_pin);
}

void set_design_flag(int16_t bit) { model->design_flags |= 1u << bit; }
bool design_flag(int16_t bit) { return model->design_flags >> bit & 1u; }
bool pin_in_used_set(int16_t pin) { return model->sets[2].has(pin); }
PinSet& design_set(int16_t n) { return model->sets[n]; }

void toggle_inversion(int16_t pin) {
    if (pin != 0) {
        model->sets[4].flip(pin);
        return;
    }
    for (int16_t p = next_fourth(0); p != 0; p = next_fourth(p)) model->sets[4].flip(p);
}

void clear_inversions() { model->sets[4] = PinSet{}; }

void apply_inversions() {
    const PinSet& invert = model->sets[4];
    if (invert.empty()) return;
    for (auto& term : model->terms)
        for (int w = 0; w < 3; ++w) {
            uint32_t t = term->true_literals.words[w], c = term->complemented.words[w], m = invert.words[w];
            term->true_literals.words[w] = (t & ~m) | (c & m);
            term->complemented.words[w] = (c & ~m) | (t & m);
        }
}

void collect_used_pins() {
    PinSet all;
    for (auto& term : model->terms)
        for (int w = 0; w < 3; ++w) all.words[w] |= term->used.words[w];
    model->sets[2] = all;
}

void summarize_kinds() {
    for (auto& output : model->outputs) {
        output->main_kinds = 0;
        output->control_kinds = 0;
        for (auto& slot : output->slots) {
            if (!slot) continue;
            int16_t which;
            uint32_t bit = kind_bit(slot->kind, which);
            if (which == KIND_SET_MAIN)
                output->main_kinds |= bit;
            else if (which == KIND_SET_CONTROL)
                output->control_kinds |= bit;
            else {
                output->main_kinds = ~0u;
                output->control_kinds = ~0u;
            }
        }
    }
}

bool compare_paired_equations(int16_t pin_a, int16_t pin_b, char kind) {
    try {
        OutputRecord* a = output_of(pin_a);
        OutputRecord* b = output_of(pin_b);
        if (!a || !b) return true;
        bool exact = std::string_view("CDFGJKLQ").find(kind) != std::string_view::npos;
        EquationRecord* ea = exact ? equation_of(a, kind) : main_equation_of(a);
        EquationRecord* eb = exact ? equation_of(b, kind) : main_equation_of(b);
        if (!ea || !eb) return true;
        if (ea->attributes >> ATTR_EQUALS_PARTNER & 1u) return true;
        if (ea->left_terms.empty() || eb->left_terms.empty()) return true;
        bool same = ea->left_count + ea->right_count == eb->left_count + eb->right_count &&
                    ea->left_terms.size() == eb->left_terms.size();
        for (size_t i = 0; same && i < ea->left_terms.size(); ++i) {
            const ProductTerm* ta = ea->left_terms[i];
            const ProductTerm* tb = eb->left_terms[i];
            same = ta && tb && same_term(*ta, *tb);
        }
        if (same) {
            eb->attributes |= 1u << ATTR_EQUALS_PARTNER;
            return true;
        }
        msg_error(1, 3620, pin_name_text(pin_a), pin_name_text(pin_b));
    } catch (const MsgErrorJump&) {
    }
    return false;
}

bool compare_equation_terms(int16_t pin_a, int16_t pin_b, char kind) {
    try {
        OutputRecord* a = output_of(pin_a);
        OutputRecord* b = output_of(pin_b);
        if (!a || !b) return true;
        if (std::string_view("EABQCDM").find(kind) == std::string_view::npos) return true;
        EquationRecord* ea = equation_of(a, kind);
        EquationRecord* eb = equation_of(b, kind);
        if (!ea || !eb) return true;
        if (ea->attributes >> ATTR_EQUALS_PARTNER & 1u) return true;
        bool right = model->current_side == 'R';
        auto& la = right ? ea->right_terms : ea->left_terms;
        auto& lb = right ? eb->right_terms : eb->left_terms;
        if (la.empty() || lb.empty()) return true;
        bool same = ea->left_count + ea->right_count == eb->left_count + eb->right_count;
        for (size_t i = 0; same && i < la.size(); ++i) {
            same = la[i] && std::any_of(lb.begin(), lb.end(), [&](ProductTerm* t) { return t && same_term(*la[i], *t); });
        }
        if (same) {
            eb->attributes |= 1u << ATTR_EQUALS_PARTNER;
            return true;
        }
        msg_error(1, 3620, pin_name_text(pin_a), pin_name_text(pin_b));
    } catch (const MsgErrorJump&) {
    }
    return false;
}

void check_clock_polarity_match(int16_t pin_a, int16_t pin_b) {
    try {
        EquationRecord* clock = equation_of(output_of(pin_b), 'J');
        EquationRecord* current = model->current_equation;
        if (!clock || !current) return;
        bool mark_b = clock->attributes >> ATTR_CLOCK_POLARITY & 1u;
        bool mark_current = current->attributes >> ATTR_CLOCK_POLARITY & 1u;
        if (mark_b != mark_current) msg_error(1, 3770, pin_name_text(pin_a), pin_name_text(pin_b));
    } catch (const MsgErrorJump&) {
    }
}

const char* equation_kind_name(char kind) {
    switch (kind) {
    case 'A': return " ";
    case 'B': return "XXXX";
    case 'C': return "J";
    case 'D': return "K";
    case 'E': return " ";
    case 'F': return "S";
    case 'G': return "R";
    case 'H': return "T1";
    case 'I': return "T2";
    case 'J': return "CLKF";
    case 'K': return "SETF";
    case 'L': return "RSTF";
    case 'M': return "TRST";
    case 'N': return "CMBF";
    case 'O': return "TURBO";
    case 'P': return "PRLD";
    case 'Q': return "T";
    default: return "XXXX";
    }
}

const char* assignment_kind_name(int16_t type) {
    switch (type) {
    case 10: return "registered (:=)";
    case 24: return "combinatorial (=)";
    case 700: return "latched (*=)";
    default: return "equation unknown (?=)";
    }
}
