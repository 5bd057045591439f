// Product-term fuses: every product term of the design gets one row of the
// device's AND array and the row's fuses are set from the term's literals;
// the control rows that no equation fills get their fixed contents. The
// fuse array is the driver's ("X" intact, "-" blown).
#pragma once

#include <cstdint>

// Row placement of every product term (before the special fuses).
void generate_array_fuses();
// Row contents from the literals, then the fixed control rows (after the
// special fuses).
void set_term_fuses();
void generate_control_rows();

// One row for a term of the current equation; 0 when none is free.
int16_t choose_row(int16_t pin, char kind);
void set_literal_fuse(int16_t pin, bool declared_blank, int16_t row);
