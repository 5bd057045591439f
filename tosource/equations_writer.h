// One EQUATIONS section: the heading, then each equation item in stored
// order as an assignment, CALL, IF or CASE statement, with a MINIMIZE_OFF or
// MINIMIZE_ON line wherever the minimize state changes (the state carries
// over from one section to the next).
#pragma once

#include <cstdint>

#include "lib/tree_records.h"

// The reader-facing entry point src_write_equations is in section_writers.h.
void write_equations_heading(const EquationGroup& group);
void write_statement(const EquationItem& item);
void write_minimize_switch(int16_t mark);
void write_call(const MacrefRecord& record);
void write_assignment(const PlainEquation& record);
void write_if(const IfRecord& record);
void write_case(const CaseRecord& record);
