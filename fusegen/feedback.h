// Feedback pin sets and paired macrocells. Before the equation checks the
// pins that the product terms use as inputs are sorted into the design's pin
// sets by the feedback each can give; during each equation's checks the
// inputs taken from those sets are reported, the rules of paired macrocells
// applied, and the polarity of outputs and of their feedback literals
// adjusted (set 4, which apply_inversions reads).
//
// Sets: 1 both pins of a shared input column used, 2 used as an input,
// 3 feedback draws a warning, 4 literals inverted, 5 feedback is an error,
// 6 a pin of a paired J/K or R/S macrocell used as an input.
#pragma once

#include <cstdint>

struct MacrocellPair {
    int16_t first = 0;
    int16_t second = 0;
    bool paired = false;
};
// The pin's macrocell pair; a pin without one is its own second.
MacrocellPair pin_pair(int16_t pin);

void feedback_analysis();
void buried_latches();
void feedback_sets();
void pair_sets();

// Per-equation steps of the checks, on the current equation of pin.
void feedback_set_report();
void pair_set_report();
void paired_macrocell_rules(int16_t pin, char kind);
void pair_equality(int16_t pin, char kind);
void polarity_checks(int16_t pin, char kind);
void pair_storage_check(int16_t pin, char kind);
void pair_polarity(int16_t pin);
