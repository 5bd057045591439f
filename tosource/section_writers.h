// The writers' entry points as the converter calls them: each reads the part
// of the design that the tree reader has just read (the current MACRO, else
// the CHIP part; the current EQUATIONS, SIMULATION or STATE group) and
// writes it through the record writers.
#pragma once

#include <cstdint>

void write_header();
void write_macro();
void write_chip();
void write_pin_lists();
void write_groups();
void write_macref();
void write_signature();
void write_collector();

void src_write_equations();
void src_write_simulation();
// mode: SRC_STATE_HEADING, SRC_CONDITIONS_HEADING or SRC_STATE_CONTINUATION.
void src_write_state_section(int16_t mode);
