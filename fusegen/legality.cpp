#include "fusegen/legality.h"

#include <array>
#include <string>

#include "fusegen/check_reports.h"
#include "fusegen/design_model.h"
#include "fusegen/device.h"
#include "fusegen/device_check.h"
#include "fusegen/feedback.h"
#include "fusegen/term_checks.h"
#include "lib/messages.h"

namespace {

int16_t prop(int16_t code, int16_t pin, int16_t extra = 0) { return device_property(code, pin, extra); }
// Device-level properties 101 to 103: the selector table's A, B and C.
int16_t selector(int16_t which, int16_t index) { return device_property(PROP_SELECTOR, which, index); }

std::string name(int16_t pin) { return pin_name_text(pin); }

void reselect(int16_t pin, char kind) { select_pin_equation(pin, kind); }

bool has(int16_t bit) { return output_has_attribute(bit); }
void refuse() { set_attribute(ATTR_REFUSED); }

template <class F> void own_recovery(F&& check) {
    try {
        check();
    } catch (const MsgErrorJump&) {
    }
}

bool has_any_equation(int16_t pin) {
    if (!select_pin(pin)) return false;
    return first_equation();
}


// Noted-pin table of the input check: for input pins 0 to 63, the output
// for whose equation the pin's note was printed last.
struct NotedPins {
    std::array<int16_t, 64> output{};
    bool clear_request = true;
};
NotedPins noted;

const char* function_word(char kind) {
    switch (kind) {
    case 'J': return "CLKF";
    case 'K': return "SETF";
    case 'L': return "RSTF";
    default: return equation_kind_name(kind);
    }
}

bool terms_name_first_vcc(int16_t pin) {
    int16_t vcc = next_vcc(0);
    return vcc != 0 && trst_term_uses(pin, vcc);
}

// Kind check; true when it reported an error (the remaining steps are then
// skipped, whether or not it refused the equation).
bool kind_check(int16_t pin, char kind) {
    const int16_t errors_before = msg_error_count();
    const int16_t option32 = device_option(32);
    auto refuse_with = [&](int16_t number, auto... args) {
        own_recovery([&] {
            reselect(pin, kind);
            refuse();
            msg_error(1, number, args...);
        });
    };
    auto rule_j_to_p = [&] {
        if (!kind_supported(kind, pin)) refuse_with(3040, name(pin), equation_kind_name(kind), name(pin));
    };
    MacrocellPair pair = pin_pair(pin);
    switch (kind) {
    case 'A':
    case 'E':
        if (!kind_supported(kind, pin)) refuse_with(3030, name(pin));
        break;
    case 'B':
        if (option32) {
            int16_t g = selector(device_prop::SelectorEntryA, 0);
            reselect(pin, kind);
            select_side('L');
            bool names_pin = first_term() && term_names_any_pin();
            if (!names_pin) {
                if (g > 0 && pin_in_used_set(g))
                    own_recovery([&] { msg_error(1, 3960, "latched (*=)", name(pin), name(g)); });
            } else if (!kind_supported(kind, pin)) {
                if (prop(Prop::StorageWord3, pin) != 0)
                    own_recovery([&] { msg_error(1, 3970, name(pin), name(prop(Prop::StorageWord3, pin))); });
                else
                    refuse_with(3030, name(pin));
            }
        } else if (!kind_supported(kind, pin)) {
            refuse_with(3030, name(pin));
        }
        break;
    case 'J':
        if (prop(Prop::OeClkFuse, pin) != 0) {
            if (pair.paired && output_has_equation(pair.second, 'M') && !terms_name_first_vcc(pair.second))
                own_recovery([&] { msg_error(1, 3880, name(pair.second), "TRST"); });
            break;
        }
        if (pair.paired) {
            int16_t other = pin == pair.first ? pair.second : pair.first;
            if (output_has_equation(other, 'J')) {
                reselect(pin, kind);
                check_clock_polarity_match(pin, other);
            }
        }
        rule_j_to_p();
        break;
    case 'K':
    case 'L':
        if (prop(Prop::StorageWord2Bit, pin, 1) != 0) {
            int16_t first = pair.paired ? pair.first : pin;
            int16_t second = pair.paired ? pair.second : pin;
            if (kind_supported(kind, second))
                compare_paired_equations(first, second, kind);
            else
                refuse_with(3040, name(first), equation_kind_name(kind), name(first));
            break;
        }
        rule_j_to_p();
        break;
    case 'M':
        if (prop(Prop::OeClkFuse, pin) != 0) {
            if (!terms_name_first_vcc(pin)) {
                if (pair.paired && output_has_equation(pair.second, 'J'))
                    own_recovery([&] { msg_error(1, 3880, name(pair.second), "CLKF"); });
                else if (pair.paired && output_has_equation(pair.first, 'J'))
                    own_recovery([&] { msg_error(1, 3880, name(pair.first), "CLKF"); });
            }
            break;
        }
        rule_j_to_p();
        break;
    case 'N':
    case 'O':
    case 'P':
        rule_j_to_p();
        break;
    case 'Q':
        if (!kind_supported(kind, pin)) refuse_with(3030, name(pin));
        break;
    default:
        if (!kind_supported(kind, pin)) refuse_with(3035, name(pin), equation_kind_name(kind), name(pin));
        break;
    }
    reselect(pin, kind);
    return msg_error_count() != errors_before;
}

// What a pin is as an input (1 a supply pin, 2 usable, 3 not usable; 0
// not found yet). Neither the device nor the design's equations change
// while check_equation_kinds runs, so there each pin is found once; a
// check on its own finds them for itself.
struct InputKinds {
    bool active = false;
    std::array<uint8_t, MAX_DESIGN_PINS + 1> of{};
};
InputKinds input_kinds;

struct InputKindsKept {
    InputKindsKept() {
        input_kinds.of.fill(0);
        input_kinds.active = true;
    }
    ~InputKindsKept() { input_kinds.active = false; }
    InputKindsKept(const InputKindsKept&) = delete;
    InputKindsKept& operator=(const InputKindsKept&) = delete;
};

// The input check of one side of the current equation.
void input_check(int16_t pin, char kind, char side) {
    own_recovery([&] {
        const int16_t h = device_highest_number();
        int16_t q = pin;
        MacrocellPair pair = pin_pair(pin);
        if (pin >= device_pins() && pair.paired) q = pair.second;

        reselect(pin, kind);
        const int16_t total = equation_term_total();
        select_side(side);
        if (first_term() && total == 1 && (prop(Prop::ClockPathFuse, q) != 0 || prop(Prop::ClockSelectFuse, q) != 0) && prop(Prop::FuseBesideKind, q, 50) != 0) {
            int16_t clock = prop(Prop::Shared2Value1, q);
            if (clock != 0 && term_is_single_literal(clock)) return;
        }
        const int16_t dedicated = prop(Prop::Shared2Value2, pin);
        bool any_unusable = false;
        std::array<uint8_t, MAX_DESIGN_PINS + 1> own_kinds{};
        auto& as_input = input_kinds.active ? input_kinds.of : own_kinds;
        for (bool more = first_term(); more; more = next_term()) {
            const PinSet used = term_used_pins();
            for (int16_t i = used.next(0); i != 0 && i <= h; i = used.next(i)) {
                uint8_t& known = as_input[static_cast<size_t>(i)];
                if (known == 0) {
                    if (is_vcc(i) || is_gnd(i))
                        known = 1;
                    else if (prop(Prop::StorageWord3, i) != 0)
                        known = output_has_equation(i, 'B') ? 2 : 3;
                    else
                        known = pair_second(i) != 0 ? 2 : 3;
                }
                if (known == 1) continue;
                bool usable = known == 2;
                if (!usable && kind == 'J' && total == 1 && dedicated == i) {
                    // Only the first term can be the dedicated clock; the
                    // cursor of this loop is on the term being examined.
                    bool blank = pin_polarity(i) != '/';
                    usable = term_is_single_literal(i) && (blank ? term_has_true(i) : term_has_complement(i));
                }
                if (usable) continue;
                any_unusable = true;
                bool remembered = i < 64 && noted.output[i] == pin;
                if (!remembered) msg_print(prop(Prop::IsMacrocell, i) != 0 ? 3100 : 3090, name(i));
                if (i < 64) noted.output[i] = pin;
            }
        }
        if (any_unusable) {
            noted.clear_request = true;
            msg_error(1, 0);
        }
    });
    reselect(pin, kind);
}

void conflicting_kinds(int16_t pin, char kind) {
    if (!((kind >= 'A' && kind <= 'I') || kind == 'Q')) return;
    const char* partners = kind == 'A' ? "FGEHIBQCD" : "A";
    for (const char* partner = partners; *partner; ++partner) {
        if (!kind_supported(*partner, pin) || !kind_supported(kind, pin)) continue;
        if (!output_has_equation(pin, *partner)) continue;
        own_recovery([&] {
            reselect(pin, *partner);
            int16_t partner_type = equation_type();
            reselect(pin, kind);
            refuse();
            if (kind == 'A' || kind == 'B' || kind == 'E')
                msg_error(1, 3470, name(pin), equation_kind_name(*partner));
            else
                msg_error(1, 3480, name(pin), assignment_kind_name(partner_type));
        });
        reselect(pin, kind);
    }
}

int16_t expected_operator(char kind) {
    if (kind == 'A' || (kind >= 'J' && kind <= 'P')) return 24;
    if (kind == 'B') return 700;
    return 10;
}

}  // namespace

bool kind_supported(char kind, int16_t pin) {
    int16_t p = pin;
    bool first_of_pair = false;
    int16_t a = 0, b = 0;
    if (macrocell_pair(pin, &a, &b) != 0 && b != 0) {
        first_of_pair = pin == a;
        if (device_option(4) == 0 && first_of_pair) {
            if (kind == 'A' || kind == 'M') return false;
            p = b;
        }
    }
    switch (kind) {
    case 'A':
        return prop(Prop::BypassFuse, p) || prop(Prop::Combinatorial, p) || prop(Prop::CmbfRow, p) || device_option_word2() != 0 || output_bank_exists(1);
    case 'B':
        return (prop(Prop::Latched, p) || prop(Prop::StorageWord3, p) || prop(Prop::RegLatchFuse, p)) && (device_option(32) == 0 || first_of_pair);
    case 'E': return prop(Prop::BypassFlagBits, p, 2) == 0 && (prop(Prop::BypassFuse, p) || prop(Prop::Registered, p));
    case 'F':
    case 'G': return prop(Prop::FlagD, p) || prop(Prop::DtFuse, p);
    case 'H':
    case 'I': return prop(Prop::FlagA, p) != 0;
    case 'J': return prop(Prop::ClockPathFuse, p) || prop(Prop::ClockSelectFuse, p) || prop(Prop::ClkfRow, p);
    case 'K': return prop(Prop::SetfRow, p) != 0;
    case 'L': return prop(Prop::RstfRow, p) != 0;
    case 'M': return prop(Prop::TrstRow, p) != 0 || (is_generic_array_device() && generic_enable_is_constant(pin));
    case 'N': return prop(Prop::CmbfRow, p) != 0;
    case 'O': return pin == device_pins() + 1;
    case 'P': return prop(Prop::PrldRow, p) != 0;
    case 'C':
    case 'D':
    case 'Q': return prop(Prop::DtFuse, p) != 0;
    default: return false;
    }
}

void check_pin_count() {
    DesignModel& model = design();
    int16_t n = 0;
    while (n < model.pin_count && model.pins[n + 1].named) ++n;
    const int16_t h = device_highest_number();
    const int16_t p = device_pins();
    if (n > h) {
        std::string z_entry = device_short_name() + "Z";
        if (device_file_has(z_entry.c_str())) msg_print(6110, name(p + 1), device_short_name(), device_short_name());
    }
    msg_fatal(n > h, 3170, n, p);
    msg_fatal(n < p, 3180, n, p);

    struct Supply {
        const char* word;
        int16_t error;
        bool (*is_one)(int16_t);
        int16_t (*next)(int16_t);
    };
    const Supply supplies[] = {{"VCC", 3430, is_vcc, next_vcc}, {"GND", 3420, is_gnd, next_gnd}};
    for (const Supply& supply : supplies) {
        try {
            for (int16_t i = 1; i <= model.pin_count; ++i)
                if (model.pins[i].named && model.pins[i].name == supply.word && !supply.is_one(i))
                    msg_error(1, supply.error, i);
        } catch (const MsgErrorJump&) {
            for (int16_t v = supply.next(0); v != 0; v = supply.next(v)) msg_print(2110, supply.word, v);
        }
    }
}

void check_output_types() {
    const int16_t h = device_highest_number();
    const int16_t p = device_pins();
    for (int16_t pin = 1; pin <= h; ++pin) {
        const uint32_t types = pin_types(pin);
        if (types == 0) continue;
        own_recovery([&] {
            if (device_option(32) && pin <= p && types == PIN_TYPE_LATCH) {
                int16_t g = selector(device_prop::SelectorEntryA, 0);
                bool g_used = g > 0 && pin_in_used_set(g);
                bool no_equation = !has_any_equation(pin);
                if (g_used && pin_in_used_set(pin) && no_equation) {
                    msg_error(1, 3960, "latched (*=)", name(pin), name(g));
                }
                if (!g_used && no_equation) return;
            }
            bool comb_refused = prop(Prop::IsMacrocell, pin) && !prop(Prop::BypassFuse, pin) && !prop(Prop::Combinatorial, pin) &&
                                (device_option(64) == 0 || output_has_equation(pin, 'K') || output_has_equation(pin, 'L'));
            bool reg_refused = (prop(Prop::BypassFlagBits, pin, 2) && !prop(Prop::FlagD, pin) && !prop(Prop::FlagA, pin)) || (!prop(Prop::BypassFuse, pin) && !prop(Prop::Registered, pin));
            bool latch_refused = !selector(device_prop::SelectorEntryB, pin) && !prop(Prop::StorageWord3, pin) && !prop(Prop::Latched, pin);
            int declared = ((types & PIN_TYPE_COMB) != 0) + ((types & PIN_TYPE_REG) != 0) + ((types & PIN_TYPE_LATCH) != 0);
            bool comb = declared >= 2 || ((types & PIN_TYPE_COMB) && comb_refused);
            bool reg = declared >= 2 || ((types & PIN_TYPE_REG) && reg_refused);
            bool latch = declared >= 2 || ((types & PIN_TYPE_LATCH) && latch_refused);
            if (comb || reg || latch)
                msg_error(1, 3670, name(pin), comb ? "COMB" : "", reg ? "REG" : "", latch ? "LAT" : "");
        });
    }
}

void check_equation_kinds() {
    const int16_t pseudo = static_cast<int16_t>(device_pins() + 1);
    if (next_turbo_row(0) != 0 && !output_has_equation(pseudo, 'O')) msg_warning(1, 6100);
    feedback_analysis();
    const InputKindsKept kept;
    static const char order[] = "AEBCDGFHIJKLPMNOQ";
    for (int16_t pin = next_output(0); pin != 0; pin = next_output(pin)) {
        // The checks mark and refuse equations but never add one.
        const uint32_t letters = output_equation_letters(pin);
        for (const char* kind = order; *kind; ++kind) {
            if ((letters >> (*kind - 'A') & 1u) == 0) continue;
            reselect(pin, *kind);
            check_equation(pin, *kind);
        }
    }
}

void check_equation(int16_t pin, char kind) {
    const int16_t pins = device_pins();
    reselect(pin, kind);
    echo_pin_kind(kind, pin);
    reselect(pin, kind);

    if (has(ATTR_DEVICE_COMPLEMENT) && !has(ATTR_COMPLEMENT_NOT_APPLIED)) {
        msg_warning(1, 6120, name(pin), equation_kind_name(kind));
        echo_equation(kind, pin);
        reselect(pin, kind);
    }
    if (has(ATTR_DE_MORGAN) && !has(ATTR_AS_WRITTEN)) {
        msg_warning(1, 6130, name(pin), equation_kind_name(kind));
        echo_equation_inverted(kind, pin);
        reselect(pin, kind);
    }

    // Output check: the pin must have a macrocell.
    if (prop(Prop::IsMacrocell, pin) == 0) {
        own_recovery([&] {
            refuse();
            if (is_gnd(pin))
                msg_error(1, 3275, name(pin), "GND");
            else if (is_vcc(pin))
                msg_error(1, 3275, name(pin), "VCC");
            else
                msg_error(1, 3270, name(pin));
        });
        reselect(pin, kind);
        return;
    }

    // Pseudo-pin check.
    if (pin == pins + 1 && device_property(Prop::OptionWord3, PROP_DEVICE_PIN) == 0) {
        bool fits = false;
        switch (kind) {
        case 'J': fits = prop(Prop::ClkfRow, pin) != 0; break;
        case 'K': fits = prop(Prop::SetfRow, pin) != 0; break;
        case 'L': fits = prop(Prop::RstfRow, pin) != 0; break;
        case 'M': fits = prop(Prop::TrstRow, pin) != 0; break;
        case 'P': fits = prop(Prop::PrldRow, pin) != 0; break;
        case 'O': fits = next_turbo_row(0) != 0; break;
        default: break;
        }
        if (!fits) {
            own_recovery([&] {
                refuse();
                msg_error(1, 3080, name(pin), equation_kind_name(kind));
            });
            reselect(pin, kind);
            return;
        }
    }

    if (kind_check(pin, kind)) return;

    feedback_set_report();
    reselect(pin, kind);

    // Asking an attribute moves no cursor: the equation is selected again
    // only after a report, which may.
    if (has(ATTR_COMPLEMENT_NOT_APPLIED)) {
        own_recovery([&] { msg_error(1, 3490, name(pin), equation_kind_name(kind)); });
        reselect(pin, kind);
    }
    if (has(ATTR_AS_WRITTEN)) {
        own_recovery([&] {
            if (device_record_is("41QA12") && kind == 'J')
                msg_error(1, 3740, name(pin), equation_kind_name(kind));
            else
                msg_error(1, 3510, name(pin), equation_kind_name(kind));
        });
        reselect(pin, kind);
    }
    if (has(ATTR_CONFLICT_DROPPED)) {
        own_recovery([&] {
            if (kind == 'A' || kind == 'B' || kind == 'E')
                msg_error(1, 3130, name(pin));
            else
                msg_error(1, 3460, name(pin), equation_kind_name(kind));
        });
        reselect(pin, kind);
    }

    if (noted.clear_request) {
        noted.output.fill(0);
        noted.clear_request = false;
    }
    input_check(pin, kind, 'L');
    input_check(pin, kind, 'R');

    pair_set_report();
    reselect(pin, kind);
    MacrocellPair pair = pin_pair(pin);
    if (pair.paired && pair.first == pin) paired_macrocell_rules(pin, kind);
    reselect(pin, kind);
    pair_equality(pin, kind);
    reselect(pin, kind);
    if (pair.paired && pair.second == pin) paired_macrocell_rules(pin, kind);
    reselect(pin, kind);

    conflicting_kinds(pin, kind);

    if ((kind == 'J' || kind == 'K' || kind == 'L') && kind_supported(kind, pin)) {
        bool only_comb = pin_types(pin) == PIN_TYPE_COMB;
        if ((only_comb && prop(Prop::StorageWord1, pin) != 0) || output_has_equation(pin, 'A'))
            msg_warning(1, 6090, name(pin), function_word(kind));
    }
    reselect(pin, kind);

    if (pin == pins + 1 && !device_record_is("41Q12") && !device_record_is("41QA12") && (kind == 'K' || kind == 'L') &&
        !design_flag(0) && !design_flag(1))
        msg_warning(1, 6070, kind == 'K' ? "SETF" : "RSTF");

    polarity_checks(pin, kind);
    reselect(pin, kind);

    own_recovery([&] {
        int16_t expected = expected_operator(kind);
        int16_t type = equation_type();
        if (type == expected) return;
        refuse();
        msg_error(1, 4110, assignment_kind_name(type), assignment_kind_name(expected));
    });
    reselect(pin, kind);

    pair_storage_check(pin, kind);
    reselect(pin, kind);

    bool refused = two_sum_check(pin, kind);
    if (!refused) {
        split_sum_polarity_check(pin, kind);
        reselect(pin, kind);
        pair_polarity(pin);
    }
    reselect(pin, kind);
    term_count_check(pin, kind);
    reselect(pin, kind);
}
