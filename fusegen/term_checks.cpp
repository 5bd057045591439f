/*
 * Checks one pin equation, given by pin and kind letter, against what the device can hold: split
 * sums, products of sums, declared polarity, clock terms and term counts. The checks share the
 * design's current equation and selected side as hidden state, so the caller must have that
 * equation selected on entry. Each check may move the selection while it looks at other equations
 * and restores it with reselect. A refusal marks the equation with ATTR_REFUSED and reports a
 * message. A message may leave by MsgErrorJump, which is caught inside the check, so later checks
 * still run.
 */
#include "fusegen/term_checks.h"

#include <string>

#include "fusegen/design_model.h"
#include "fusegen/device.h"
#include "lib/messages.h"

namespace {

int16_t prop(int16_t code, int16_t pin, int16_t extra = 0) { return device_property(code, pin, extra); }

void reselect(int16_t pin, char kind) {
    select_pin_equation(pin, kind);
}

EquationRecord* current() { return design().current_equation; }
// Reads 0 when no equation is selected, so a missing equation passes the limit tests as an empty
// one.
int16_t left_count() { return current() ? current()->left_count : 0; }
int16_t right_count() { return current() ? current()->right_count : 0; }
bool has(int16_t bit) { return output_has_attribute(bit); }
// Marks whatever is selected at that moment, so code that has moved to another equation or side
// must reselect first.
void refuse() { set_attribute(ATTR_REFUSED); }

// Makes the first term of the left list current; false when the list is empty.
bool first_left_term() {
    select_side('L');
    return first_term();
}

int16_t pins_named_in_term() {
    // Pin 0 both starts and ends the walk, so a term naming no pin gives 0.
    int16_t n = 0;
    for (int16_t p = next_used_pin(0); p != 0; p = next_used_pin(p)) ++n;
    return n;
}

// The pair of a pin: true with the first and second pin when two macrocells
// share the pin's first row.
bool pair_of(int16_t pin, int16_t& first, int16_t& second) {
    // A lone macrocell counts as no pair; first may then still be set, so use the outputs only
    // when the result is true.
    first = second = 0;
    return macrocell_pair(pin, &first, &second) != 0 && second != 0;
}

std::string name(int16_t pin) { return pin_name_text(pin); }

// Runs one check under its own error recovery point.
template <class F> void own_recovery(F&& check) {
    // Only MsgErrorJump is absorbed. The caller's code after this call, notably its closing
    // reselect, therefore runs even when a message cuts the check short.
    try {
        check();
    } catch (const MsgErrorJump&) {
    }
}

// A constant enable through the device's first VCC or GND pin.
bool term_is_first_vcc_or_gnd() {
    int16_t vcc = next_vcc(0), gnd = next_gnd(0);
    return (vcc != 0 && term_is_single_literal(vcc)) || (gnd != 0 && term_is_single_literal(gnd));
}

}  // namespace

bool two_sum_check_split(int16_t pin, char kind) {
    bool refused = false;
    own_recovery([&] {
        if (!has(ATTR_SPLIT_SUM)) return;
        // A nonzero left-sum offset means the pin has rows for a second sum, so a split A or E
        // equation is acceptable.
        if ((kind == 'A' || kind == 'E') && prop(Prop::LeftSumRowOffset, pin) != 0) return;
        if (kind == 'M' && prop(Prop::StorageWord2Bit, pin, 0) != 0) {
            int16_t total = equation_term_total();
            if (first_left_term()) {
                if (total == 0 && term_is_first_vcc_or_gnd()) return;
                int16_t v = prop(Prop::Shared1Value1, pin);
                if (total == 1 && v != 0 && term_is_single_literal(v)) {
                    // The single literal on v must have the sense opposite to the pin's polarity
                    // mark: without '/' the complemented literal is accepted, with '/' the true
                    // one.
                    bool blank = pin_polarity(v) != '/';
                    if (blank ? term_has_complement(v) : term_has_true(v)) return;
                }
            }
        }
        if (kind == 'M' && prop(Prop::DualSumFlags, pin, 1) != 0) {
            int16_t group_kind = prop(Prop::BankGroupKind, pin), group_number = prop(Prop::BankGroupNumber, pin);
            // The group's owner passes as it stands. Any other pin of the group is compared with
            // the owner on both sides instead of being refused with 3060.
            if (!bank_group_owned_by(group_kind, group_number, pin)) {
                int16_t owner = bank_group_owner(group_kind, group_number);
                reselect(pin, kind);
                select_side('R');
                compare_equation_terms(owner, pin, 'M');
                select_side('L');
                compare_equation_terms(owner, pin, 'M');
                reselect(pin, kind);
            }
            return;
        }
        reselect(pin, kind);
        refuse();
        // Set before the message, because a jump out of msg_error would skip anything after it.
        refused = true;
        msg_error(1, 3060, name(pin), equation_kind_name(kind));
    });
    reselect(pin, kind);
    return refused;
}

bool two_sum_check_product(int16_t pin, char kind) {
    bool refused = false;
    own_recovery([&] {
        if (!has(ATTR_PRODUCT_OF_SUMS)) return;
        refuse();
        refused = true;
        msg_error(1, 3070, name(pin), equation_kind_name(kind));
    });
    reselect(pin, kind);
    return refused;
}

bool two_sum_check(int16_t pin, char kind) {
    // Both results are taken before they are combined; putting the calls straight into the ||
    // would skip the product check after a split refusal.
    bool split = two_sum_check_split(pin, kind);
    bool product = two_sum_check_product(pin, kind);
    return split || product;
}

void split_sum_polarity_check(int16_t pin, char kind) {
    own_recovery([&] {
        if (prop(Prop::LeftSumRowOffset, pin) == 0 || !has(ATTR_SPLIT_SUM)) return;
        bool reject = false;
        if (kind == 'A') {
            reject = has(ATTR_DECLARED_POLARITY);
        } else if (kind == 'E') {
            // Without a pair, a polarity fuse makes the declared polarity acceptable. In a pair
            // only the first pin can be rejected, and option 512 decides whether the second pin's
            // A equation or the current equation supplies the attribute.
            int16_t first, second;
            bool paired = pair_of(pin, first, second);
            if (!paired) {
                reject = prop(Prop::PolarityFuse, pin) == 0 && has(ATTR_DECLARED_POLARITY);
            } else if (device_option(512) != 0) {
                reject = pin == first && output_equation_has_attribute(second, 'A', ATTR_DECLARED_POLARITY);
            } else {
                reject = pin == first && has(ATTR_DECLARED_POLARITY);
            }
        }
        if (!reject) return;
        refuse();
        msg_error(1, 3780, name(pin), equation_kind_name(kind));
    });
    reselect(pin, kind);
}

bool dedicated_clock_check(int16_t pin, char kind) {
    int16_t first, second;
    int16_t p = pin;
    // For a pair the clock properties are read from the second pin, while messages about the
    // equation and the final reselect keep using the original pin.
    if (pair_of(pin, first, second) && pin != second) p = second;
    if (prop(Prop::ClockPathFuse, p) == 0 && prop(Prop::ClockSelectFuse, p) == 0) return false;

    bool marked = false;
    try {
        // The inner handler may itself report 3700, and that message can jump too; the outer try
        // keeps this jump from escaping before the reselect.
        try {
            int16_t c1 = prop(Prop::Shared2Value1, p);
            if (prop(Prop::ClockSelectFuse, p) != 0) {
                bool has_term = first_left_term();
                msg_fatal(c1 == 0 || !has_term, 4010);
                if (equation_term_total() > 1) marked = true;
            }
            int16_t c2 = prop(Prop::Shared2Value2, p);
            if (c2 != 0) {
                bool has_term = first_left_term();
                msg_fatal(!has_term, 4010);
                if (equation_term_total() != 1 || pins_named_in_term() >= 2) {
                    reselect(pin, kind);
                    refuse();
                    msg_error(1, 3530, name(c1), name(c2));
                }
                // Starts again at the first left term, since the refusal path may have moved the
                // selection; the loop then accepts only c1 and c2 as pins of that term.
                first_left_term();
                for (int16_t q = next_used_pin(0); q != 0; q = next_used_pin(q)) {
                    if (q == c1 || q == c2) continue;
                    msg_error(1, 3520, name(c1), name(c2));
                }
                reselect(pin, kind);
                if (pair_of(pin, first, second)) compare_paired_equations(second, first, 'J');
            }
        } catch (const MsgErrorJump&) {
            if (marked) msg_error(1, 3700, name(pin));
        }
    } catch (const MsgErrorJump&) {
    }
    reselect(pin, kind);
    // True means the clock check applied, not that it passed; term_count_check then skips its
    // ordinary limits.
    return true;
}

void term_count_check(int16_t pin, char kind) {
    if (has(ATTR_DEVICE_COMPLEMENT) || has(ATTR_DE_MORGAN)) return;
    if (kind == 'J') {
        if (dedicated_clock_check(pin, kind)) return;
    }
    own_recovery([&] {
        int16_t limit_left = 0, limit_right = 0;
        const bool control = kind >= 'J' && kind <= 'O';
        if (!control) {
            // With an offset of 8 and a right count of 10, a split sum gets limits 8 and 10, while
            // an unsplit one gets 10 on the left and none on the right.
            if (prop(Prop::LeftSumRowOffset, pin) != 0 && prop(Prop::DualSumFlags, pin, 1) == 0) {
                limit_left = prop(Prop::LeftSumRowOffset, pin);
                limit_right = prop(Prop::RightSumTermCount, pin);
                if (!has(ATTR_SPLIT_SUM)) {
                    limit_left = prop(Prop::RightSumTermCount, pin);
                    limit_right = 0;
                }
            } else {
                limit_left = prop(Prop::TermCount, pin);
                limit_right = 0;
            }
        } else if (kind == 'M') {
            if (prop(Prop::DualSumFlags, pin, 1) != 0) {
                limit_left = prop(Prop::LeftSumRowOffset, pin);
                limit_right = prop(Prop::RightSumTermCount, pin);
            } else {
                limit_left = 1;
            }
        } else {
            limit_left = 1;
        }

        // Both counts must be taken before select_pin or find_equation moves the current equation.
        int16_t lefts = left_count(), rights = right_count();
        int16_t other = 0;
        int16_t owner = prop(Prop::RowOwner, pin);
        if (kind == 'A' || kind == 'E' || kind == 'Q') {
            // A pin using another pin's rows shares their limit, so the owner's left terms are
            // added, from the first of E, B or A found. With a TermCount of 8 and no left-sum
            // offset, 5 own terms plus 4 of the owner give 9, and 3760 names both pins.
            if (owner != 0 && owner != pin && select_pin(owner)) {
                other = owner;
                if (find_equation('E') || find_equation('B') || find_equation('A'))
                    lefts = static_cast<int16_t>(lefts + current()->left_count);
            }
        } else {
            char sibling = ' ';
            switch (kind) {
            case 'C': sibling = 'D'; break;
            case 'D': sibling = 'C'; break;
            case 'F': sibling = 'G'; break;
            case 'G': sibling = 'F'; break;
            case 'H': sibling = 'I'; break;
            case 'I': sibling = 'H'; break;
            default: break;
            }
            if (sibling != ' ' && owner == pin && select_pin(pin) && find_equation(sibling))
                lefts = static_cast<int16_t>(lefts + current()->left_count);
        }
        // The limit tests below read attributes and may refuse, so the pin's own equation must be
        // current again.
        reselect(pin, kind);

        // The left message is held back until the right side is known, so that 3640 can report
        // both overruns. The more specific message comes first because a jump skips those after
        // it. A limit of 0 means that side is not tested.
        bool left_waiting = false;
        if (limit_left != 0 && lefts > limit_left) {
            refuse();
            if (has(ATTR_SPLIT_SUM) || prop(Prop::LeftSumRowOffset, pin) != 0) {
                left_waiting = true;
            } else if (other != 0) {
                msg_error(1, 3760, name(pin), name(other), limit_left);
            } else {
                msg_error(1, 3120, name(pin), limit_left);
            }
        }
        if (limit_right != 0 && rights > limit_right) {
            refuse();
            if (left_waiting) msg_error(1, 3640, name(pin), limit_left, limit_right);
            msg_error(1, 3660, name(pin), limit_right);
        }
        if (left_waiting) {
            if (has(ATTR_SPLIT_SUM)) msg_error(1, 3650, name(pin), limit_left);
            msg_error(1, 3120, name(pin), limit_left);
        }
    });
    reselect(pin, kind);
}
