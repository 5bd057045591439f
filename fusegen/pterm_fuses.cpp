#include "fusegen/pterm_fuses.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "fusegen/cell_matrix.h"
#include "fusegen/design_model.h"
#include "fusegen/device.h"
#include "fusegen/driver.h"

namespace {

// Rows already given to a product term ("-"); only during generate_array_fuses.
CellMatrix* row_marker = nullptr;

bool kind_in(char kind, const char* kinds) { return kind != 0 && std::string(kinds).find(kind) != std::string::npos; }

// The marker's one column is the first pair of its row's byte.
bool row_free(int16_t row) { return row_marker->alphabet[matrix_row_bytes(row_marker, row)[0] >> 6] == 'X'; }

bool is_first_of_pair(int16_t pin, int16_t& second) {
    int16_t a = 0, b = 0;
    if (macrocell_pair(pin, &a, &b) == 0) return false;
    second = b;
    return a == pin;
}

// Where the terms of an equation may go: the fixed row (none when 0), or
// count rows from first upward or downward.
struct RowPlan {
    int16_t first = 0;
    int16_t count = 1;
    bool fixed = true;
    bool upward = true;
};

RowPlan plan_rows(int16_t pin, char kind) {
    int16_t first = 0, count = 1;
    bool fixed = false, upward = true;
    bool right = side_is('R');
    switch (kind) {
    case 'A':
    case 'E':
    case 'Q':
        first = device_property(Prop::FirstRow, pin);
        if (right) {
            count = device_property(Prop::RightSumTermCount, pin);
        } else {
            if (output_has_attribute(ATTR_SPLIT_SUM)) first = static_cast<int16_t>(first - device_property(Prop::LeftSumRowOffset, pin));
            count = device_property(Prop::TermCount, pin);
        }
        upward = device_property(Prop::Ascending, pin) != 0;
        break;
    case 'B':
        first = device_property(Prop::FirstRow, pin);
        count = device_property(Prop::TermCount, pin);
        upward = device_property(Prop::Ascending, pin) != 0;
        break;
    case 'C':
    case 'F':
    case 'H':
        first = device_property(Prop::FirstRow, pin);
        count = device_property(Prop::TermCount, pin);
        break;
    case 'D':
    case 'G':
    case 'I':
        first = device_property(Prop::LastRow, pin);
        count = device_property(Prop::TermCount, pin);
        upward = false;
        break;
    case 'J':
        fixed = true;
        first = device_property(Prop::ClkfRow, pin);
        if (device_property(Prop::FuseBesideKind, pin, 50) && !device_property(Prop::ClockPathFuse, pin)) first = 0;
        break;
    case 'K': fixed = true, first = device_property(Prop::SetfRow, pin); break;
    case 'L': fixed = true, first = device_property(Prop::RstfRow, pin); break;
    case 'M': fixed = true, first = right ? device_property(Prop::RightSumTrstRow, pin) : device_property(Prop::TrstRow, pin); break;
    case 'N': fixed = true, first = device_property(Prop::CmbfRow, pin); break;
    case 'O': fixed = true, first = next_turbo_row(0); break;
    case 'P': fixed = true, first = device_property(Prop::PrldRow, pin); break;
    default: return RowPlan{};
    }
    return RowPlan{first, count, fixed || first == 0, upward};
}

// The first free row of the plan from its k-th row on; k moves past the
// rows looked at, so the next term of the equation starts where this one
// stopped (rows only ever become taken).
int16_t next_free_row(const RowPlan& plan, int16_t& k) {
    if (plan.fixed) return plan.first;
    const int16_t rows = device_rows();
    for (; k < plan.count; ++k) {
        int16_t row = static_cast<int16_t>(plan.upward ? plan.first + k : plan.first - k);
        if (row < 1 || row > rows) break;
        if (row_free(row)) return row;
    }
    k = plan.count;
    return 0;
}

void place_equation_terms(int16_t pin) {
    if (output_has_attribute(ATTR_REFUSED) || output_has_attribute(ATTR_EQUALS_PARTNER)) return;
    char kind = equation_kind();
    int16_t row_pin = pin;
    int16_t second = 0;
    if (kind_in(kind, "JKL") && is_first_of_pair(pin, second)) row_pin = second;
    if (kind == 'M' && device_property(Prop::DualSumFlags, pin, 1) &&
        !bank_group_owned_by(device_property(Prop::BankGroupKind, pin), device_property(Prop::BankGroupNumber, pin), pin))
        return;
    if (!first_term()) return;
    const RowPlan plan = plan_rows(row_pin, kind);
    int16_t k = 0;
    do {
        int16_t row = next_free_row(plan, k);
        if (row != 0) {
            matrix_set(row_marker, row, 1, '-');
            set_term_row(row);
        }
    } while (next_term());
}

void place_terms(char side) {
    for (int16_t pin = next_output(0); pin != 0; pin = next_output(pin)) {
        if (device_option(32) && pin >= device_pins()) break;
        select_pin(pin);
        for (char kind = next_equation_kind(' '); kind != ' '; kind = next_equation_kind(kind)) {
            select_pin(pin);
            find_equation(kind);
            select_side(side);
            if (side == 'L' ? design().current_equation->left_terms.empty()
                            : design().current_equation->right_terms.empty())
                continue;
            place_equation_terms(pin);
            select_pin(pin);
        }
    }
}

void fill_row(int16_t row, char cell) {
    if (row != 0) matrix_set_row(fuse_array(), row, cell);
}

// The default of a control row that the design leaves empty.
char empty_control_cell() { return pin_class_free(4) ? 'X' : '-'; }

bool bank_member_has_trst(int16_t pin) {
    int16_t member = pin, kind = 0, number = -1;
    if (!bank_find_member(&member, &kind, &number)) return false;
    member = 0;
    while (bank_find_member(&member, &kind, &number)) {
        if (member != 0 && output_has_equation(member, 'M')) return true;
        if (member == 0) break;
    }
    return false;
}

void trst_row(int16_t pin) {
    int16_t row = device_property(Prop::TrstRow, pin);
    if (row == 0 || direct_control_pin(pin, 'M') != 0) return;
    int16_t first = 0, second = 0;
    macrocell_pair(pin, &first, &second);
    if (device_property(Prop::OeClkFuse, pin)) {
        if (second != 0 && (output_has_equation(second, 'J') || output_has_equation(second, 'M'))) return;
        if (first != 0 && output_has_equation(first, 'J')) return;
    } else if (output_has_equation(pin, 'M')) {
        return;
    }
    if (bank_member_has_trst(pin)) return;
    fill_row(row, device_record_is_19N6() && output_has_equation(pin, 'E') ? 'X' : '-');
}

void prld_row(int16_t pin) {
    int16_t row = device_property(Prop::PrldRow, pin);
    if (row == 0 || output_has_equation(pin, 'P')) return;
    fill_row(row, pin_class_free(4) ? 'X' : '-');
}

void cmbf_row(int16_t pin) {
    int16_t row = device_property(Prop::CmbfRow, pin);
    if (row == 0 || output_has_equation(pin, 'N') || !output_has_equation(pin, 'A')) return;
    fill_row(row, '-');
}

void sum_split_row(int16_t pin) {
    int16_t offset = device_property(Prop::LeftSumRowOffset, pin);
    if (device_property(Prop::DualSumFlags, pin, 1) || offset == 0) return;
    if (!output_equation_has_attribute(pin, 'A', ATTR_DECLARED_POLARITY)) return;
    if (output_equation_has_attribute(pin, 'A', ATTR_REFUSED)) return;
    int16_t row = static_cast<int16_t>(device_property(Prop::FirstRow, pin) - offset);
    fill_row(row, '-');
}

// The SETF (Prop::SetfRow, kind K) or RSTF (Prop::RstfRow, kind L) row shared by an
// output and its partner.
void set_reset_row(int16_t pin, int16_t partner, int16_t code, char kind) {
    int16_t lower = partner != 0 && partner < pin ? partner : pin;
    int16_t row = device_property(code, lower);
    if (row == 0) return;
    if (output_has_equation(pin, kind) || (partner != 0 && output_has_equation(partner, kind))) return;
    char cell = empty_control_cell();
    bool combinatorial = output_has_equation(pin, 'A') || (partner != 0 && output_has_equation(partner, 'A'));
    if (device_option_word2() != 0 && combinatorial) {
        if (kind == 'L' || !output_has_equation(pin, 'L') || (partner != 0 && output_has_equation(partner, 'L')))
            cell = '-';
    }
    fill_row(row, cell);
}

}  // namespace

int16_t choose_row(int16_t pin, char kind) {
    int16_t k = 0;
    return next_free_row(plan_rows(pin, kind), k);
}

void generate_array_fuses() {
    row_marker = matrix_create(device_rows(), 1, 'X', "X- 0");
    place_terms('L');
    place_terms('R');
    matrix_free(row_marker);
    row_marker = nullptr;
}

namespace {

// What the fuse of a literal needs of its pin's device entry and of the
// design's pin table; neither changes while the fuses are set, so each pin
// is asked once.
struct LiteralPin {
    bool known = false;
    bool flag_b = false;
    char polarity = ' ';
    int16_t column = 0;
};

LiteralPin literal_pin(int16_t pin) { return {true, macrocell_has_flag_b(pin), pin_polarity(pin), pair_second(pin)}; }

// intact: the fuse array's index of "X".
void literal_fuse(int16_t pin, bool declared_blank, int16_t row, bool word1, const LiteralPin& p, int16_t intact) {
    bool b = declared_blank;
    if (word1) b = !b;
    bool g = false;
    if (p.flag_b && select_pin(pin)) {
        char storage = output_has_equation(pin, 'E') ? 'E' : output_has_equation(pin, 'B') ? 'B' : 0;
        if (storage) {
            bool device_937 = device_record_is("937");
            if (output_equation_has_attribute(pin, storage, ATTR_DECLARED_POLARITY))
                g = !(device_937 && pin <= 24);
            else if (output_equation_has_attribute(pin, storage, ATTR_OPPOSITE_POLARITY))
                g = device_937 && pin > 24;
        }
    }
    int16_t column = p.column;
    if (column == 0) return;
    matrix_set_index(fuse_array(), row, b != g ? column : static_cast<int16_t>(column + 1), intact);
}

// The pins a walk of next meets, as a set (pins beyond the set's range are
// never used by a term).
PinSet walked_pins(int16_t (*next)(int16_t)) {
    PinSet pins;
    for (int16_t p = next(0); p != 0; p = next(p)) pins.add(p);
    return pins;
}

bool shares_any(const PinSet& a, const PinSet& b) {
    return (a.words[0] & b.words[0]) != 0 || (a.words[1] & b.words[1]) != 0 || (a.words[2] & b.words[2]) != 0;
}

}  // namespace

void set_literal_fuse(int16_t pin, bool declared_blank, int16_t row) {
    literal_fuse(pin, declared_blank, row, device_option_word1() != 0, literal_pin(pin),
                 matrix_letter_index(fuse_array(), 'X'));
}

void set_term_fuses() {
    // select_pin inside a literal's fuse moves the design's cursors, so the
    // terms are collected first.
    DesignModel& model = design();
    std::vector<ProductTerm*> terms;
    for (bool more = first_product_term(); more; more = next_product_term())
        if (term_row() != 0) terms.push_back(model.current_term);
    int16_t highest = device_highest_number();
    const bool word1 = device_option_word1() != 0;
    const int16_t intact = matrix_letter_index(fuse_array(), 'X');
    const PinSet vcc = walked_pins(next_vcc), gnd = walked_pins(next_gnd);
    std::array<LiteralPin, MAX_DESIGN_PINS + 1> pins{};
    for (ProductTerm* term : terms) {
        int16_t row = term->row;
        model.current_term = term;
        fill_row(row, '-');
        if (shares_any(term->used, vcc)) continue;
        if (shares_any(term->used, gnd)) {
            fill_row(row, 'X');
            continue;
        }
        // Only the pins with a literal need a look; the cursor is put back on
        // the term before each, and after the last pin as the walk over every
        // pin left it.
        PinSet literals;
        for (int w = 0; w < 3; ++w) literals.words[w] = term->true_literals.words[w] | term->complemented.words[w];
        const int16_t last = std::min<int16_t>(highest, MAX_DESIGN_PINS);
        for (int16_t pin = literals.next(0); pin != 0 && pin <= last; pin = literals.next(pin)) {
            model.current_term = term;
            LiteralPin& p = pins[static_cast<size_t>(pin)];
            if (!p.known) p = literal_pin(pin);
            const char blank_when = term->true_literals.has(pin) ? ' ' : '/';
            literal_fuse(pin, p.polarity == blank_when, row, word1, p, intact);
        }
        if (last >= 1 && !literals.has(last)) model.current_term = term;
    }
}

void generate_control_rows() {
    for (int16_t pin = next_output(0); pin != 0; pin = next_output(pin)) {
        trst_row(pin);
        prld_row(pin);
        cmbf_row(pin);
        sum_split_row(pin);
        int16_t first = 0, second = 0, partner = 0;
        if (macrocell_pair(pin, &first, &second) != 0) partner = first == pin ? second : first;
        set_reset_row(pin, partner, Prop::SetfRow, 'K');
        set_reset_row(pin, partner, Prop::RstfRow, 'L');
    }
}
