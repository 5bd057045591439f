#include "fusegen/check_reports.h"

#include <string>

#include "fusegen/design_model.h"
#include "fusegen/device.h"
#include "fusegen/device_check.h"
#include "lib/messages.h"

namespace {

constexpr int16_t echo_width_default = 65;

// The line being built; printed through message 2160 when it is full.
std::string echo_buffer;

bool kind_is_known(char kind) { return kind >= 'A' && kind <= 'Q'; }

void echo_whole_equation(char kind, int16_t pin, bool leading_slash) {
    echo_line("            ", -1);
    if (leading_slash) echo_line("/", echo_width_default);
    echo_line(pin_name_text(pin).c_str(), echo_width_default);
    echo_line(".", echo_width_default);
    echo_line(equation_kind_name(kind), echo_width_default);
    echo_line(" = ", echo_width_default);
    if (select_pin(pin) && find_equation(kind)) {
        select_side('L');
        int16_t last = device_highest_number();
        if (first_term()) {
            echo_term(last);
            while (next_term()) {
                echo_line("+ ", 0);
                echo_term(last);
            }
        }
    }
    echo_line("", 0);
}

// A counted report returns to the caller of the report, whose check goes on.
template <class F> void within_own_recovery(F&& report) {
    try {
        report();
    } catch (const MsgErrorJump&) {
    }
}

}  // namespace

void echo_pin_kind(char kind, int16_t pin) {
    if (!kind_is_known(kind)) msg_fatal(1, 3150, static_cast<int>(kind));
    if (!select_pin(pin) || !find_equation(kind)) return;
    if (kind == 'A' || kind == 'B' || kind == 'E') {
        std::string text(1, output_polarity_char(pin));
        msg_print(2010, text + pin_name_text(pin));
    } else {
        msg_print(2020, pin_name_text(pin), equation_kind_name(kind));
    }
}

void echo_line(const char* text, int16_t width) {
    if (width < 0) {
        echo_buffer.clear();
        width = echo_width_default;
    }
    std::string piece = text ? text : "";
    if (static_cast<int>(echo_buffer.size() + piece.size()) > width) {
        msg_print(2160, echo_buffer);
        echo_buffer.assign(24, ' ');
        piece.erase(0, piece.find_first_not_of(' ') == std::string::npos ? piece.size() : piece.find_first_not_of(' '));
    }
    echo_buffer += piece;
}

void echo_term(int16_t last) {
    bool first = true;
    for (int16_t pin = 1; pin <= last; ++pin) {
        if (!term_uses(pin)) continue;
        std::string literal = first ? "" : " * ";
        if (term_has_true(pin))
            literal += pin_name_text(pin);
        else
            literal += "/" + pin_name_text(pin);
        echo_line(literal.c_str(), echo_width_default);
        first = false;
    }
}

void echo_equation(char kind, int16_t pin) { echo_whole_equation(kind, pin, pin_polarity(pin) == '/'); }

void echo_equation_inverted(char kind, int16_t pin) {
    bool slash;
    if (device_record_is("41QA12")) {
        select_pin_equation(pin, kind);
        slash = !output_has_attribute(ATTR_CLOCK_POLARITY);
    } else {
        slash = pin_polarity(pin) == ' ';
    }
    echo_whole_equation(kind, pin, slash);
}

void report_clash_kind(int16_t kind) {
    within_own_recovery([&] {
        switch (kind) {
        case 1: msg_error(1, 3540); break;
        case 2: msg_error(1, 3720); break;
        case 3: msg_warning(1, 6140); break;
        case 4: msg_error(1, 3890); break;
        default: break;
        }
    });
}

void report_clash(int16_t a, int16_t b, int16_t kind) {
    within_own_recovery([&] {
        if (kind == 4) {
            report_clash_detail(4, a, b);
            report_clash_detail(4, b, a);
        } else {
            msg_print(3550, pin_name_text(a), pin_name_text(b));
        }
    });
}

void report_clash_detail(int16_t kind, int16_t a, int16_t b) {
    within_own_recovery([&] {
        switch (kind) {
        case 1: msg_print(3560, pin_name_text(a), pin_name_text(b)); break;
        case 2: {
            uint32_t t = pin_types(a);
            uint32_t s = static_cast<uint16_t>(device_property(Prop::StorageWord1, a));
            uint32_t m = ((~s) & t & 7u) / 2;
            static const char* const storage[] = {"Combinatorial", "Registered", "Latched", "Latched"};
            msg_print(3730, pin_name_text(a), storage[m & 3u]);
            if (device_option(32)) {
                int16_t c = device_property(PROP_SELECTOR, device_prop::SelectorEntryC, a);
                int16_t first = 0, second = 0;
                if (c > 0 && output_has_equation(c, 'B')) {
                    msg_print(3990, pin_name_text(c), pin_name_text(a));
                } else if (c <= 0 && a < device_pins() && macrocell_pair(a, &first, &second) != 0 &&
                           output_has_equation(first, 'B')) {
                    msg_print(3990, pin_name_text(first), pin_name_text(second));
                }
            }
            break;
        }
        case 3: msg_print(6180, pin_name_text(a)); break;
        case 4:
            if (output_has_equation(b, 'A') && output_has_equation(a, 'E')) {
                msg_print(3910, pin_name_text(b), " Combinatorial");
                break;
            }
            if (output_has_equation(b, 'E') && output_has_equation(a, 'A')) {
                msg_print(3910, pin_name_text(b), "Register");
                break;
            }
            if (output_has_equation(a, 'C'))
                msg_print(3900, pin_name_text(a), "J and K", pin_name_text(a));
            else if (output_has_equation(a, 'G'))
                msg_print(3900, pin_name_text(a), "R and S", pin_name_text(a));
            if (output_has_equation(b, 'D'))
                msg_print(3900, pin_name_text(b), "J and K", pin_name_text(a));
            else if (output_has_equation(b, 'F'))
                msg_print(3900, pin_name_text(b), "R and S", pin_name_text(a));
            break;
        default: break;
        }
    });
}
