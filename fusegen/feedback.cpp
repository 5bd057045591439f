#include "fusegen/feedback.h"

#include <string>
#include <string_view>
#include <vector>

#include "fusegen/check_reports.h"
#include "fusegen/design_model.h"
#include "fusegen/device.h"
#include "lib/messages.h"

namespace {

constexpr uint32_t KINDS_ALL_BUT_A = ~1u;

uint32_t main_kinds(int16_t pin) { return output_kinds(pin, KIND_SET_MAIN, ~0u); }
uint32_t control_kinds(int16_t pin) { return output_kinds(pin, KIND_SET_CONTROL, ~0u); }

uint32_t kinds_mask(const char* kinds) {
    uint32_t mask = 0;
    int16_t which;
    for (const char* k = kinds; *k; ++k) mask |= kind_bit(*k, which);
    return mask;
}

bool has_kind_other_than_a(int16_t pin) {
    return (main_kinds(pin) & KINDS_ALL_BUT_A) != 0 || control_kinds(pin) != 0;
}

bool has_any_of(int16_t pin, const char* kinds) {
    for (const char* k = kinds; *k; ++k)
        if (output_has_equation(pin, *k)) return true;
    return false;
}

// The pins of the current equation's terms, both sides.
PinSet equation_inputs() {
    PinSet used;
    EquationRecord* equation = design().current_equation;
    if (!equation) return used;
    for (auto* list : {&equation->left_terms, &equation->right_terms})
        for (ProductTerm* term : *list)
            if (term)
                for (int w = 0; w < 3; ++w) used.words[w] |= term->used.words[w];
    return used;
}

PinSet side_inputs(char side) {
    PinSet used;
    EquationRecord* equation = design().current_equation;
    if (!equation) return used;
    auto& list = side == 'L' ? equation->left_terms : equation->right_terms;
    for (ProductTerm* term : list)
        if (term)
            for (int w = 0; w < 3; ++w) used.words[w] |= term->used.words[w];
    return used;
}

PinSet intersect(const PinSet& a, const PinSet& b) {
    PinSet out;
    for (int w = 0; w < 3; ++w) out.words[w] = a.words[w] & b.words[w];
    return out;
}

// Restores the checked equation as the current one after looking at others.
struct KeepCurrent {
    int16_t pin;
    char kind;
    KeepCurrent(int16_t p, char k) : pin(p), kind(k) {}
    ~KeepCurrent() {
        select_pin_equation(pin, kind);
    }
};

uint32_t equation_attributes(int16_t pin, char kind) {
    if (!select_pin(pin) || !find_equation(kind)) return 0;
    return design().current_equation->attributes;
}

template <class F> void own_recovery(F&& step) {
    try {
        step();
    } catch (const MsgErrorJump&) {
    }
}

int16_t offset_above_pins() {
    if (device_option(128)) return 1;
    if (device_option(256)) return 2;
    return 0;
}

}  // namespace

MacrocellPair pin_pair(int16_t pin) {
    MacrocellPair pair;
    int16_t a = 0, b = 0;
    if (macrocell_pair(pin, &a, &b) != 0) {
        pair.first = a;
        pair.second = b;
        pair.paired = true;
    } else {
        pair.second = pin;
    }
    return pair;
}

void buried_latches() {
    if (!device_option(32)) return;
    for (int16_t node = next_output(device_pins()); node != 0; node = next_output(node)) {
        if (!output_has_equation(node, 'B')) continue;
        int16_t pin = device_property(Prop::StorageWord3, node);
        select_pin_equation(node, 'B');
        select_side('L');
        if (first_term()) remove_pin_from_term(pin);
    }
}

void feedback_sets() {
    PinSet& set3 = design_set(3);
    PinSet& set5 = design_set(5);
    int16_t pins = device_pins();
    int16_t highest = device_highest_number();
    for (int16_t i = 1; i <= highest && i <= MAX_DESIGN_PINS; ++i) {
        if (!pin_in_used_set(i) || !device_property(Prop::IsMacrocell, i) || has_kind_other_than_a(i)) continue;
        MacrocellPair pair = pin_pair(i);
        bool x = false;
        if (pair.paired && pair.second == i && output_has_equation(i, 'A')) continue;
        if (pair.paired && pair.first == i) x = has_kind_other_than_a(pair.second);
        bool r = has_any_of(i, "JKL");
        uint16_t t = static_cast<uint16_t>(device_property(Prop::StorageWord1, i));
        uint32_t f = pin_types(i);
        bool above = i > pins + offset_above_pins();
        if (t != 0 && t % 2 == 0) {
            if (f == 0)
                (r || x ? set3 : set5).add(i);
            else if (f == PIN_TYPE_COMB)
                (x ? set3 : set5).add(i);
            else if (x)
                set3.add(i);
            else if ((f & t) == 0)
                set5.add(i);
        } else if (t % 2 == 1) {
            if (f != 0 && f != PIN_TYPE_COMB)
                (r ? set3 : set5).add(i);
            else if (f == 0 && r)
                set3.add(i);
        } else if (f == 0) {
            if (r || x)
                set3.add(i);
            else if (above)
                set5.add(i);
        } else if (f == PIN_TYPE_COMB) {
            if (x)
                set3.add(i);
            else if (above)
                set5.add(i);
        } else if (f & (PIN_TYPE_REG | PIN_TYPE_LATCH)) {
            if (r || x)
                set3.add(i);
            else if (!(pair.paired && pair.second == i && f == PIN_TYPE_LATCH && device_option(32)))
                set5.add(i);
        }
    }
    if (!device_property(Prop::OptionWord3, PROP_DEVICE_PIN)) {
        set3.remove(static_cast<int16_t>(pins + 1));
        set5.remove(static_cast<int16_t>(pins + 1));
    }
    if (device_option(2)) set3.remove(static_cast<int16_t>(pins + 2));
}

void pair_sets() {
    for (int16_t a = next_in_list5(0); a != 0; a = next_in_list5(a)) {
        int16_t b = device_property(Prop::StorageWord3, a);
        bool latched = output_has_equation(a, 'B');
        if (b != 0 && pin_in_used_set(b) && latched) design_set(5).add(b);
        if (pin_in_used_set(a) && !latched) design_set(5).add(a);
    }
    int16_t a = 0, b = 0;
    for (int16_t column = next_shared_pair(0, &a, &b); column != 0; column = next_shared_pair(column + 1, &a, &b)) {
        if (pin_in_used_set(a) && pin_in_used_set(b)) {
            design_set(1).add(a);
            design_set(1).add(b);
        }
        if (device_option(8) && (has_any_of(a, "CDFG") || has_any_of(b, "CDFG")) && pin_in_used_set(b))
            design_set(6).add(b);
    }
}

void feedback_analysis() {
    summarize_kinds();
    buried_latches();
    feedback_sets();
    toggle_inversion(0);
    pair_sets();
}

void feedback_set_report() {
    PinSet used = equation_inputs();
    for (int16_t set : {5, 3}) {
        PinSet hit = intersect(used, design_set(set));
        if (hit.empty()) continue;
        int16_t kind = set == 5 ? 2 : 3;
        report_clash_kind(kind);
        for (int16_t pin = 1; pin <= MAX_DESIGN_PINS; ++pin)
            if (hit.has(pin)) report_clash_detail(kind, pin, 0);
    }
}

void pair_set_report() {
    for (int16_t set : {1, 6}) {
        int16_t kind = set == 1 ? 1 : 4;
        PinSet hit = intersect(side_inputs('L'), design_set(set));
        PinSet right = intersect(side_inputs('R'), design_set(set));
        for (int w = 0; w < 3; ++w) hit.words[w] |= right.words[w];
        if (hit.empty()) continue;
        report_clash_kind(kind);
        int16_t a = 0, b = 0;
        for (int16_t column = next_shared_pair(0, &a, &b); column != 0;
             column = next_shared_pair(column + 1, &a, &b)) {
            bool has_a = hit.has(a), has_b = hit.has(b);
            if (has_a && has_b)
                report_clash(a, b, kind);
            else if (has_a)
                report_clash_detail(kind, a, b);
            else if (has_b)
                report_clash_detail(kind, b, a);
        }
    }
}

void paired_macrocell_rules(int16_t pin, char kind) {
    if (!device_option(8)) return;
    MacrocellPair pair = pin_pair(pin);
    if (!pair.paired) return;
    KeepCurrent keep(pin, kind);
    bool flip_flop_kind = pin == pair.first && std::string_view("CDFGQ").find(kind) != std::string_view::npos;
    if (output_has_equation(pair.second, 'M') && has_any_of(pair.first, "CDFGQ") && (flip_flop_kind || kind == 'M')) {
        int16_t vcc = next_vcc(0);
        if (trst_term_uses(pair.second, vcc))
            msg_warning(1, 6190, pin_name_text(pair.second), pin_name_text(pair.first));
    }
    int16_t other = pin == pair.first ? pair.second : pair.first;
    uint32_t own = main_kinds(pin);
    uint32_t theirs = main_kinds(other);
    if (own == 0) return;
    bool failed = false;
    auto stage = [&](bool condition, int16_t number, const std::string& a, const std::string& b) {
        if (!condition) return;
        own_recovery([&] {
            failed = true;
            if (b.empty())
                msg_error(1, number, a);
            else
                msg_error(1, number, a, b);
        });
    };
    std::string name = pin_name_text(pin), other_name = pin_name_text(other);
    uint32_t cdefgq = kinds_mask("CDEFGQ"), acdfgq = kinds_mask("ACDFGQ");
    switch (kind) {
    case 'A':
        if (pin != pair.second) break;
        stage(own & cdefgq, 3860, name, " D register .J/.K .R/.S or .T equations");
        stage(theirs & cdefgq, 3860, other_name, "D register .J/.K .R/.S or .T equations");
        break;
    case 'B':
    case 'E':
        stage(own & acdfgq, 3860, name, " Combinatorial .J/.K .R/.S or .T equations");
        stage(theirs & acdfgq, 3860, other_name, " Combinatorial .J/.K .R/.S or .T equations");
        break;
    case 'C':
    case 'D': {
        uint32_t cd = kinds_mask("CD");
        stage(own & ~cd, 3830, name, ".J .K equations");
        stage(!(own & kinds_mask(kind == 'C' ? "D" : "C")), 3840, name, kind == 'C' ? ".K equation" : ".J equation");
        stage(theirs & ~cd, 3850, other_name, "");
        break;
    }
    case 'F':
    case 'G': {
        uint32_t fg = kinds_mask("FG");
        stage(own & ~fg, 3830, name, ".R .S equations");
        stage(!(own & kinds_mask(kind == 'F' ? "G" : "F")), 3840, name, kind == 'F' ? ".R equation" : ".S equation");
        stage(theirs & ~fg, 3850, other_name, "");
        break;
    }
    case 'Q':
        stage(own & ~kinds_mask("Q"), 3830, name, ".T equation");
        if (pin == pair.first)
            stage(theirs & ~kinds_mask("AQ"), 3850, other_name, "");
        else
            stage(theirs & ~kinds_mask("Q"), 3850, other_name, "");
        break;
    default: break;
    }
    if (failed) return;
    // The flip-flop's own state feeds its J/K or S/R terms.
    if (kind == 'C' || kind == 'F' || kind == 'D' || kind == 'G') {
        select_pin_equation(pin, kind);
        select_side('L');
        for (bool more = first_term(); more; more = next_term()) {
            add_used(pin);
            if (kind == 'C' || kind == 'F')
                add_complement(pin);
            else
                add_true(pin);
        }
    }
}

void pair_equality(int16_t pin, char kind) {
    if (device_option(32)) return;
    bool flag8 = device_option(8) != 0;
    if (!flag8 && kind != 'A' && kind != 'B' && kind != 'E') return;
    MacrocellPair pair;
    int16_t a = 0, b = 0;
    for (int16_t column = next_shared_pair(0, &a, &b); column != 0; column = next_shared_pair(column + 1, &a, &b))
        if (a == pin || b == pin) {
            pair = {a, b, true};
            break;
        }
    if (!pair.paired) pair = pin_pair(pin);
    if (!pair.paired) return;
    KeepCurrent keep(pin, kind);
    if (flag8) {
        if (std::string_view("CDFGJLQ").find(kind) != std::string_view::npos) {
            if (pin == pair.second && output_has_equation(pair.first, kind)) {
                compare_paired_equations(pair.second, pair.first, kind);
            } else if (pin == pair.first && output_has_equation(pair.second, kind)) {
                compare_paired_equations(pair.first, pair.second, kind);
                select_pin_equation(pin, kind);
                set_attribute(ATTR_EQUALS_PARTNER);
            }
        } else if (kind == 'E' && pin == pair.first && output_has_equation(pair.second, 'E')) {
            compare_paired_equations(pair.first, pair.second, 'E');
        }
        return;
    }
    if (pin == pair.second && has_any_of(pair.first, "EAB"))
        compare_paired_equations(pair.second, pair.first, kind);
    else if (pin == pair.first && has_any_of(pair.second, "EAB"))
        compare_paired_equations(pair.first, pair.second, kind);
}

void polarity_checks(int16_t pin, char kind) {
    if (!device_property(Prop::IsMacrocell, pin)) return;
    own_recovery([&] {
        KeepCurrent keep(pin, kind);
        MacrocellPair pair = pin_pair(pin);
        bool flag8 = device_option(8) != 0;
        auto current_has = [&](int16_t bit) { return (equation_attributes(pin, kind) >> bit & 1u) != 0; };
        if (flag8) {
            if (pin <= device_pins() || !pair.paired) return;
            if (kind == 'A' || kind == 'E') {
                if (has_any_of(pair.second, "AE") && output_has_equation(pair.first, 'E')) {
                    uint32_t theirs = equation_attributes(pair.second, kind);
                    select_pin_equation(pin, kind);
                    uint32_t before = design().current_equation->attributes;
                    if (theirs >> ATTR_DECLARED_POLARITY & 1u) {
                        clear_attribute(ATTR_OPPOSITE_POLARITY);
                        set_attribute(ATTR_DECLARED_POLARITY);
                    } else if (theirs >> ATTR_OPPOSITE_POLARITY & 1u) {
                        clear_attribute(ATTR_DECLARED_POLARITY);
                        set_attribute(ATTR_OPPOSITE_POLARITY);
                    }
                    if (design().current_equation->attributes != before) toggle_inversion(pair.first);
                }
                return;
            }
            const char* family = kind == 'C' || kind == 'F' ? "CF" : kind == 'D' || kind == 'G' ? "DG" : kind == 'Q' ? "Q" : nullptr;
            if (family) {
                if (has_any_of(pair.first, family) && has_any_of(pair.second, family)) {
                    int16_t v = current_has(ATTR_DECLARED_POLARITY) ? 0 : 1;
                    char look = output_has_equation(pin == pair.second ? pair.first : pair.second, family[0])
                                    ? family[0]
                                    : (family[1] ? family[1] : family[0]);
                    int16_t other = pin == pair.second ? pair.first : pair.second;
                    if (equation_attributes(other, look) >> v & 1u)
                        msg_error(1, 3870, pin_name_text(other), equation_kind_name(kind));
                }
                return;
            }
        }
        if (!pair.paired) pair.second = pin;
        bool first_of_pair = pair.paired && pair.first == pin;
        auto toggle_own = [&](int16_t bit_to_set, int16_t bit_to_clear) {
            select_pin_equation(pin, kind);
            clear_attribute(bit_to_clear);
            set_attribute(bit_to_set);
            toggle_inversion(pin);
        };
        // The rule for the outputs and flip-flop inputs whose polarity is fixed.
        auto fixed_polarity_rule = [&](int16_t code) {
            if (device_property(code, pin)) return;
            if (device_property(Prop::FlagC, pin) == 1 && current_has(ATTR_OPPOSITE_POLARITY)) {
                msg_error(1, 3230, pin_name_text(pin), equation_kind_name(kind));
                return;
            }
            if (device_property(Prop::FlagC, pin) != 0) return;
            if (current_has(ATTR_DECLARED_POLARITY)) msg_error(1, 3220, pin_name_text(pin), equation_kind_name(kind));
        };
        switch (kind) {
        case 'A':
        case 'E':
        case 'B': {
            if (flag8 || device_property(Prop::PolarityFuse, pin)) return;
            if (kind == 'B' && device_option(32)) first_of_pair = false;
            int16_t second = pair.second;
            if (device_property(Prop::LeftSumRowOffset, second) == 0 || device_property(Prop::DualSumFlags, second, 1)) {
                if (device_property(Prop::FlagC, second) == 1 && current_has(ATTR_OPPOSITE_POLARITY)) {
                    if (first_of_pair)
                        toggle_own(ATTR_DECLARED_POLARITY, ATTR_OPPOSITE_POLARITY);
                    else
                        msg_error(1, 3230, pin_name_text(pin), equation_kind_name(kind));
                    return;
                }
                if (device_property(Prop::FlagC, pin) != 0) return;
                if (current_has(ATTR_DECLARED_POLARITY)) {
                    if (first_of_pair)
                        toggle_own(ATTR_OPPOSITE_POLARITY, ATTR_DECLARED_POLARITY);
                    else
                        msg_error(1, 3220, pin_name_text(pin), equation_kind_name(kind));
                }
                return;
            }
            if (first_of_pair && !output_equation_has_attribute(second, 'A', ATTR_DECLARED_POLARITY) &&
                current_has(ATTR_DECLARED_POLARITY))
                toggle_inversion(pin);
            // An unpaired register fed by two sums through an inverting output
            // and no polarity fuse cannot give a plain sum in the declared
            // polarity: without this it would be assembled inverted. Split
            // sums have their own polarity check.
            if (kind == 'E' && !pair.paired && !current_has(ATTR_SPLIT_SUM)) fixed_polarity_rule(Prop::PolarityFuse);
            return;
        }
        case 'J':
        case 'K':
        case 'L':
        case 'M':
        case 'N':
        case 'O':
        case 'P':
            if (kind == 'J' && (device_record_is("41Q12") || device_record_is("41QA12"))) return;
            if (pin_polarity(pin) == ' ' && current_has(ATTR_OPPOSITE_POLARITY) && !current_has(ATTR_DEVICE_COMPLEMENT) &&
                !current_has(ATTR_DE_MORGAN))
                msg_error(1, 3160, pin_name_text(pin), equation_kind_name(kind));
            return;
        case 'G':
        case 'I':
            if (kind == 'G' && flag8) return;
            if (device_property(Prop::PolarityFuse, pin) && device_property(Prop::DtFuse, pin)) return;
            fixed_polarity_rule(Prop::SecondPolarityFuse);
            return;
        case 'C':
        case 'D':
        case 'F':
        case 'Q':
        case 'H':
            if (kind != 'H' && flag8) return;
            if (device_property(Prop::PolarityFuse, pin)) return;
            fixed_polarity_rule(Prop::LeftSumRowOffset);
            return;
        default: return;
        }
    });
}

void pair_storage_check(int16_t pin, char kind) {
    if (kind != 'B' && kind != 'E') return;
    MacrocellPair pair = pin_pair(pin);
    if (!pair.paired || !device_property(Prop::RegLatchFuse, pair.second)) return;
    own_recovery([&] {
        int16_t other = pin == pair.first ? pair.second : pair.first;
        char other_kind = output_has_equation(other, 'E') ? 'E' : output_has_equation(other, 'B') ? 'B' : 0;
        if (other_kind && other_kind != kind)
            msg_error(1, 3680, pin_name_text(pair.second), pin_name_text(pair.first));
    });
}

void pair_polarity(int16_t pin) {
    MacrocellPair pair = pin_pair(pin);
    if (!device_property(Prop::LeftSumRowOffset, pin) || !pair.paired || pair.first != pin) return;
    if (!output_has_equation(pin, 'E') || !output_has_equation(pair.second, 'A')) return;
    uint32_t e = equation_attributes(pin, 'E');
    uint32_t a = equation_attributes(pair.second, 'A');
    bool e0 = e >> ATTR_OPPOSITE_POLARITY & 1u, e1 = e >> ATTR_DECLARED_POLARITY & 1u;
    bool a0 = a >> ATTR_OPPOSITE_POLARITY & 1u, a1 = a >> ATTR_DECLARED_POLARITY & 1u;
    if ((e0 && a1) || (e1 && !e0 && a0)) toggle_inversion(pin);
    select_pin_equation(pin, 'E');
}
