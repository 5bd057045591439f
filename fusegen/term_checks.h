// The last checks of every equation: whether a split sum (":+:") or a
// product of sums (":*:") is allowed on its pin, whether the written
// polarity of a split sum can be realised, and whether its product terms fit
// the rows the device gives the pin; for clock equations on pins with
// dedicated clock pins the clock check takes the place of the row count.
//
// All work on the current equation of the design model (the caller selects
// pin and kind). "Refused" is attribute 2: no fuses are made for it. Each
// check arms the error recovery point itself, so an error ends only that
// check; the current equation is the same again when a check returns.
#pragma once

#include <cstdint>

// First part: the split sum; true when it refused the equation.
bool two_sum_check_split(int16_t pin, char kind);
// Second part: the product of sums; true when it refused the equation.
bool two_sum_check_product(int16_t pin, char kind);
// Both parts; true when either refused the equation.
bool two_sum_check(int16_t pin, char kind);
void split_sum_polarity_check(int16_t pin, char kind);
void term_count_check(int16_t pin, char kind);
// True when the dedicated clock pins of the pin take the place of the
// term-count check (the check then ran).
bool dedicated_clock_check(int16_t pin, char kind);
