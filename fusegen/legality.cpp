#include "fusegen/legality.h"

#include <array>
#include <string>

#include "fusegen/check_reports.h"
#include "fusegen/design_model.h"
#include "fusegen/device.h"
#include "fusegen/device_check.h"
#include "fusegen/feedback.h"
#include "lib/messages.h"

namespace {

constexpr const char* kind_check_order = "AEBCDGFHIJKLPMNOQ";
constexpr int16_t NOTED_PINS = 64;

struct NotedPins {
    std::array<int16_t, NOTED_PINS> output_for{};
    bool clear_requested = true;
};
NotedPins noted;

// Runs one check under its own error recovery point; true when it reported
// an error.
template <class F> bool errored(F&& check) {
    try {
        check();
    } catch (const MsgErrorJump&) {
        return true;
    }
    return false;
}

void refuse(int16_t pin, char kind) {
    select_pin(pin);
    find_equation(kind);
    set_attribute(ATTR_REFUSED);
}

bool has_attribute(int16_t pin, char kind, int16_t bit) { return output_equation_has_attribute(pin, kind, bit); }

void reselect(int16_t pin, char kind) {
    select_pin(pin);
    find_equation(kind);
}

int16_t named_pin_count() {
    int16_t n = 0;
    while (n < design().pin_count && pin_name(static_cast<int16_t>(n + 1))) ++n;
    return n;
}

void check_supply_pins(const char* word, bool (*is_supply)(int16_t), int16_t (*next)(int16_t), int16_t number) {
    errored([&] {
        for (int16_t pin = 1; pin <= design().pin_count; ++pin) {
            const char* name = pin_name(pin);
            if (!name || std::string(name) != word || is_supply(pin)) continue;
            try {
                msg_error(1, number, pin);
            } catch (const MsgErrorJump&) {
                for (int16_t p = next(0); p != 0; p = next(p)) msg_print(2110, word, p);
                throw;
            }
        }
    });
}

void output_check(int16_t pin, char kind, bool& skip) {
    if (device_property(115, pin)) return;
    skip = true;
    errored([&] {
        refuse(pin, kind);
        if (is_gnd(pin))
            msg_error(1, 3275, pin_name_text(pin), "GND");
        else if (is_vcc(pin))
            msg_error(1, 3275, pin_name_text(pin), "VCC");
        else
            msg_error(1, 3270, pin_name_text(pin));
    });
}

void pseudo_pin_check(int16_t pin, char kind, bool& skip) {
    if (pin != device_pins() + 1 || device_property(365, -2) != 0) return;
    bool has_row = false;
    switch (kind) {
    case 'J': has_row = device_property(25, pin) != 0; break;
    case 'K': has_row = device_property(20, pin) != 0; break;
    case 'L': has_row = device_property(15, pin) != 0; break;
    case 'M': has_row = device_property(35, pin) != 0; break;
    case 'P': has_row = device_property(30, pin) != 0; break;
    case 'O': has_row = next_turbo_row(0) != 0; break;
    default: break;
    }
    if (has_row) return;
    skip = true;
    errored([&] {
        refuse(pin, kind);
        msg_error(1, 3080, pin_name_text(pin), equation_kind_name(kind));
    });
}

void kind_check(int16_t pin, char kind, bool& skip) {
    skip = errored([&] {
        std::string name = pin_name_text(pin);
        switch (kind) {
        case 'A':
        case 'E':
        case 'B':
        case 'Q':
            if (!kind_supported(kind, pin)) {
                refuse(pin, kind);
                msg_error(1, 3030, name);
            }
            break;
        case 'C':
        case 'D':
        case 'F':
        case 'G':
        case 'H':
        case 'I':
            if (!kind_supported(kind, pin)) {
                refuse(pin, kind);
                msg_error(1, 3035, name, equation_kind_name(kind), name);
            }
            break;
        default:
            if (kind == 'J') {
                MacrocellPair pair = pin_pair(pin);
                int16_t other = pair.first == pin ? pair.second : pair.first;
                if (pair.paired && other != 0 && output_has_equation(other, 'J')) check_clock_polarity_match(pin, other);
                reselect(pin, kind);
            }
            if (!kind_supported(kind, pin)) {
                refuse(pin, kind);
                msg_error(1, 3040, name, equation_kind_name(kind), name);
            }
            break;
        }
    });
}

bool pin_usable_as_input(int16_t i, int16_t pin, char kind) {
    if (device_property(375, i)) return output_has_equation(i, 'B');
    if (pair_second(i) != 0) return true;
    if (kind == 'J' && equation_term_total() == 1) {
        int16_t clock = device_property(185, pin);
        if (clock == i && first_term() && term_is_single_literal(i))
            return pin_polarity(i) == ' ' ? term_has_true(i) : term_has_complement(i);
    }
    return false;
}

void input_check(int16_t pin, char kind) {
    if (noted.clear_requested) {
        noted.output_for.fill(0);
        noted.clear_requested = false;
    }
    for (char side : {'L', 'R'}) {
        errored([&] {
            reselect(pin, kind);
            select_side(side);
            EquationRecord* equation = design().current_equation;
            auto& terms = side == 'L' ? equation->left_terms : equation->right_terms;
            bool unusable = false;
            int16_t highest = device_highest_number();
            for (ProductTerm* term : terms) {
                if (!term) continue;
                for (int16_t i = 1; i <= highest && i <= MAX_DESIGN_PINS; ++i) {
                    if (!term->used.has(i) || is_vcc(i) || is_gnd(i)) continue;
                    reselect(pin, kind);
                    select_side(side);
                    if (pin_usable_as_input(i, pin, kind)) continue;
                    unusable = true;
                    if (i < NOTED_PINS && noted.output_for[i] == pin) continue;
                    msg_print(device_property(115, i) ? 3100 : 3090, pin_name_text(i));
                    if (i < NOTED_PINS) noted.output_for[i] = pin;
                }
            }
            if (unusable) {
                noted.clear_requested = true;
                msg_error(1, 0);
            }
        });
    }
    reselect(pin, kind);
}

void conflicting_kinds(int16_t pin, char kind) {
    if (!((kind >= 'A' && kind <= 'I') || kind == 'Q')) return;
    const char* partners = kind == 'A' ? "FGEHIBQCD" : "A";
    for (const char* partner = partners; *partner; ++partner) {
        if (!kind_supported(*partner, pin) || !kind_supported(kind, pin) || !output_has_equation(pin, *partner))
            continue;
        errored([&] {
            refuse(pin, kind);
            if (kind == 'A' || kind == 'B' || kind == 'E') {
                msg_error(1, 3470, pin_name_text(pin), equation_kind_name(*partner));
            } else {
                select_pin(pin);
                find_equation(*partner);
                std::string operator_name = assignment_kind_name(equation_type());
                reselect(pin, kind);
                msg_error(1, 3480, pin_name_text(pin), operator_name);
            }
        });
    }
    reselect(pin, kind);
}

// Combinatorial and control equations are written with "=", latched ones
// with "*=", every register input with ":=".
int16_t expected_operator(char kind) {
    if (kind == 'A' || (kind >= 'J' && kind <= 'P')) return 24;
    if (kind == 'B') return 700;
    return 10;
}

void operator_check(int16_t pin, char kind) {
    int16_t expected = expected_operator(kind);
    reselect(pin, kind);
    if (equation_type() == expected) return;
    errored([&] {
        std::string written = assignment_kind_name(equation_type());
        refuse(pin, kind);
        msg_error(1, 4110, written, assignment_kind_name(expected));
    });
}

bool two_sum_check(int16_t pin, char kind) {
    bool refused = false;
    reselect(pin, kind);
    if (output_has_attribute(ATTR_SPLIT_SUM)) {
        bool passes = (kind == 'A' || kind == 'E') && device_property(140, pin);
        if (!passes) {
            errored([&] {
                refuse(pin, kind);
                refused = true;
                msg_error(1, 3060, pin_name_text(pin), equation_kind_name(kind));
            });
        }
    }
    reselect(pin, kind);
    if (output_has_attribute(ATTR_PRODUCT_OF_SUMS)) {
        errored([&] {
            refuse(pin, kind);
            refused = true;
            msg_error(1, 3070, pin_name_text(pin), equation_kind_name(kind));
        });
    }
    return refused;
}

void term_count_check(int16_t pin, char kind) {
    reselect(pin, kind);
    if (output_has_attribute(ATTR_DEVICE_COMPLEMENT) || output_has_attribute(ATTR_DE_MORGAN)) return;
    int16_t left_limit = 0, right_limit = 0;
    bool split = output_has_attribute(ATTR_SPLIT_SUM);
    if (kind >= 'J' && kind <= 'O') {
        if (kind == 'J') {
            MacrocellPair pair = pin_pair(pin);
            int16_t p = pair.paired && pair.first == pin ? pair.second : pin;
            if (device_property(175, p) || device_property(325, p)) return;
        }
        left_limit = 1;
        if (kind == 'M' && device_property(290, pin, 1)) {
            left_limit = device_property(140, pin);
            right_limit = device_property(145, pin);
        }
    } else if (device_property(140, pin) && !device_property(290, pin, 1)) {
        left_limit = device_property(140, pin);
        right_limit = device_property(145, pin);
        if (!split) {
            left_limit = device_property(145, pin);
            right_limit = 0;
        }
    } else {
        left_limit = device_property(40, pin);
    }
    EquationRecord* equation = design().current_equation;
    int16_t left = equation->left_count, right = equation->right_count;
    errored([&] {
        bool waiting = false;
        if (left_limit != 0 && left > left_limit) {
            refuse(pin, kind);
            if (split || device_property(140, pin))
                waiting = true;
            else
                msg_error(1, 3120, pin_name_text(pin), left_limit);
        }
        if (right_limit != 0 && right > right_limit) {
            refuse(pin, kind);
            if (waiting)
                msg_error(1, 3640, pin_name_text(pin), left_limit, right_limit);
            else
                msg_error(1, 3660, pin_name_text(pin), right_limit);
        }
        if (waiting) msg_error(1, split ? 3650 : 3120, pin_name_text(pin), left_limit);
    });
}

}  // namespace

void check_pin_count() {
    int16_t n = named_pin_count();
    int16_t h = device_highest_number();
    int16_t p = device_pins();
    if (n > h && device_file_has((device_short_name() + "Z").c_str()))
        msg_print(6110, pin_name_text(static_cast<int16_t>(p + 1)), device_short_name(), device_short_name());
    if (n > h) msg_fatal(1, 3170, n, p);
    if (n < p) msg_fatal(1, 3180, n, p);
    check_supply_pins("VCC", is_vcc, next_vcc, 3430);
    check_supply_pins("GND", is_gnd, next_gnd, 3420);
}

void check_output_types() {
    int16_t h = device_highest_number();
    for (int16_t pin = 1; pin <= h && pin <= design().pin_count; ++pin) {
        uint32_t types = pin_types(pin);
        if (types == 0) continue;
        errored([&] {
            if (device_option(32) && pin <= device_pins() && types == PIN_TYPE_LATCH) {
                int16_t g = device_property(-2, 101, 0);
                bool has_equation = select_pin(pin);
                if (!has_equation) {
                    if (g != 0 && pin_in_used_set(g) && pin_in_used_set(pin))
                        msg_error(1, 3960, "latched (*=)", pin_name_text(pin), pin_name_text(g));
                    if (g == 0 || !pin_in_used_set(g)) return;
                }
            }
            bool comb_refused = device_property(115, pin) && !device_property(100, pin) && !device_property(55, pin) &&
                                (!device_option(64) || output_has_equation(pin, 'K') || output_has_equation(pin, 'L'));
            bool reg_refused = (device_property(200, pin, 2) && !device_property(75, pin) && !device_property(70, pin)) ||
                               (!device_property(100, pin) && !device_property(60, pin));
            bool latch_refused =
                !device_property(-2, 102, pin) && !device_property(375, pin) && !device_property(65, pin);
            int declared = (types & PIN_TYPE_COMB ? 1 : 0) + (types & PIN_TYPE_REG ? 1 : 0) + (types & PIN_TYPE_LATCH ? 1 : 0);
            if (declared >= 2) comb_refused = reg_refused = latch_refused = true;
            comb_refused = comb_refused && (types & PIN_TYPE_COMB || declared >= 2);
            reg_refused = reg_refused && (types & PIN_TYPE_REG || declared >= 2);
            latch_refused = latch_refused && (types & PIN_TYPE_LATCH || declared >= 2);
            if (comb_refused || reg_refused || latch_refused)
                msg_error(1, 3670, pin_name_text(pin), comb_refused ? "COMB" : "", reg_refused ? "REG" : "",
                          latch_refused ? "LAT" : "");
        });
    }
}

bool kind_supported(char kind, int16_t pin) {
    int16_t p = pin;
    int16_t a = 0, b = 0;
    if (macrocell_pair(pin, &a, &b) != 0 && !device_option(4) && a == pin) {
        p = b;
        if (kind == 'A' || kind == 'M') return false;
    }
    auto prop = [&](int16_t code, int16_t extra = 0) { return device_property(code, p, extra) != 0; };
    switch (kind) {
    case 'A':
        return prop(100) || prop(55) || prop(12) || device_option_word2() != 0 || output_bank_exists(1);
    case 'B': return (prop(65) || prop(375) || prop(66)) && (!device_option(32) || a == pin);
    case 'E': return !prop(200, 2) && (prop(100) || prop(60));
    case 'F':
    case 'G': return prop(75) || prop(350);
    case 'H':
    case 'I': return prop(70);
    case 'J': return prop(175) || prop(325) || prop(25);
    case 'K': return prop(20);
    case 'L': return prop(15);
    case 'M': return prop(35) || generic_enable_is_constant(pin);
    case 'N': return prop(12);
    case 'O': return pin == device_pins() + 1;
    case 'P': return prop(30);
    case 'C':
    case 'D':
    case 'Q': return prop(350);
    default: return false;
    }
}

void check_equation(int16_t pin, char kind) {
    reselect(pin, kind);
    echo_pin_kind(kind, pin);
    reselect(pin, kind);
    if (has_attribute(pin, kind, ATTR_DEVICE_COMPLEMENT) && !has_attribute(pin, kind, ATTR_COMPLEMENT_NOT_APPLIED)) {
        msg_warning(1, 6120, pin_name_text(pin), equation_kind_name(kind));
        echo_equation(kind, pin);
    }
    if (has_attribute(pin, kind, ATTR_DE_MORGAN) && !has_attribute(pin, kind, ATTR_AS_WRITTEN)) {
        msg_warning(1, 6130, pin_name_text(pin), equation_kind_name(kind));
        echo_equation_inverted(kind, pin);
    }
    bool skip = false;
    output_check(pin, kind, skip);
    if (skip) return;
    pseudo_pin_check(pin, kind, skip);
    if (skip) return;
    kind_check(pin, kind, skip);
    if (skip) return;
    reselect(pin, kind);
    feedback_set_report();
    errored([&] {
        reselect(pin, kind);
        if (output_has_attribute(ATTR_COMPLEMENT_NOT_APPLIED)) msg_error(1, 3490, pin_name_text(pin), equation_kind_name(kind));
    });
    errored([&] {
        reselect(pin, kind);
        if (output_has_attribute(ATTR_AS_WRITTEN))
            msg_error(1, device_record_is("41QA12") && kind == 'J' ? 3740 : 3510, pin_name_text(pin),
                      equation_kind_name(kind));
    });
    errored([&] {
        reselect(pin, kind);
        if (!output_has_attribute(ATTR_CONFLICT_DROPPED)) return;
        if (kind == 'A' || kind == 'B' || kind == 'E')
            msg_error(1, 3130, pin_name_text(pin));
        else
            msg_error(1, 3460, pin_name_text(pin), equation_kind_name(kind));
    });
    input_check(pin, kind);
    reselect(pin, kind);
    pair_set_report();
    MacrocellPair pair = pin_pair(pin);
    if (pair.paired && pair.first == pin) paired_macrocell_rules(pin, kind);
    pair_equality(pin, kind);
    if (pair.paired && pair.second == pin) paired_macrocell_rules(pin, kind);
    conflicting_kinds(pin, kind);
    reselect(pin, kind);
    if ((kind == 'J' || kind == 'K' || kind == 'L') && kind_supported(kind, pin)) {
        bool only_comb = pin_types(pin) == PIN_TYPE_COMB && device_property(330, pin);
        if (only_comb || output_has_equation(pin, 'A')) msg_warning(1, 6090, pin_name_text(pin), equation_kind_name(kind));
    }
    if (pin == device_pins() + 1 && !device_record_is("41Q12") && !device_record_is("41QA12") &&
        (kind == 'K' || kind == 'L') && !design_flag(0) && !design_flag(1))
        msg_warning(1, 6070, kind == 'K' ? "SETF" : "RSTF");
    polarity_checks(pin, kind);
    operator_check(pin, kind);
    pair_storage_check(pin, kind);
    bool refused_by_two_sum = two_sum_check(pin, kind);
    if (!refused_by_two_sum) pair_polarity(pin);
    term_count_check(pin, kind);
    reselect(pin, kind);
}

void check_equation_kinds() {
    int16_t turbo = static_cast<int16_t>(device_pins() + 1);
    if (next_turbo_row(0) != 0 && !output_has_equation(turbo, 'O')) msg_warning(1, 6100);
    feedback_analysis();
    for (int16_t pin = next_output(0); pin != 0; pin = next_output(pin)) {
        for (const char* kind = kind_check_order; *kind; ++kind) {
            if (!output_has_equation(pin, *kind)) continue;
            check_equation(pin, *kind);
        }
    }
}
