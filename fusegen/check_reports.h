// The reports of the legality checks: the equation echo, which writes an
// equation back in readable form through message 2160, and the reports that
// choose message numbers and detail lines for a clash between outputs. The
// texts are all FUSEGEN.MSG's; these operations only pick numbers and
// arguments.
#pragma once

#include <cstdint>

void echo_pin_kind(char kind, int16_t pin);
void echo_line(const char* text, int16_t width);
void echo_term(int16_t last);
void echo_equation(char kind, int16_t pin);
void echo_equation_inverted(char kind, int16_t pin);

// Clash kinds: 1 shared input column, 2 no feedback, 3 feedback only in
// some configurations, 4 paired flip-flop input.
void report_clash_kind(int16_t kind);
void report_clash(int16_t a, int16_t b, int16_t kind);
void report_clash_detail(int16_t kind, int16_t a, int16_t b);
