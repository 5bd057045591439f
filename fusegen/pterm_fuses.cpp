#include "fusegen/pterm_fuses.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string>
#include <string_view>
#include <vector>

#include "fusegen/cell_matrix.h"
#include "fusegen/design_model.h"
#include "fusegen/device.h"
#include "fusegen/driver.h"

namespace {

// Rows already given to a product term ("-"); only during generate_array_fuses.
CellMatrix* row_marker = nullptr;
int16_t row_taken = 0;  // the marker's index of "-"

bool kind_in(char kind, std::string_view kinds) { return kind != 0 && kinds.find(kind) != std::string_view::npos; }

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
            matrix_set_index(row_marker, row, 1, row_taken);
            set_term_row(row);
        }
    } while (next_term());
}

void place_terms(char side) {
    for (int16_t pin = next_output(0); pin != 0; pin = next_output(pin)) {
        if (device_option(32) && pin >= device_pins()) break;
        select_pin(pin);
        for (char kind = next_equation_kind(' '); kind != ' '; kind = next_equation_kind(kind)) {
            select_pin_equation(pin, kind);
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
    row_taken = matrix_letter_index(row_marker, '-');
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
    // Without flag B the cell of each literal form is fixed: the column of
    // the true literal and of the complemented one.
    int16_t true_column = 0, complement_column = 0;
};

// The storage polarity of a pin with flag B; moves the design's cursors.
bool storage_polarity(int16_t pin) {
    if (!select_pin(pin)) return false;
    char storage = output_has_equation(pin, 'E') ? 'E' : output_has_equation(pin, 'B') ? 'B' : 0;
    if (!storage) return false;
    bool device_937 = device_record_is("937");
    if (output_equation_has_attribute(pin, storage, ATTR_DECLARED_POLARITY)) return !(device_937 && pin <= 24);
    if (output_equation_has_attribute(pin, storage, ATTR_OPPOSITE_POLARITY)) return device_937 && pin > 24;
    return false;
}

// The column of a literal's fuse; 0 when it has none.
int16_t literal_column(int16_t pin, bool declared_blank, bool word1, const LiteralPin& p) {
    bool b = declared_blank;
    if (word1) b = !b;
    bool g = p.flag_b && storage_polarity(pin);
    if (p.column == 0) return 0;
    return b != g ? p.column : static_cast<int16_t>(p.column + 1);
}

LiteralPin literal_pin(int16_t pin, bool word1) {
    LiteralPin p{true, macrocell_has_flag_b(pin), pin_polarity(pin), pair_second(pin)};
    if (!p.flag_b) {
        p.true_column = literal_column(pin, p.polarity == ' ', word1, p);
        p.complement_column = literal_column(pin, p.polarity == '/', word1, p);
    }
    return p;
}

// intact: the fuse array's index of "X".
void literal_fuse(int16_t pin, bool declared_blank, int16_t row, bool word1, const LiteralPin& p, int16_t intact) {
    const int16_t column = literal_column(pin, declared_blank, word1, p);
    if (column != 0) matrix_set_index(fuse_array(), row, column, intact);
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
    const bool word1 = device_option_word1() != 0;
    literal_fuse(pin, declared_blank, row, word1, literal_pin(pin, word1), matrix_letter_index(fuse_array(), 'X'));
}

namespace {

// A literal's fuse cell in a row of the fuse array: the byte, the bits of
// the cell cleared and the letter's bits put in. column 0: no fuse.
struct CellSpot {
    int16_t column = 0;
    bool inside = false;  // a cell of the matrix: set through the byte
    uint16_t byte = 0;
    uint8_t keep = 0xFF, bits = 0;
};

CellSpot cell_spot(const CellMatrix* fuses, int16_t column, int16_t letter) {
    CellSpot spot;
    spot.column = column;
    if (column < 1 || column > fuses->columns || letter < 0) return spot;
    const unsigned c = static_cast<unsigned>(column - 1);
    const unsigned shift = 6 - 2 * (c & 3u);
    spot.inside = true;
    spot.byte = static_cast<uint16_t>(c >> 2);
    spot.keep = static_cast<uint8_t>(~(3u << shift));
    spot.bits = static_cast<uint8_t>(static_cast<unsigned>(letter) << shift);
    return spot;
}

}  // namespace

void set_term_fuses() {
    // select_pin inside a literal's fuse moves the design's cursors, so the
    // terms are collected first.
    DesignModel& model = design();
    std::vector<ProductTerm*> terms;
    terms.reserve(model.terms.size());
    for (bool more = first_product_term(); more; more = next_product_term())
        if (term_row() != 0) terms.push_back(model.current_term);
    int16_t highest = device_highest_number();
    const bool word1 = device_option_word1() != 0;
    CellMatrix* fuses = fuse_array();
    const int16_t intact = matrix_letter_index(fuses, 'X');
    const int16_t blown = matrix_letter_index(fuses, '-');
    const PinSet vcc = walked_pins(next_vcc), gnd = walked_pins(next_gnd);
    std::array<LiteralPin, MAX_DESIGN_PINS + 1> pins{};
    // The cells of the two literal forms of each pin without flag B.
    std::array<CellSpot, MAX_DESIGN_PINS + 1> true_spots{}, complement_spots{};
    const int16_t last = std::min<int16_t>(highest, MAX_DESIGN_PINS);
    // The pins up to the last one looked at, and those of them that need
    // the walk below: not yet known, or with flag B.
    PinSet within, unsettled;
    for (int16_t pin = 1; pin <= last; ++pin) within.add(pin);
    unsettled = within;
    for (ProductTerm* term : terms) {
        int16_t row = term->row;
        model.current_term = term;
        if (row != 0) matrix_set_row_index(fuses, row, blown);
        if (shares_any(term->used, vcc)) continue;
        if (shares_any(term->used, gnd)) {
            fill_row(row, 'X');
            continue;
        }
        // A row outside the matrix leaves every cell to matrix_set_index, which faults.
        uint8_t* row_cells = row >= 1 && row <= fuses->rows
                                 ? fuses->cells.data() + static_cast<size_t>(row - 1) * static_cast<size_t>(fuses->bytes_per_row)
                                 : nullptr;
        // Pins known to be without flag B move no cursor: their cells are
        // set straight from the spots, and the cursor stays on the term.
        PinSet looked;
        bool settled = true;
        for (int w = 0; w < 3; ++w) {
            looked.words[w] = (term->true_literals.words[w] | term->complemented.words[w]) & within.words[w];
            if (looked.words[w] & unsettled.words[w]) settled = false;
        }
        if (settled && row_cells) {
            for (int w = 0; w < 3; ++w) {
                const uint32_t true_bits = term->true_literals.words[w];
                for (uint32_t bits = looked.words[w]; bits != 0; bits &= bits - 1) {
                    const int b = std::countr_zero(bits);
                    const size_t at = static_cast<size_t>(32 * w + b + 1);
                    const CellSpot& spot = (true_bits >> b & 1u) != 0 ? true_spots[at] : complement_spots[at];
                    if (spot.inside)
                        row_cells[spot.byte] = static_cast<uint8_t>((row_cells[spot.byte] & spot.keep) | spot.bits);
                    else if (spot.column != 0)
                        matrix_set_index(fuses, row, spot.column, intact);
                }
            }
            continue;
        }
        // Only the pins with a literal need a look, in ascending order; the
        // cursor is put back on the term before each, and after the last pin
        // as the walk over every pin left it.
        bool last_seen = false;
        for (int w = 0; w < 3; ++w) {
            uint32_t bits = term->true_literals.words[w] | term->complemented.words[w];
            for (; bits != 0; bits &= bits - 1) {
                const int16_t pin = static_cast<int16_t>(32 * w + std::countr_zero(bits) + 1);
                if (pin > last) break;
                if (pin == last) last_seen = true;
                model.current_term = term;
                const size_t at = static_cast<size_t>(pin);
                LiteralPin& p = pins[at];
                if (!p.known) {
                    p = literal_pin(pin, word1);
                    true_spots[at] = cell_spot(fuses, p.true_column, intact);
                    complement_spots[at] = cell_spot(fuses, p.complement_column, intact);
                    if (!p.flag_b) unsettled.remove(pin);
                }
                const bool true_literal = (term->true_literals.words[w] >> (pin - 1 - 32 * w) & 1u) != 0;
                if (!p.flag_b) {
                    const CellSpot& spot = true_literal ? true_spots[at] : complement_spots[at];
                    if (spot.inside && row_cells)
                        row_cells[spot.byte] = static_cast<uint8_t>((row_cells[spot.byte] & spot.keep) | spot.bits);
                    else if (spot.column != 0)
                        matrix_set_index(fuses, row, spot.column, intact);
                    continue;
                }
                const int16_t column = literal_column(pin, p.polarity == (true_literal ? ' ' : '/'), word1, p);
                if (column != 0) matrix_set_index(fuses, row, column, intact);
            }
        }
        if (last >= 1 && !last_seen) model.current_term = term;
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
