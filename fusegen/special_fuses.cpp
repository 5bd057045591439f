/*
 * Builds the store of special fuses from the device's properties, each fuse in its default state,
 * and then overwrites cells as the design's equations require. generate_special_fuses must come
 * first: it creates the groups and sorts them by name, which the lookups of the rules rely on.
 * program_special_fuses then runs one rule per kind on the store's current group; a rule finds an
 * entry by pin, array row or bit number and changes its cells, but adds none. The rules share the
 * store's cursor and the design's cursors, so a helper that selects a pin moves the place where
 * its caller stands. program_output_banks works apart from the store and leaves its result in the
 * device's bank records.
 */
#include "fusegen/special_fuses.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "fusegen/design_model.h"
#include "fusegen/device.h"
#include "fusegen/device_check.h"
#include "fusegen/feedback.h"
#include "fusegen/intake.h"
#include "fusegen/sfuse.h"
#include "lib/messages.h"

namespace {

int16_t prop(int16_t code, int16_t pin, int16_t extra = 0) { return device_property(code, pin, extra); }

// Pads with zeros so that text order follows number order while the numbers fit the width: 7 gives
// 07 in two digits and 007 in three. A longer number is not cut, so 123 stays 123.
std::string number_name(int value, int digits) {
    char buffer[16];
    if (value < 0) {
        std::snprintf(buffer, sizeof buffer, digits == 3 ? "%03d" : "%02d", value);
        return buffer;
    }
    // The "%02d" or "%03d" of a value not below zero, without the format
    // machinery: asked for every special fuse entry looked up by number.
    const int width = digits == 3 ? 3 : 2;
    char* end = buffer + sizeof buffer;
    // Digits come out lowest first, so they are written backwards from the end of the buffer.
    char* at = end;
    unsigned v = static_cast<unsigned>(value);
    do {
        *--at = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (end - at < width) *--at = '0';
    return std::string(at, end);
}

// The device's polarity sense decides which character is the resting state: with sense 0 a fuse
// rests at X and is programmed to -, otherwise the reverse.
bool sense0() { return device_polarity_sense() == 0; }
char unprogrammed() { return sense0() ? 'X' : '-'; }
char programmed() { return sense0() ? '-' : 'X'; }

// Fuse number 0 means that the device has no such fuse; no entry and no group come into being. The
// name must be set right after the add, while the cursor is still on the new entry.
void add_entry(int16_t kind, int16_t fuse, const std::string& cells, int16_t pin, const std::string& name) {
    if (fuse == 0) return;
    sfuse_use_kind(kind);
    sfuse_add(fuse, cells.c_str(), pin);
    sfuse_set_name(name.c_str());
}

// The entry of pin p in the current group; false when it has none.
bool entry_of(int16_t p) { return p > 0 && sfuse_find_name(number_name(p, 2).c_str()); }
// Writes to the cursor entry, so it must follow a successful lookup.
void set_first(char c) { sfuse_set_cell(1, c); }

bool has_eq(int16_t pin, char kind) { return output_has_equation(pin, kind); }
bool has_any(int16_t pin, const char* kinds) {
    for (const char* k = kinds; *k; ++k)
        if (has_eq(pin, *k)) return true;
    return false;
}
bool eq_attr(int16_t pin, char kind, int16_t bit) { return output_equation_has_attribute(pin, kind, bit); }
bool used(int16_t pin) { return pin_in_used_set(pin); }

bool is_41q12_family() { return device_record_is("41Q12") || device_record_is("41QA12"); }

// A pin without a partner stands for itself, so callers can use the result as an entry number
// without a further test.
int16_t pair_second_of(int16_t pin) {
    int16_t a = 0, b = 0;
    if (macrocell_pair(pin, &a, &b) != 0 && b != 0) return b;
    return pin;
}
bool is_pair_first(int16_t pin) {
    int16_t a = 0, b = 0;
    return macrocell_pair(pin, &a, &b) != 0 && b != 0 && a == pin;
}

// The TRST equation of the output as a single term that is the single
// literal of the given pin (true or complemented as asked; 0 accepts both).
bool trst_is_single_literal(int16_t output, int16_t pin, int want /* 1 true, -1 complemented, 0 any */) {
    // Selecting the output, the equation and the left side moves the design's cursors. Pin 0 is
    // refused first, so a device without such a supply pin or shared input gives false.
    if (pin == 0 || !select_pin(output) || !find_equation('M')) return false;
    select_side('L');
    if (!first_term() || !term_is_single_literal(pin)) return false;
    if (want > 0) return term_has_true(pin);
    if (want < 0) return term_has_complement(pin);
    return true;
}

// A constant enable: a TRST equation without product terms whose term is
// the single literal of the device's first VCC or GND pin.
bool constant_enable(int16_t output, bool vcc_only = false) {
    // A count of zero product terms is required in addition to the literal test, which by itself
    // would also accept an ordinary equation whose first term is that literal.
    if (!select_pin(output) || !find_equation('M')) return false;
    if (design().current_equation->left_count != 0) return false;
    int16_t vcc = next_vcc(0), gnd = next_gnd(0);
    if (trst_is_single_literal(output, vcc, 0)) return true;
    return !vcc_only && trst_is_single_literal(output, gnd, 0);
}

// Whether the single-term J equation names only pin v.
bool clock_is_single_literal(int16_t output, int16_t v) {
    if (v == 0 || !select_pin(output) || !find_equation('J')) return false;
    // A count of 0 is let through as well as 1; the literal test below then decides.
    if (design().current_equation->left_count > 1) return false;
    select_side('L');
    return first_term() && term_is_single_literal(v);
}

// ---------------------------------------------------------------------------
// The programming rules, one per kind; each works on the current group.

void feedback_first_part();

// Runs on the polarity group. Which attribute programs a cell depends on the sense and on the
// device flags, and the equation kind chooses the cell.
void rule_polarity() {
    // The 36WY08's polarity depends on which outputs its feedback pairs.
    if (device_record_is("36WY08")) feedback_first_part();
    const int16_t sense = device_polarity_sense();
    // On these devices a pair's fuse is filed under its second pin, and both X and - are written
    // outright. An E equation decides before an A equation; the F, C and Q equations are asked
    // when neither exists.
    if (device_option(8)) {
        for (int16_t out = next_output(0); out != 0; out = next_output(out)) {
            int16_t second = pair_second_of(out);
            char c = 'X';
            if (has_eq(out, 'E') || has_eq(out, 'A')) {
                char main = has_eq(out, 'E') ? 'E' : 'A';
                if (eq_attr(out, main, ATTR_DECLARED_POLARITY)) c = '-';
            } else if (eq_attr(out, 'F', ATTR_DECLARED_POLARITY) || eq_attr(out, 'C', ATTR_DECLARED_POLARITY) ||
                       eq_attr(out, 'Q', ATTR_DECLARED_POLARITY)) {
                c = '-';
            }
            if (entry_of(second)) set_first(c);
        }
        return;
    }
    char c = sense == 0 ? '-' : 'X';
    for (int16_t out = next_output(0); out != 0; out = next_output(out)) {
        if (!entry_of(out)) continue;
        // w picks the attribute that programs the fuse: 1 the declared polarity, 0 the opposite
        // one. With sense 0 it is 1, so an A equation with declared polarity gets - in cell 1;
        // FlagC turns that round, and the opposite polarity then sets the cell.
        int16_t w = sense == 0 ? 1 : (prop(Prop::PolarityFixed, out) ? 1 : 0);
        if (prop(Prop::FlagC, out)) {
            if (sense == 0) {
                w = 0;
            } else {
                w = 1;
                c = '-';
            }
        }
        int16_t bit = w == 1 ? ATTR_DECLARED_POLARITY : ATTR_OPPOSITE_POLARITY;
        struct Cell {
            char kind;
            int16_t cell;
        };
        const Cell cells[] = {{'E', 1}, {'B', 1}, {'A', 1}, {'C', 1}, {'D', 2}, {'Q', 1},
                              {'F', 1}, {'G', 2}, {'H', 1}, {'I', 2}};
        for (const Cell& item : cells) {
            if (!eq_attr(out, item.kind, bit)) continue;
            // With a left sum row offset and no dual sum flag, the polarity of an A equation is
            // held in an array row, which sum_split_row fills, so this fuse stays as it is.
            if (item.kind == 'A' && !(prop(Prop::LeftSumRowOffset, out) == 0 || prop(Prop::DualSumFlags, out, 1) != 0)) continue;
            entry_of(out);
            sfuse_set_cell(item.cell, c);
        }
    }
}

// Without option 8 the character written is the reverse of the default: generation stores X where
// BypassSense is set and - elsewhere, and an output with one of the listed equations gets the
// other one.
void rule_bypass() {
    for (int16_t i = 1; i <= device_pins(); ++i) {
        if (!select_pin(i) || !entry_of(i)) continue;
        char c = prop(Prop::BypassSense, i) ? '-' : 'X';
        if (device_option(8)) {
            // Here the fuse of a pin follows the equations of its pair's second pin, and X is
            // written back when there are none.
            c = 'X';
            int16_t a = 0, b = 0;
            if (macrocell_pair(i, &a, &b) != 0 && b != 0 && has_any(b, "CDEFGQ")) c = '-';
            entry_of(i);
            set_first(c);
        } else if (has_any(i, "EBQCDFGHI")) {
            entry_of(i);
            set_first(c);
        }
    }
}

void rule_sl0();

// Needs the row numbers that generate_array_fuses gave to the terms; a term without a row is left
// out. A refused equation marks nothing.
void mark_left_terms(int16_t out, char kind) {
    if (!select_pin(out) || !find_equation(kind)) return;
    if (design().current_equation->attributes >> ATTR_REFUSED & 1u) return;
    std::vector<int16_t> rows;
    select_side('L');
    for (bool more = first_term(); more; more = next_term())
        if (term_row() != 0) rows.push_back(term_row());
    // Sharing entries are named by array row in three digits, so a term in row 7 is looked up as
    // 007. Rows outside the current sharing group are not found and change nothing.
    for (int16_t row : rows)
        if (sfuse_find_name(number_name(row, 3).c_str())) set_first('-');
}

// Kinds 3 and 4 split the equations between them: I, D and G mark kind 3, while H, C, F and A mark
// kind 4. The second pass handles outputs with a row owner, where E, B and A terms may mark fuses
// of either kind.
void rule_sharing(int16_t kind) {
    const char* kinds = kind == 4 ? "HCFA" : "IDG";
    for (int16_t out = next_output(0); out != 0; out = next_output(out)) {
        if (prop(Prop::FlagA, out) || prop(Prop::FlagD, out) || prop(Prop::DtFuse, out)) continue;
        for (const char* k = kinds; *k; ++k) mark_left_terms(out, *k);
    }
    for (int16_t out = next_output(0); out != 0; out = next_output(out)) {
        if (prop(Prop::FlagA, out) || prop(Prop::FlagD, out) || prop(Prop::RowOwner, out) == 0) continue;
        for (const char* k = "EBA"; *k; ++k) mark_left_terms(out, *k);
    }
    rule_sl0();
}

void invert_if(int16_t pin, char kind, int16_t bit) {
    if (eq_attr(pin, kind, bit)) toggle_inversion(pin);
}

// Holds for two device and sense combinations; on these the first part of the feedback rule also
// reassigns input columns.
bool feedback_rule_a() {
    const int16_t sense = device_polarity_sense();
    return (sense == 0 && device_record_is("36WY08")) || (sense == 1 && is_41q12_family());
}

// The set of inverted pins is emptied; on the devices of rule A a used
// register whose list-6 partner is free takes that partner's input column.
void feedback_first_part() {
    const int16_t invert_bit = device_option(16) ? ATTR_OPPOSITE_POLARITY : ATTR_DECLARED_POLARITY;
    // On the 36WY08 this part may run twice, from the polarity rule and from the feedback rule.
    // Starting from an empty set keeps the second run from toggling a pin back.
    clear_inversions();
    if (!feedback_rule_a()) return;
    for (int16_t i = 1; i <= device_pins(); ++i) {
        if (!used(i) || !has_any(i, "BE")) continue;
        int16_t other = list6_before(i);
        // The partner must have no B or E equation, because its column is about to be taken over.
        // For the same reason a second run reads the same partner column again.
        if (other == 0 || has_any(other, "BE")) continue;
        // The term fuses take a literal's column from pair_second, so this must be done before
        // set_term_fuses fills the rows.
        pair_set_second(i, pair_second(other));
        invert_if(i, has_eq(i, 'E') ? 'E' : 'B', invert_bit);
    }
}

// Goes through the pairs that share a feedback path; the fuse is filed under the pair's second pin
// b. Depending on the device, the pair is served by the fuse, by inverting b's literals, or by
// both.
void rule_feedback() {
    const bool is937 = device_record_is("937");
    const bool family = is_41q12_family();
    const int16_t sense = device_polarity_sense();
    // The reverse of the default that generation stores: - where the fuse starts as X, and X where
    // it starts as -.
    char c = sense == 0 ? '-' : (family ? '-' : 'X');
    const bool rule_a = feedback_rule_a();
    const bool rule_b = sense == 0 && is937;
    feedback_first_part();
    // For this device the columns and inversions of the first part are the whole rule; no fuse is
    // written.
    if (rule_a && device_record_is("36WY08")) return;
    int16_t a = 0, b = 0;
    // The search goes on one past the column just found, which keeps the same pair from coming up
    // again.
    for (int16_t column = next_shared_pair(0, &a, &b); column != 0; column = next_shared_pair(column + 1, &a, &b)) {
        if (!entry_of(b)) continue;
        if (prop(Prop::FeedbackSelect, b)) {
            // With option 16, an E equation on b alone is met by inversion and the fuse keeps its
            // default. Otherwise the fuse is set when b is used and either pin has E, or when a is
            // used and b has no E.
            if (device_option(16) && used(b) && has_eq(b, 'E') && !has_eq(a, 'E')) {
                invert_if(b, 'E', ATTR_DECLARED_POLARITY);
            } else if ((used(b) && (has_eq(a, 'E') || has_eq(b, 'E'))) || (used(a) && !has_eq(b, 'E'))) {
                entry_of(b);
                set_first(c);
            }
        } else if (prop(Prop::FeedbackCode, b)) {
            // A use of a leaves this fuse at its default, whatever b needs.
            if (used(a)) continue;
            if (device_record_is("27T6") && used(b) && has_eq(b, 'E')) {
                entry_of(b);
                // When both pins have E, the fuse takes the programmed state. When just b has it,
                // the fuse is written as X and b's inversion depends on its declared polarity.
                if (has_eq(a, 'E')) {
                    set_first(c);
                } else {
                    set_first('X');
                    invert_if(b, 'E', ATTR_DECLARED_POLARITY);
                }
            } else {
                entry_of(b);
                set_first(c);
            }
        } else if (family || is937) {
            entry_of(b);
            // This is a first choice that the tests below may replace. On the 937 with a nonzero
            // sense, a pair with a C equation and a used first pin gets - here and then X from the
            // next step.
            if (has_any(a, "CDFG") || has_any(b, "CDFG")) set_first('-');
            if (used(a)) {
                entry_of(b);
                set_first(c);
            } else if ((rule_a || rule_b) && used(b) && has_any(b, "BEQ") && !has_any(a, "BEQ")) {
                entry_of(b);
                set_first('-');
                if (rule_a) {
                    char k = has_eq(b, 'E') ? 'E' : has_eq(b, 'B') ? 'B' : 'Q';
                    invert_if(b, k, ATTR_DECLARED_POLARITY);
                }
            }
        } else if (used(b)) {
            entry_of(b);
            set_first(c);
        }
    }
    // The toggles above just collect pins; they are applied together once all pairs are settled,
    // and on these devices alone.
    if (family || device_option(16)) apply_inversions();
}

// Without a TRI-VCC/GND fuse, an output with an A or E equation and no TRST equation gets -. With
// that fuse, a TRST equation gets - unless it is constant, in which case the fuse stays X and the
// other kind expresses the constant.
void rule_tristate() {
    for (int16_t out = next_output(0); out != 0; out = next_output(out)) {
        if (prop(Prop::TriVccGndFuse, out) == 0) {
            if (!has_eq(out, 'M') && has_any(out, "AE") && entry_of(out)) set_first('-');
            continue;
        }
        if (!has_eq(out, 'M')) continue;
        bool constant = constant_enable(out);
        if (prop(Prop::DualSumFlags, out, 1) == 0 || prop(Prop::StorageWord2Bit, out, 0) != 0) {
            if (!constant && entry_of(out)) set_first('-');
            continue;
        }
        int16_t kind = 0, number = 0;
        // Outputs of a dual sum device without the storage word bit share one enable per bank. The
        // owner of the group sets the fuses of all members, and other outputs leave them alone.
        if (constant || !bank_group_of_owner(&kind, &number, out)) continue;
        for (int16_t member = bank_group_member(kind, number, false); member != 0;
             member = bank_group_member(kind, number, true))
            if (entry_of(member)) set_first('-');
    }
}

// Accepts a constant VCC enable or a single literal of the shared input. GND does not qualify
// here, unlike in rule_tristate.
bool trst_qualifies(int16_t out) {
    if (constant_enable(out, true)) return true;
    int16_t v = prop(Prop::Shared1Value1, out);
    if (v == 0) return false;
    // The literal's form must be the one opposite to the pin's declared blank: a pin of polarity /
    // has to appear true, another one complemented.
    return trst_is_single_literal(out, v, pin_polarity(v) == '/' ? 1 : -1);
}

// Complements rule_tristate: it sets - for an enable that trst_qualifies accepts, and for outputs
// with equations but no TRST equation on dual sum devices and the 41Q12 family.
void rule_tri_vcc_gnd() {
    for (int16_t out = next_output(0); out != 0; out = next_output(out)) {
        const bool dual = prop(Prop::DualSumFlags, out, 1) != 0;
        const bool word2 = prop(Prop::StorageWord2Bit, out, 0) != 0;
        bool claimed = false;
        if (has_eq(out, 'M')) {
            if (dual && !word2) {
                // The bank fuse group decides below.
            } else {
                if (trst_qualifies(out) && entry_of(out)) set_first('-');
                continue;
            }
        } else if (dual || is_41q12_family()) {
            if (!has_any(out, "EAB")) continue;
            if (word2) {
                if (entry_of(out)) set_first('-');
                continue;
            }
            // Without a TRST equation the output tries to become the owner of its bank group; an
            // output that succeeds needs no enable test below.
            claimed = bank_group_claim(prop(Prop::BankGroupKind, out), prop(Prop::BankGroupNumber, out), out);
        } else {
            continue;
        }
        int16_t kind = 0, number = 0;
        // An output that owns no group stops here, so the members' fuses are written on behalf of
        // the owner.
        if (!bank_group_of_owner(&kind, &number, out)) continue;
        if (!claimed && !trst_qualifies(out)) continue;
        for (int16_t member = bank_group_member(kind, number, false); member != 0;
             member = bank_group_member(kind, number, true))
            if (entry_of(member)) set_first('-');
    }
}

// Serves kinds 7 and 10 alike. The current group decides which fuse is meant, because entry_of
// finds nothing for a pin that lacks the fuse of that kind.
void rule_clock() {
    const bool s0 = sense0();
    for (int16_t out = next_output(0); out != 0; out = next_output(out)) {
        if (!has_eq(out, 'J')) continue;
        // The clock fuses of a pair are filed under its second pin, while the equation is still
        // read from the output itself.
        int16_t q = is_pair_first(out) ? pair_second_of(out) : out;
        if (prop(Prop::ClockPathFuse, q) == 0 && prop(Prop::ClockSelectFuse, q) == 0) continue;
        // The reverse of the default stored by generation, which also depends on ClockSelect: with
        // sense 0 and ClockSelect unset the fuse goes from X to -, and with it set from - to X.
        char c = s0 ? '-' : 'X';
        int16_t v = prop(Prop::Shared2Value1, q);
        if (prop(Prop::ClockSelect, q)) {
            c = s0 ? 'X' : '-';
            v = prop(Prop::Shared2Value2, q);
        }
        const bool has_kind50 = prop(Prop::FuseBesideKind, q, 50) != 0;
        bool do_set = false;
        if (!has_kind50) {
            // Without a clock polarity fuse, the direct path is taken when the clock is the single
            // literal of the shared clock pin.
            do_set = clock_is_single_literal(out, prop(Prop::ClockSelectFuse, q) ? prop(Prop::Shared2Value2, q) : v);
        } else {
            bool attr8 = eq_attr(out, 'J', ATTR_DE_MORGAN), attr13 = eq_attr(out, 'J', ATTR_CLOCK_POLARITY);
            // With a clock polarity fuse the test is turned round: the fuse is set when the clock
            // is not the single literal of the first shared value. A De Morgan equation skips that
            // test and depends on the clock polarity attribute.
            do_set = attr8 ? !attr13 : !clock_is_single_literal(out, prop(Prop::Shared2Value1, q));
        }
        if (do_set && entry_of(q)) set_first(c);
    }
}

// Kind 50 reads J equations and writes X; kind 53 reads M equations and writes -. The fuse is
// looked for on the pair's second pin.
void rule_control_polarity(int16_t kind) {
    const char eq_kind = kind == 50 ? 'J' : 'M';
    for (int16_t out = next_output(0); out != 0; out = next_output(out)) {
        if (!has_eq(out, eq_kind)) continue;
        int16_t second = pair_second_of(out);
        if (prop(Prop::FuseBesideKind, second, kind) == 0) continue;
        if (!entry_of(second)) continue;
        if (kind == 50) {
            if (eq_attr(out, 'J', ATTR_CLOCK_POLARITY) || eq_attr(out, 'J', ATTR_DE_MORGAN)) set_first('X');
        } else if (eq_attr(out, 'M', ATTR_DE_MORGAN) && !is_pair_first(out)) {
            entry_of(second);
            set_first('-');
        }
    }
}

void rule_direct_latch() {
    if (!device_option(32)) return;
    const int16_t highest = device_highest_number();
    for (int16_t i = 1; i <= highest; ++i) {
        // Pins that are no macrocells are handled by the loop at the end, since generation files
        // their fuses by selector entry.
        if (prop(Prop::IsMacrocell, i) == 0) continue;
        int16_t a = 0, b = 0;
        int16_t target = i;
        if (macrocell_pair(i, &a, &b) != 0 && b != 0)
            target = b;
        else
            a = i;
        // Storage word 3 of the pair's first pin names the latch input that
        // the pair's own pins select: a latched declaration with that input
        // in use takes the direct path.
        int16_t word3 = prop(Prop::StorageWord3, a);
        // The fuse is filed under the second pin, or under the pin itself without a pair. Both
        // pins of a pair lead to the same entry, so writing it twice does no more than writing it
        // once.
        if ((word3 == 1 || word3 == 10) && (pin_types(a) & PIN_TYPE_LATCH) && used(word3) && entry_of(target))
            set_first('X');
    }
    // The type is compared for equality, so a pin that carries other type bits besides the latch
    // bit is not taken here.
    for (int16_t i = 1; i <= device_pins(); ++i)
        if (pin_types(i) == PIN_TYPE_LATCH && device_property(PROP_SELECTOR, device_prop::SelectorEntryB, i) != 0 && entry_of(i)) set_first('X');
}

// May switch the store to kind 18 first. That rule runs again when its own kind comes up, with the
// same outcome, since it writes nothing but X.
void rule_reg_latch() {
    if (sfuse_find_kind(18)) rule_direct_latch();
    // Looking for kind 18 moved the store to that group, or to none if it is missing, so kind 12
    // has to be selected again before its entries are changed.
    if (device_option(32) || !sfuse_find_kind(12)) return;
    const int16_t highest = device_highest_number();
    for (int16_t i = 1; i <= highest; ++i) {
        // An E equation rules out the latch setting for this pin, even if its partner is latched.
        if (prop(Prop::RegLatchFuse, i) == 0 || has_eq(i, 'E')) continue;
        auto latched = [](int16_t pin) {
            // A declared latch counts when the pin's storage word has the latch bit too.
            return (pin_types(pin) & static_cast<uint32_t>(prop(Prop::StorageWord1, pin)) & PIN_TYPE_LATCH) != 0;
        };
        int16_t a = 0, b = 0;
        // Asked from the second pin's side: a latched first pin sets the second pin's fuse, but
        // not the other way round.
        bool pair_latched =
            macrocell_pair(i, &a, &b) != 0 && b != 0 && a != i && (has_eq(a, 'B') || (used(a) && latched(a)));
        if (has_eq(i, 'B') || (used(i) && latched(i)) || pair_latched) {
            if (entry_of(i)) set_first(programmed());
        }
    }
}

void rule_data_path() {
    const int16_t highest = device_highest_number();
    // The low three bits of the storage word name equation kinds that must be absent: 1 for A, 2
    // for E, 4 for B. With word 6 an A equation is no obstacle, but an E or B equation is.
    auto passes = [](int16_t pin, int16_t s) {
        if ((s & 1) && has_eq(pin, 'A')) return false;
        if ((s & 2) && has_eq(pin, 'E')) return false;
        if ((s & 4) && has_eq(pin, 'B')) return false;
        return true;
    };
    for (int16_t i = 1; i <= highest; ++i) {
        if (!used(i) || prop(Prop::DataPathFuse, i) == 0) continue;
        int16_t s = prop(Prop::StorageWord1, i);
        if (s == 0) continue;
        uint32_t t = pin_types(i);
        // An undeclared type becomes 1, and bit 1 is masked out just below, so such a pin is
        // skipped. Type 4 with storage word 6 leaves 4 and goes on.
        if (t == 0) t = 1;
        if (((t & static_cast<uint32_t>(s)) & ~1u) == 0) continue;
        int16_t a = 0, b = 0;
        bool ok = passes(i, s);
        // The partner is tested against the storage word of pin i, not its own.
        if (macrocell_pair(i, &a, &b) != 0 && b != 0 && b != i) ok = ok && passes(b, s);
        if (ok && entry_of(i)) set_first(programmed());
    }
}

// Writes both states outright. X is for E and Q storage, and for A storage while ac0_value is 0;
// an output without a generic entry gets -.
void rule_sl0() {
    for (int16_t out = next_output(0); out != 0; out = next_output(out)) {
        if (!entry_of(out)) continue;
        char c = '-';
        const GenericOutput* generic = find_generic_output(out);
        if (generic) {
            if (generic->storage_kind == 'E' || generic->storage_kind == 'Q' ||
                (generic->storage_kind == 'A' && ac0_value() == 0))
                c = 'X';
            // Comes after the storage test because it overrides an X chosen there.
            if (generic->enable_source == 75 && syn_value() != 0) c = '-';
        }
        entry_of(out);
        set_first(c);
    }
}

void rule_oe_clk() {
    for (int16_t out = next_output(0); out != 0; out = next_output(out))
        if (prop(Prop::OeClkFuse, out) && has_eq(out, 'J') && entry_of(out)) set_first('-');
}

void rule_dt() {
    // Here a Q equation sets X, whereas the option 8 branch below marks it with -.
    if (device_option(32)) {
        for (int16_t out = next_output(0); out != 0; out = next_output(out))
            if (has_eq(out, 'Q') && entry_of(out)) set_first('X');
        return;
    }
    if (!device_option(8)) return;
    // True when both equations have the declared attribute or both have the opposite one. Declared
    // F with declared G gives -; declared F with opposite G gives X.
    auto agree = [](int16_t out, char x, char y) {
        bool x1 = eq_attr(out, x, ATTR_DECLARED_POLARITY), y1 = eq_attr(out, y, ATTR_DECLARED_POLARITY);
        bool x0 = eq_attr(out, x, ATTR_OPPOSITE_POLARITY), y0 = eq_attr(out, y, ATTR_OPPOSITE_POLARITY);
        return (x1 && y1) || (x0 && y0);
    };
    for (int16_t out = next_output(0); out != 0; out = next_output(out)) {
        char c = 'X';
        if (has_eq(out, 'Q'))
            c = '-';
        else if (has_any(out, "FG"))
            c = agree(out, 'F', 'G') ? '-' : 'X';
        else if (has_any(out, "CD"))
            c = agree(out, 'C', 'D') ? '-' : 'X';
        // A pair has one fuse, filed under the second pin, so the last output of the pair that is
        // visited decides.
        if (entry_of(pair_second_of(out))) set_first(c);
    }
}

// Turns the signature or collector text into fuse cells, bit 0 first. An empty text leaves the
// defaults in place.
void rule_bits(int16_t kind) {
    const bool signature = kind == 64;
    const std::string& text = signature ? signature_text() : collector_text();
    if (text.empty()) return;
    const PalDeviceRecord* record = device_handle().record;
    const int16_t count = signature ? device_property(Prop::SignatureCount, PROP_DEVICE_PIN)
                                    : static_cast<int16_t>(record ? record->open_collector_pins.size() : 0);
    SpecialBits bits = special_text_bits(text, signature, count);
    if (!bits.ok) {
        // msg_error may leave by exception; catching it here keeps the remaining kinds going, with
        // this kind's fuses unchanged.
        try {
            msg_error(1, 3950, "COLLECTOR", text);
        } catch (const MsgErrorJump&) {
        }
        return;
    }
    if (bits.decimal_out_of_range) {
        msg_warning(1, signature ? 6160 : 6210, count);
        return;
    }
    for (size_t k = 0; k < bits.bits.size(); ++k) {
        // Bits beyond the device's fuses are dropped with one warning; those before them are
        // already set. A missing record gives a count of 0, so the pin list is not reached.
        if (static_cast<int16_t>(k) >= count) {
            msg_warning(1, 6150, signature ? "Signature" : "Collector", count);
            break;
        }
        sfuse_find_kind(kind);
        bool one = bits.bits[k] == '1';
        if (signature) {
            // Signature fuses are named by bit number from 00, which entry_of can't look up
            // because it refuses 0.
            if (sfuse_find_name(number_name(static_cast<int>(k), 2).c_str())) set_first(one ? '-' : 'X');
        } else {
            int16_t pin = record->open_collector_pins[k];
            // The meaning of a 1 is the reverse of the signature's: here 1 gives X and 0 gives -.
            if (entry_of(pin)) set_first(one ? 'X' : '-');
        }
    }
}

// The group of the kind must be current already. Kinds without a case, such as 11, 16 and 63, keep
// what generation stored.
void run_rule(int16_t kind) {
    switch (kind) {
    case 0: rule_polarity(); break;
    case 1: rule_bypass(); break;
    case 3:
    case 4: rule_sharing(kind); break;
    case 6: rule_feedback(); break;
    case 2: rule_tristate(); break;
    case 8: rule_tri_vcc_gnd(); break;
    case 7:
    case 10: rule_clock(); break;
    case 50:
    case 53: rule_control_polarity(kind); break;
    case 12: rule_reg_latch(); break;
    case 18: rule_direct_latch(); break;
    case 13: rule_data_path(); break;
    case 60: rule_sl0(); break;
    case 14: rule_oe_clk(); break;
    case 15: rule_dt(); break;
    case 17: rule_bits(17); break;
    case 61:
        if (sfuse_first_entry()) set_first(syn_value() == 1 ? '-' : 'X');
        break;
    case 62:
        if (sfuse_first_entry()) set_first(ac0_value() == 1 ? '-' : 'X');
        break;
    case 64: rule_bits(64); break;
    default: break;
    }
}

// 99 is above each base in use, so a foreign character fails the digit test.
int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

}  // namespace

// Reads the text as a prefixed number, a plain decimal or characters, and returns bits with the
// lowest first. A text that fits no number form becomes characters if they are allowed; otherwise
// ok stays false.
SpecialBits special_text_bits(const std::string& text, bool allow_characters, int16_t fuse_count) {
    SpecialBits out;
    static const std::string numeric_chars = "#abcdefhoABCDEFHO0123456789";
    bool numeric_alphabet = !text.empty() && text.find_first_not_of(numeric_chars) == std::string::npos;
    if (numeric_alphabet && text.size() >= 3 && text[0] == '#') {
        int bits_per_digit = 0, base = 0;
        switch (text[1]) {
        case 'b': case 'B': base = 2; bits_per_digit = 1; break;
        case 'o': case 'O': base = 8; bits_per_digit = 3; break;
        case 'd': case 'D': base = 10; break;
        case 'h': case 'H': base = 16; bits_per_digit = 4; break;
        default: break;
        }
        std::string digits = text.substr(2);
        bool valid = base != 0;
        // A digit too large for the base spoils the whole number: #b12 is no binary number and
        // goes on to the character form.
        for (char c : digits)
            if (digit_value(c) >= base) valid = false;
        if (valid && base != 10) {
            out.ok = true;
            // The last digit is expanded first, each from its low bit up. #h1A gives 0101 for A
            // and then 1000 for 1, so 01011000.
            for (size_t i = digits.size(); i-- > 0;) {
                int v = digit_value(digits[i]);
                for (int b = 0; b < bits_per_digit; ++b) out.bits += (v >> b & 1) ? '1' : '0';
            }
            return out;
        }
        // A decimal number written with its base letter.
        if (valid) return special_text_bits(digits, allow_characters, fuse_count);
    } else if (numeric_alphabet && text.find_first_not_of("0123456789") == std::string::npos) {
        out.ok = true;
        // Leading zeros add nothing to the value; what is left must stay
        // below 10 to the power 15.
        const std::string significant = text.substr(std::min(text.find_first_not_of('0'), text.size()));
        // The length is tested before the conversion, so a very long number can't make std::stoull
        // throw.
        if (significant.size() > 15) {
            out.decimal_out_of_range = true;
            return out;
        }
        unsigned long long value = significant.empty() ? 0 : std::stoull(significant);
        if (value >= 1000000000000000ULL) {
            out.decimal_out_of_range = true;
            return out;
        }
        // Stops at the highest set bit: 6 gives 011, and 0 gives no bits, so the defaults stay.
        // The loop may produce one bit more than there are fuses, which is how rule_bits notices a
        // number that is too large: 5 with two fuses gives three bits.
        for (int16_t k = 0; k <= fuse_count && value != 0; ++k) {
            out.bits += (value & 1) ? '1' : '0';
            value >>= 1;
        }
        return out;
    }
    if (!allow_characters) return out;
    out.ok = true;
    // Eight bits per character, low bit first: A, 0x41, gives 10000010.
    for (unsigned char c : text)
        for (int b = 0; b < 8; ++b) out.bits += (c >> b & 1) ? '1' : '0';
    return out;
}

// Asks the device for each fuse of each pin and stores it in its default state. Properties that
// answer 0 create nothing, so the groups that exist afterwards tell program_special_fuses which
// rules to run.
void generate_special_fuses() {
    sfuse_init();
    const int16_t highest = device_highest_number();
    const bool generic = is_generic_array_device();
    const char u = unprogrammed();
    for (int16_t i = 1; i <= highest; ++i) {
        const std::string name = number_name(i, 2);
        // A pin that is no macrocell can have just a direct latch fuse, found through the selector
        // list.
        if (prop(Prop::IsMacrocell, i) == 0) {
            if (device_option(32) && i <= device_property(PROP_SELECTOR, device_prop::SelectorSize, 0))
                add_entry(18, device_property(PROP_SELECTOR, device_prop::SelectorEntryB, i), std::string(1, u), i, name);
            continue;
        }
        int16_t polarity = prop(Prop::PolarityFuse, i);
        if (polarity != 0) {
            char c = sense0() ? 'X' : (prop(Prop::FlagC, i) ? 'X' : '-');
            // Two adjacent polarity fuses share one entry with two cells: fuses 100 and 101 are
            // stored as fuse 100 with two characters. A second fuse elsewhere does not widen the
            // entry.
            int width = prop(Prop::SecondPolarityFuse, i) == polarity + 1 ? 2 : 1;
            add_entry(0, polarity, std::string(width, c), i, name);
        }
        add_entry(1, prop(Prop::BypassFuse, i), prop(Prop::BypassSense, i) ? "X" : "-", i, name);
        add_entry(2, prop(Prop::TristateFuse, i), "X", i, name);
        add_entry(8, prop(Prop::TriVccGndFuse, i), "X", i, name);
        if (prop(Prop::RowOwner, i) != 0) {
            for (int16_t kind : {3, 4}) {
                const int16_t base = sharing_list(kind == 3 ? Prop::SharingBaseA : Prop::SharingBaseB, i, 0);
                const int16_t last = sharing_list(kind == 3 ? Prop::SharingLastA : Prop::SharingLastB, i, 0);
                // The index n is the array row, and the entry is named by it because rule_sharing
                // looks fuses up by row. A base of 0 means no list, and the first zero fuse ends
                // it early.
                for (int16_t n = base; base != 0 && n <= last; ++n) {
                    int16_t fuse = sharing_list(kind == 3 ? Prop::SharingEntryA : Prop::SharingEntryB, i, n);
                    if (fuse == 0) break;
                    add_entry(kind, fuse, "X", i, number_name(n, 3));
                }
            }
        }
        // The device names one further kind for the pin, such as a polarity fuse of a control
        // signal, and its fuse number is then asked for that kind.
        int16_t listed = prop(Prop::KindAfter, i, 0);
        if (listed != 0) add_entry(listed, prop(Prop::FuseBesideKind, i, listed), std::string(1, u), i, name);
        const bool select = prop(Prop::ClockSelect, i) != 0;
        const char clock = sense0() ? (select ? '-' : 'X') : (select ? 'X' : '-');
        add_entry(7, prop(Prop::ClockPathFuse, i), std::string(1, clock), i, name);
        add_entry(10, prop(Prop::ClockSelectFuse, i), std::string(1, clock), i, name);
        add_entry(6, prop(Prop::FeedbackFuse, i), sense0() || is_41q12_family() ? "X" : "-", i, name);
        add_entry(11, prop(Prop::RegLatchSelectFuse, i), "-", i, name);
        if (generic) {
            add_entry(60, prop(Prop::Sl0Fuse, i), "-", i, name);
            // One entry covers eight consecutive fuses starting at the given number.
            add_entry(63, prop(Prop::PtermDisFuse, i), "--------", i, number_name(i, 3));
        }
        add_entry(12, prop(Prop::RegLatchFuse, i), std::string(1, u), i, name);
        add_entry(13, prop(Prop::DataPathFuse, i), std::string(1, u), i, name);
        add_entry(14, prop(Prop::OeClkFuse, i), std::string(1, u), i, name);
        add_entry(15, prop(Prop::DtFuse, i), std::string(1, u), i, name);
        add_entry(17, prop(Prop::OpenCollectorFuse, i), std::string(1, u), i, name);
    }
    const int16_t signature_first = device_property(Prop::SignatureFirst, PROP_DEVICE_PIN), signature_count = device_property(Prop::SignatureCount, PROP_DEVICE_PIN);
    // These entries belong to no pin and are numbered from 0, which is the bit number rule_bits
    // uses.
    for (int16_t i = 0; signature_first != 0 && i < signature_count; ++i)
        add_entry(64, static_cast<int16_t>(signature_first + i), "X", 0, number_name(i, 2));
    const int16_t turbo_first = device_property(Prop::TurboFirst, PROP_DEVICE_PIN), turbo_count = device_property(Prop::TurboCount, PROP_DEVICE_PIN);
    for (int16_t i = 0; turbo_first != 0 && i < turbo_count; ++i)
        add_entry(16, static_cast<int16_t>(turbo_first + i), "X", 0, number_name(i, 2));
    if (generic) {
        add_entry(61, device_sg_fuse(Prop::Sg0Fuse), "X", 0, "00");
        add_entry(62, device_sg_fuse(Prop::Sg1Fuse), "X", 0, "00");
    }
    // Entries were put in at the front, so the groups stand in falling order here; the lookups by
    // name need them rising.
    for (bool more = sfuse_first_group(); more; more = sfuse_next_group()) sfuse_sort_by_name();
}

void program_special_fuses() {
    std::vector<int16_t> kinds;
    // The kinds are collected before the first rule runs, because rules select other groups and
    // would upset a walk that is still under way.
    for (bool more = sfuse_first_group(); more; more = sfuse_next_group()) kinds.push_back(sfuse_current_kind());
    for (int16_t kind : kinds) {
        if (!sfuse_find_kind(kind)) continue;
        run_rule(kind);
    }
}

// Chooses one character per bank, since the outputs of a bank share a fuse: - for A equations and
// X for E equations. next_special_fuse_char sends these characters after the store's cells.
void program_output_banks() {
    OutputBankGroup* group = device_output_banks();
    if (!group || group->kind != 1) return;
    for (OutputBankRecord& record : group->records) {
        if (record.entries.empty()) continue;
        for (auto& entry : record.entries) {
            entry.mark = ' ';
            if (has_eq(entry.pin, 'A')) entry.mark = '-';
            // Tested last, so an output with both equations counts as E.
            if (has_eq(entry.pin, 'E')) entry.mark = 'X';
        }
        const int16_t first_pin = record.entries.front().pin, last_pin = record.entries.back().pin;
        char bank = ' ';
        bool clash = false;
        for (const auto& entry : record.entries) {
            // Outputs with neither equation have no say; the first marked one sets the bank's
            // state and the others must agree with it.
            if (entry.mark == ' ') continue;
            if (bank == ' ')
                bank = entry.mark;
            else if (entry.mark != bank)
                clash = true;
        }
        if (clash) {
            msg_report(MSG_KIND_ERROR, 3750, pin_name_text(first_pin), pin_name_text(last_pin));
            // A mixed bank is reported and set to X, which also keeps the test for - below from
            // reporting it a second time.
            bank = 'X';
        }
        // A bank without a marked output takes the resting state, so the record does not stay
        // blank and end the fuse stream early.
        if (bank == ' ') bank = sense0() ? 'X' : '-';
        record.fuse_char = bank;
        // A bank at - can't serve an output that is in the used set. One report per bank is
        // enough, and the exception is caught so that the remaining banks are still set.
        if (bank == '-') {
            for (const auto& entry : record.entries) {
                if (!used(entry.pin)) continue;
                try {
                    msg_error(1, 3750, pin_name_text(first_pin), pin_name_text(last_pin));
                } catch (const MsgErrorJump&) {
                }
                break;
            }
        }
    }
}
