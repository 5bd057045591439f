// SIMULATION sections (test statements, nested through IF, FOR, WHILE and
// blocks) and STATE sections (state names, transitions, outputs, settings
// and the CONDITIONS list), written through the design text emitter.
#pragma once

#include <cstdint>

#include "lib/tree_records.h"

// STATE section modes: the STATE heading, the CONDITIONS heading (the first
// CONDITIONS chunk under "-1eqn"), and a continuation chunk.
constexpr int16_t SRC_STATE_HEADING = 81;
constexpr int16_t SRC_CONDITIONS_HEADING = 33;
constexpr int16_t SRC_STATE_CONTINUATION = 0;

// The reader-facing entry points src_write_simulation and
// src_write_state_section are in section_writers.h.
void write_simulation_heading(const SimGroup& group);
void write_sim_statement(const Statement& statement, int16_t indent, int16_t& column);
void copy_statement_expression(TreeNode& to, const Statement& from);

void write_state_group(const StateGroup& group, int16_t mode);
void write_transition(const StateRecord& record);
void write_state_output(const StateRecord& record);
void write_state_setting(const TreeNode& node, int16_t indent);
void write_condition(const ConditionEntry& entry);
