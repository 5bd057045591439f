// The assembly proper: the CHIP pin list, the SIGNATURE and COLLECTOR texts
// and every equation of the EQUATIONS sections, each taken into the design
// model with its kind, its attributes and its product-term lists. Control
// equations written as one pin become direct pin connections where the
// device has them; a sum of single literals is turned into one product term
// (De Morgan) where the device wants the function inverted.
#pragma once

#include <cstdint>
#include <string>

struct DesignSummary;
struct TreeNode;

void assemble_design(DesignSummary* summary);
void read_chip_section(DesignSummary* summary);
void read_pin_list(const TreeNode& pins);
void read_equation_section(int16_t count);
void take_equation(TreeNode& equation);
// True when the rewrite applied; the equation node is then changed in place.
bool complement_expression(TreeNode& equation);
void complement_literals(TreeNode& node);
void check_expression_form(const TreeNode& node, int16_t parent_class);

// The equation kind letter (A to Q) from the left side and the operator;
// fatal 3150 for a left side of an unknown code.
char equation_kind_of(const TreeNode& equation);
// The left side's code, under a "/" its child's.
int16_t left_side_code(const TreeNode& equation);
// The first name under the left side (following first children).
const TreeNode* output_name_node(const TreeNode& equation);
int16_t terms_in_sum(const TreeNode& node);

const std::string& signature_text();
const std::string& collector_text();
