/*
 * Turns the parsed tree of a design into outputs, equations and product terms, then runs the
 * checks and the fuse generation in a fixed order. The pin section must be read before the
 * equations, because take_equation resolves names to pin numbers. An equation has its form checked
 * and gets a one-letter kind; a control equation may end there as a direct control pin, while
 * others are attached to their output, possibly complemented, and then counted and built into
 * terms. The helpers work on the design's current pin, equation, side and term, so selecting those
 * must come before setting attributes, counts or literals.
 */
#include "fusegen/intake.h"

#include <array>
#include <string>
#include <string_view>

#include "fusegen/design_model.h"
#include "fusegen/device.h"
#include "fusegen/device_check.h"
#include "fusegen/legality.h"
#include "fusegen/pterm_fuses.h"
#include "fusegen/special_fuses.h"
#include "fusegen/tree_pins.h"
#include "lib/messages.h"
#include "lib/program_status.h"
#include "lib/tree_reader.h"

namespace {


// Node codes that the walks below refer to by name; further suffix codes appear as bare numbers in
// the tests. The values are those the tree reader puts in its nodes, so they cannot be renumbered
// here alone.
enum : int16_t {
    CODE_NAME = 1,
    CODE_REGISTERED = 10,
    CODE_SPLIT_SUM = 14,
    CODE_PRODUCT_OF_SUMS = 15,
    CODE_OR = 16,
    CODE_AND = 17,
    CODE_NOT = 18,
    CODE_COMBINATORIAL = 24,
    CODE_CLKF = 50,
    CODE_TRST = 53,
    CODE_NC = 73,
    CODE_VCC = 74,
    CODE_GND = 75,
    CODE_LATCHED = 700,
};

// Texts taken from the tree by read_chip_section. They sit outside the design, so the design_free
// that ends assemble_design leaves them readable.
struct IntakeState {
    std::string signature;
    std::string collector;
};
IntakeState intake;

// Code 95 is accepted here, so it has a class and counts as a literal, but equation_kind_of has no
// kind for it and reports fatal 3150 when it stands on the left side.
constexpr bool is_suffix_code(int16_t code) {
    return (code >= 48 && code <= 51) || code == 53 || code == 95 || code == 96 || (code >= 606 && code <= 610) ||
           code == 612 || code == 800 || code == 6105;
}

// Suffix codes that the complement wraps in a "/" like a name.
bool is_complemented_like_name(int16_t code) {
    return code == CODE_NAME || (code >= 48 && code <= 51) || (code >= 608 && code <= 611) || code == 6105;
}

// Ranks codes by how deep they may stand: a child's class must not be below its parent's. A
// product under a sum passes (80 under 60), a sum under a product does not (60 under 80, fatal
// 4210). Equal classes pass, which lets a sum be a chain of OR nodes. A code without a class gives
// -1.
constexpr int16_t expression_class(int16_t code) {
    switch (code) {
    case CODE_NAME:
    case CODE_VCC:
    case CODE_GND: return 140;
    case CODE_REGISTERED:
    case CODE_COMBINATORIAL:
    case CODE_LATCHED: return 20;
    case CODE_SPLIT_SUM:
    case CODE_PRODUCT_OF_SUMS: return 40;
    case CODE_OR: return 60;
    case CODE_AND: return 80;
    case CODE_NOT: return 100;
    default: return is_suffix_code(code) ? 120 : -1;
    }
}

// expression_class of the codes below 128 (every operator and most
// leaves), asked for every node of every equation, with bit 8 set for the
// codes that mark_two_sum_operators acts on (a tree without any of them
// leaves it nothing to do).
constexpr int16_t kSmallCodes = 128;
// Lies just above the low eight bits, which hold the class itself; the largest class, 140, fits
// there. A split sum is therefore stored as 40 + 256 = 296, and masking with 0xFF gives 40 back.
constexpr int16_t kMarksTwoSums = 0x100;
// All three codes are below kSmallCodes, so the table can carry their bit. A code of 128 or more
// takes its class straight from expression_class, without the bit, and would go unnoticed if it
// were added here.
constexpr bool marks_two_sums(int16_t code) {
    return code == CODE_SPLIT_SUM || code == CODE_PRODUCT_OF_SUMS || code == CODE_TRST;
}
constexpr auto small_classes = [] {
    std::array<int16_t, kSmallCodes> classes{};
    for (int16_t code = 0; code < kSmallCodes; ++code) {
        const int16_t own = expression_class(code);
        classes[static_cast<size_t>(code)] = own >= 0 && marks_two_sums(code) ? static_cast<int16_t>(own | kMarksTwoSums) : own;
    }
    return classes;
}();
// The class of the code with the bit of marks_two_sums; fatal 3150 for a
// code of no class, 4210 for one below its parent's class.
[[gnu::always_inline]] inline int16_t checked_class(int16_t code, int16_t parent_class) {
    int16_t entry = code >= 0 && code < kSmallCodes ? small_classes[static_cast<size_t>(code)] : expression_class(code);
    if (entry < 0) msg_fatal(1, 3150, code);
    if ((entry & 0xFF) < parent_class) msg_fatal(1, 4210);
    return entry;
}

// The children of a node of class own, each checked before its own
// children; the bit of marks_two_sums when some node below holds one. The
// grandchildren are walked here too: most nodes under a sum or a product
// ("/" over a name) have one level below them.
int16_t check_children(const TreeNode& node, int16_t own) {
    int16_t marks = 0;
    for (const auto& child : node.children) {
        const int16_t entry = checked_class(child.code, own);
        marks = static_cast<int16_t>(marks | entry);
        const int16_t child_class = static_cast<int16_t>(entry & 0xFF);
        for (const auto& grandchild : child.children) {
            const int16_t below = checked_class(grandchild.code, child_class);
            marks = static_cast<int16_t>(marks | below);
            if (!grandchild.children.empty())
                marks = static_cast<int16_t>(marks | check_children(grandchild, static_cast<int16_t>(below & 0xFF)));
        }
    }
    // The loop ors in whole entries, class bits included, so only the mark bit means anything by
    // now and the rest is masked off.
    return static_cast<int16_t>(marks & kMarksTwoSums);
}

// check_expression_form's walk; true when some node holds a code of
// marks_two_sums.
bool check_form(const TreeNode& node, int16_t parent_class) {
    const int16_t entry = checked_class(node.code, parent_class);
    return ((entry | check_children(node, static_cast<int16_t>(entry & 0xFF))) & kMarksTwoSums) != 0;
}

// Tests the node itself before its children, so a right side that is a bare OR is already found at
// the top.
bool contains_code(const TreeNode& node, std::initializer_list<int16_t> codes) {
    for (int16_t c : codes)
        if (node.code == c) return true;
    for (const auto& child : node.children)
        if (contains_code(child, codes)) return true;
    return false;
}

bool has_both_sides(const TreeNode& equation) { return equation.children.size() >= 2; }

// Child 0 of an equation is its left side and child 1 its right side. An equation with fewer
// children gives null, which callers take as nothing to do.
const TreeNode* right_side(const TreeNode& equation) {
    return has_both_sides(equation) ? &equation.children[1] : nullptr;
}

bool left_written_inverted(const TreeNode& equation) {
    return !equation.children.empty() && equation.children[0].code == CODE_NOT;
}

// Follows first children only: an inverted, suffixed name is reached through the NOT node, the
// suffix node and then the name. A path that ends without a name, as at VCC, gives null.
const TreeNode* first_name_under(const TreeNode& node) {
    const TreeNode* at = &node;
    while (at->code != CODE_NAME) {
        if (at->children.empty()) return nullptr;
        at = &at->children[0];
    }
    return at;
}

// The result can point into the node's own text, so it must be used before the tree is changed or
// reset.
std::string_view literal_name(const TreeNode& literal) {
    if (literal.code == CODE_VCC) return "VCC";
    if (literal.code == CODE_GND) return "GND";
    const TreeNode* name = first_name_under(literal);
    return name ? std::string_view(name->text) : std::string_view();
}

bool is_literal(const TreeNode& node) {
    return node.code == CODE_NAME || node.code == CODE_NOT || node.code == CODE_VCC || node.code == CODE_GND ||
           is_suffix_code(node.code);
}

void add_literal(const TreeNode& literal) {
    bool complemented = literal.code == CODE_NOT;
    // Takes off one "/" so that the lookup sees the bare item, while complemented remembers the
    // inversion.
    const TreeNode& item = complemented && !literal.children.empty() ? literal.children[0] : literal;
    const std::string_view name = literal_name(item);
    int16_t pin = pin_number(name);
    if (pin == 0) {
        // A supply name that pin_number does not resolve is replaced by the pin that next_vcc(0)
        // or next_gnd(0) gives. If that is 0 too, the term gets no literal from it.
        if (name.starts_with("VCC"))
            pin = next_vcc(0);
        else if (name.starts_with("GND"))
            pin = next_gnd(0);
    }
    if (pin == 0) return;
    ProductTerm* term = design().current_term;
    if (!term) return;
    // used collects the pin whatever its polarity, while the other two sets keep the polarities
    // apart. A product holding both A and /A puts the pin in all three.
    term->used.add(pin);
    if (complemented)
        term->complemented.add(pin);
    else
        term->true_literals.add(pin);
}

// The new term is appended first because add_literal writes to the design's current term. A
// product is a chain through the last child: for AND(A, AND(B, C)) the loop adds A, then B, and
// stops at C, which is added after it.
void build_product(const TreeNode& product) {
    append_new_product_term();
    if (product.code == CODE_AND) {
        const TreeNode* at = &product;
        while (at->code == CODE_AND && !at->children.empty()) {
            for (size_t i = 0; i + 1 < at->children.size(); ++i) add_literal(at->children[i]);
            at = &at->children.back();
        }
        if (at->code != CODE_AND) add_literal(*at);
    } else if (is_literal(product)) {
        add_literal(product);
    }
}

// Walks the OR chain through its last child, as build_product does for AND, so terms are appended
// in the order written.
void build_list(const TreeNode& sum) {
    const TreeNode* at = &sum;
    while (at->code == CODE_OR && !at->children.empty()) {
        for (size_t i = 0; i + 1 < at->children.size(); ++i) build_product(at->children[i]);
        at = &at->children.back();
    }
    if (at->code != CODE_OR) build_product(*at);
}

bool is_two_sum(int16_t code) { return code == CODE_SPLIT_SUM || code == CODE_PRODUCT_OF_SUMS; }

// Reads the two-sum attributes, so mark_two_sum_operators must have run on this equation. A split
// sum with three terms on the left and two on the right sets 3 for side L and 2 for side R.
void count_terms(const TreeNode& equation) {
    const TreeNode* right = right_side(equation);
    if (!right) return;
    const TreeNode* left_sum = is_two_sum(right->code) && !right->children.empty() ? &right->children[0] : right;
    select_side('L');
    set_term_count(terms_in_sum(*left_sum));
    if ((output_has_attribute(ATTR_PRODUCT_OF_SUMS) || output_has_attribute(ATTR_SPLIT_SUM)) &&
        right->children.size() >= 2) {
        select_side('R');
        set_term_count(terms_in_sum(right->children[1]));
    }
}

void build_term_lists(const TreeNode& equation) {
    const TreeNode* right = right_side(equation);
    if (!right) return;
    // count_terms may have left side R selected, so the side is chosen again before any term is
    // appended.
    select_side('L');
    if (right->code == CODE_SPLIT_SUM && right->children.size() >= 2) {
        build_list(right->children[0]);
        select_side('R');
        build_list(right->children[1]);
    } else {
        build_list(*right);
    }
}

// Sets attributes on the current equation, so add_equation must have succeeded. Parents are
// visited before children, so an enable met after a split sum takes the split attribute off again.
void mark_two_sum_operators(const TreeNode& node, int16_t pin) {
    if (node.code == CODE_SPLIT_SUM) set_attribute(ATTR_SPLIT_SUM);
    if (node.code == CODE_PRODUCT_OF_SUMS) set_attribute(ATTR_PRODUCT_OF_SUMS);
    if (node.code == CODE_TRST) clear_attribute(ATTR_SPLIT_SUM);
    if ((node.code == CODE_SPLIT_SUM || node.code == CODE_TRST) && device_property(Prop::DualSumFlags, pin, 1))
        bank_group_claim(device_property(Prop::BankGroupKind, pin), device_property(Prop::BankGroupNumber, pin), pin);
    // An enable written as the device's direct enable pin, or as VCC or GND,
    // holds no split sum to look for.
    // The node's shape first: the property is asked of every node of the
    // equation, and most have no enable under them.
    if (node.children.size() >= 2 && node.children[0].code == CODE_TRST && device_property(Prop::StorageWord2Bit, pin, 0)) {
        const TreeNode& enable = node.children[1];
        if (enable.code == CODE_VCC || enable.code == CODE_GND) return;
        // The direct pin counts only when it is written with its declared polarity. With a pin
        // declared as /OE, an enable written /OE returns here, while OE goes on to the walk below
        // and is marked as an enable.
        int16_t direct = device_property(Prop::Shared1Value1, pin);
        bool inverted = enable.code == CODE_NOT;
        const TreeNode* name = first_name_under(enable);
        if (name && direct != 0 && pin_number(name->text) == direct &&
            inverted == (pin_polarity(direct) == '/'))
            return;
    }
    for (const auto& child : node.children) {
        // A leaf that is none of the three codes has nothing to mark.
        if (child.children.empty() && child.code != CODE_SPLIT_SUM && child.code != CODE_PRODUCT_OF_SUMS &&
            child.code != CODE_TRST)
            continue;
        mark_two_sum_operators(child, pin);
    }
}

// second is filled for either pin of a pair, but the result is true only for the first, so a
// caller must test the result before using it.
bool is_first_of_pair(int16_t pin, int16_t& second) {
    int16_t a = 0, b = 0;
    if (macrocell_pair(pin, &a, &b) == 0) return false;
    second = b;
    return a == pin;
}

int16_t count_slashes(bool a, bool b, bool c) { return static_cast<int16_t>(a + b + c); }

// Must run before process_right_side tests ATTR_CLOCK_POLARITY, which it may set. It acts on clock
// equations of two device records and leaves the others untouched.
void clock_rules_41q12(int16_t pin, const TreeNode& equation) {
    if (!device_record_is("41Q12") && !device_record_is("41QA12")) return;
    if (left_side_code(equation) != CODE_CLKF) return;
    const TreeNode* right = right_side(equation);
    if (!right) return;
    int16_t t = storage_type(lhs_symbol(equation));
    bool left_inverted = left_written_inverted(equation);
    bool right_inverted = right->code == CODE_NOT;
    const TreeNode* name = right_inverted ? (right->children.empty() ? nullptr : &right->children[0]) : right;
    int16_t control = name && name->code == CODE_NAME ? pin_number(name->text) : 0;
    bool is_clock_pin = false;
    for (int16_t code : {Prop::Shared2Value1, Prop::Shared2Value2, Prop::Shared2Value3, Prop::Shared2Value4})
        if (control != 0 && device_property(code, pin) == control) is_clock_pin = true;
    if (is_clock_pin) {
        bool control_inverted = pin_polarity(control) == '/';
        // For a latch the attribute is set when the number of inversions among declared pin, right
        // side and left side is even; for other storage the test below wants an odd number. With
        // no inversion at all, a latch is marked and a register is not.
        if (t == CODE_LATCHED) {
            if ((right_inverted == control_inverted && !left_inverted) ||
                (right_inverted != control_inverted && left_inverted))
                set_attribute(ATTR_CLOCK_POLARITY);
        } else if (count_slashes(control_inverted, right_inverted, left_inverted) % 2 == 1) {
            set_attribute(ATTR_CLOCK_POLARITY);
        }
    } else if ((!left_inverted && t == CODE_LATCHED) || (left_inverted && t == CODE_REGISTERED)) {
        set_attribute(ATTR_CLOCK_POLARITY);
    }
}

// Settles the polarity of the equation before its terms are counted. At most one
// complement_expression takes effect: a successful first one leaves no OR or two-sum operator on
// the right, so the test further down returns before the second.
void process_right_side(int16_t pin, TreeNode& equation) {
    int16_t code = left_side_code(equation);
    if (device_record_is("937") && ((code >= 606 && code <= 609) || code == 612) && has_both_sides(equation)) {
        bool written = left_written_inverted(equation);
        // Changes only the literals and leaves the operators as they are, unlike
        // complement_expression.
        if (written != (pin_polarity(pin) == '/')) complement_literals(equation.children[1]);
    }
    clock_rules_41q12(pin, equation);
    int16_t q = pin;
    int16_t second = 0;
    // For the first pin of a pair, the device properties below are asked of the second pin; the
    // equation itself stays with the first.
    if (is_first_of_pair(pin, second) && second != 0) q = second;
    if (device_property(Prop::InValueList, q, code)) {
        set_attribute(ATTR_DEVICE_COMPLEMENT);
        if (!complement_expression(equation)) set_attribute(ATTR_COMPLEMENT_NOT_APPLIED);
    }
    if (device_property(Prop::FuseBesideKind, q, code) == 0 && !output_has_attribute(ATTR_CLOCK_POLARITY)) return;
    if (has_both_sides(equation)) {
        // Without a sum of any sort there is nothing to gain from complementing, so the equation
        // keeps neither ATTR_DE_MORGAN nor ATTR_AS_WRITTEN.
        if (!contains_code(equation.children[1], {CODE_OR, CODE_SPLIT_SUM, CODE_PRODUCT_OF_SUMS})) return;
        if ((code == CODE_CLKF || output_has_attribute(ATTR_CLOCK_POLARITY)) && device_property(Prop::ClockSelectFuse, q)) return;
        if (complement_expression(equation)) {
            set_attribute(ATTR_DE_MORGAN);
            return;
        }
    }
    set_attribute(ATTR_AS_WRITTEN);
}

// The kinds an existing equation must not meet; the new one is dropped and
// the existing one marked.
bool equation_conflicts(char kind) {
    int16_t pin = current_output_pin();
    auto drop_for = [&](char existing) {
        if (!output_has_equation(pin, existing)) return false;
        // Makes the existing equation current, so that the attribute set next lands on it.
        find_equation(existing);
        set_attribute(ATTR_CONFLICT_DROPPED);
        return true;
    };
    // Kinds A, B and E exclude one another, kinds J to P exclude only their own repeat, and the
    // remaining kinds also give way to an existing A.
    if (kind == 'A' || kind == 'B' || kind == 'E') return drop_for('E') || drop_for('A') || drop_for('B');
    if (kind >= 'J' && kind <= 'P') return drop_for(kind);
    return drop_for(kind) || drop_for('A');
}

const char* control_function_word(char kind) {
    switch (kind) {
    case 'M': return "tri-state";
    case 'J': return "clock";
    case 'K': return "set";
    case 'L': return "reset";
    default: return "preload";
    }
}

// These are property codes, not pins: direct_control_decision asks each one for the output pin and
// compares the answer with the pin written on the right side.
std::array<int16_t, 4> candidate_codes(char kind, int16_t output_pin) {
    switch (kind) {
    case 'J':
        if (device_option(32) && output_pin > device_pins()) return {Prop::Shared2Value4, Prop::Shared2Value1, Prop::Shared2Value2, Prop::Shared2Value3};
        return {Prop::Shared2Value1, Prop::Shared2Value2, Prop::Shared2Value3, Prop::Shared2Value4};
    case 'K': return {381, 382, 383, 384};
    case 'L': return {385, 386, 387, 388};
    case 'P': return {389, 390, 391, 392};
    default: return {Prop::Shared1Value1, Prop::Shared1Value2, Prop::Shared1Value3, Prop::Shared1Value4};
    }
}

// A false result also promises that the right side exists and is a single term with at most one
// child, which direct_control_decision relies on when it takes children[1].
bool control_is_product_term(char kind, int16_t pin, const TreeNode& equation) {
    bool device_937 = device_record_is("937");
    switch (kind) {
    case 'J':
        if (!device_937 && (device_record_is("28W14") ||
                            (device_property(Prop::ClkfRow, pin) && !(device_property(Prop::Shared2Value1, pin) && device_property(Prop::Shared2Value2, pin)))))
            return true;
        break;
    case 'K':
        if (device_property(Prop::SetfRow, pin)) return true;
        break;
    case 'L':
        if (device_property(Prop::RstfRow, pin)) return true;
        break;
    case 'P':
        if (device_property(Prop::PrldRow, pin)) return true;
        break;
    case 'M':
        if (is_generic_array_device() || device_option(1024) ||
            (device_property(Prop::TrstRow, pin) && !device_property(Prop::Shared1Value1, pin)) || list_has(pin, DevicePinList::List7))
            return true;
        break;
    default: return true;
    }
    if (device_record_is("41Q12") || device_record_is("41QA12")) return true;
    const TreeNode* right = right_side(equation);
    // A product such as A*B counts as one term but has two children, so the second test is needed
    // to keep it a product term. A lone VCC or GND counts 0 and is a product term as well.
    if (!right || terms_in_sum(*right) != 1 || right->children.size() > 1) return true;
    return false;
}

// Returns the direct control pin, 0 for a product term. control_found
// receives the pin named on the right side as soon as it is known.
int16_t direct_control_decision(char kind, int16_t output_pin, const TreeNode& equation, int16_t& control_found) {
    if (control_is_product_term(kind, output_pin, equation)) return 0;
    const TreeNode& right = equation.children[1];
    bool inverted = right.code == CODE_NOT;
    const TreeNode* name = first_name_under(right);
    int16_t control = name ? pin_number(name->text) : 0;
    // Handed out before the error below can jump, because take_equation's catch uses it to record
    // the pin.
    control_found = control;
    bool candidate = false, any_candidate = false;
    for (int16_t code : candidate_codes(kind, output_pin)) {
        int16_t value = device_property(code, output_pin);
        if (value != 0) any_candidate = true;
        if (control != 0 && value == control) candidate = true;
    }
    if (candidate) {
        bool declared_inverted = pin_polarity(control) == '/';
        bool fits;
        // A tri-state, or a clock whose left side is inverted, needs the opposite of the declared
        // polarity: with the pin declared plain, /OE fits and OE does not. Other controls need the
        // same polarity. A misfit returns 0 and becomes a product term.
        if (kind == 'M' || (kind == 'J' && left_written_inverted(equation)))
            fits = inverted == !declared_inverted;
        else
            fits = inverted == declared_inverted;
        return fits ? control : 0;
    }
    // The device has direct pins for this function but the equation names none of them. If the
    // device has none at all, 0 is returned without a message.
    if (any_candidate && !(kind == 'J' && device_record_is("937"))) {
        msg_print(2020, pin_name_text(output_pin), equation_kind_name(kind));
        msg_error(1, 3300, control_function_word(kind), pin_name_text(control), pin_name_text(output_pin),
                  equation_kind_name(kind));
    }
    return 0;
}

}  // namespace

// Looks through one "/" so that an inverted left side gives the same code as a plain one. An empty
// equation gives 0, which equation_kind_of treats as fatal.
int16_t left_side_code(const TreeNode& equation) {
    if (equation.children.empty()) return 0;
    const TreeNode& left = equation.children[0];
    if (left.code == CODE_NOT && !left.children.empty()) return left.children[0].code;
    return left.code;
}

const TreeNode* output_name_node(const TreeNode& equation) {
    if (equation.children.empty()) return nullptr;
    return first_name_under(equation.children[0]);
}

// A plain name takes its kind from the equation's operator; a suffixed name takes it from the
// suffix, whatever the operator.
char equation_kind_of(const TreeNode& equation) {
    int16_t code = left_side_code(equation);
    switch (code) {
    case CODE_NAME:
        switch (equation.code) {
        case CODE_REGISTERED: return 'E';
        case CODE_LATCHED: return 'B';
        case CODE_COMBINATORIAL: return 'A';
        default: return 'Q';
        }
    case 48: return 'K';
    case 49: return 'N';
    case 50: return 'J';
    case 51: return 'L';
    case 53: return 'M';
    case 96: return 'P';
    case 606: return 'C';
    case 607: return 'D';
    case 608: return 'G';
    case 609: return 'F';
    case 610: return 'H';
    case 612: return 'Q';
    case 800: return 'O';
    case 6105: return 'I';
    default: msg_fatal(1, 3150, code); return 'Q';
    }
}

// Each OR in the chain adds its children but the last, which is followed. OR(A, OR(B, C)) gives 1,
// then 2, and the final name makes 3. A final VCC, GND or suffix node adds nothing.
int16_t terms_in_sum(const TreeNode& node) {
    int16_t count = 0;
    const TreeNode* at = &node;
    while (at->code == CODE_OR && !at->children.empty()) {
        count = static_cast<int16_t>(count + at->children.size() - 1);
        at = &at->children.back();
    }
    if (at->code == CODE_AND || at->code == CODE_NAME || at->code == CODE_NOT) ++count;
    return count;
}

void check_expression_form(const TreeNode& node, int16_t parent_class) { check_form(node, parent_class); }

void complement_literals(TreeNode& node) {
    if (is_complemented_like_name(node.code)) {
        // The node is moved out before it is reset, because it becomes the child of its own
        // replacement. Returning here keeps the name beneath a suffix from being inverted a second
        // time.
        TreeNode inner = std::move(node);
        node_reset(node);
        node.code = CODE_NOT;
        node.children.push_back(std::move(inner));
        return;
    }
    if (node.code == CODE_NOT) {
        if (node.children.empty()) return;
        // The child belongs to the node being overwritten, so it is moved to a local first.
        TreeNode inner = std::move(node.children[0]);
        node = std::move(inner);
        return;
    }
    if (node.code == CODE_VCC) {
        node.code = CODE_GND;
        return;
    }
    if (node.code == CODE_GND) {
        node.code = CODE_VCC;
        return;
    }
    for (auto& child : node.children) complement_literals(child);
}

namespace {
void or_to_and(TreeNode& node) {
    if (node.code == CODE_OR) node.code = CODE_AND;
    for (auto& child : node.children) or_to_and(child);
}
}  // namespace

// Applies De Morgan to both sides: Y = A + /B becomes /Y = /A * B, so a sum of two terms needs
// only one. On false the equation is unchanged.
bool complement_expression(TreeNode& equation) {
    if (!has_both_sides(equation)) return false;
    TreeNode& right = equation.children[1];
    // A product on the right would have to become a sum, which or_to_and does not do, so such an
    // equation is refused before anything is touched.
    if (contains_code(right, {CODE_AND, CODE_SPLIT_SUM, CODE_PRODUCT_OF_SUMS})) return false;
    TreeNode& left = equation.children[0];
    if (is_complemented_like_name(left.code) || left.code == CODE_NOT) complement_literals(left);
    complement_literals(right);
    or_to_and(right);
    return true;
}

// Pins are numbered from 1 in list order while children count from 0. A "/" with nothing under it
// leaves its pin as the table was created.
void read_pin_list(const TreeNode& pins) {
    int16_t count = pins.child_count();
    if (!pin_table_create(count)) msg_fatal(1, 5110, count);
    for (int16_t i = 1; i <= count; ++i) {
        const TreeNode* item = &pins.children[i - 1];
        char polarity = ' ';
        if (item->code == CODE_NOT) {
            polarity = '/';
            if (item->children.empty()) continue;
            item = &item->children[0];
        }
        switch (item->code) {
        case CODE_NAME:
        case CODE_NOT: pin_set(i, polarity, item->text); break;
        case CODE_NC: pin_set(i, polarity, "NC"); break;
        case CODE_VCC: pin_set(i, polarity, "VCC"); break;
        case CODE_GND: pin_set(i, polarity, "GND"); break;
        default: design().pins[i].polarity = polarity; break;
        }
        // Storage types hang under the pin's item, below any "/", and are added one by one, so a
        // pin may hold several.
        for (const auto& child : item->children) {
            if (child.code == CODE_REGISTERED) add_pin_type(i, PIN_TYPE_REG);
            if (child.code == CODE_COMBINATORIAL) add_pin_type(i, PIN_TYPE_COMB);
            if (child.code == CODE_LATCHED) add_pin_type(i, PIN_TYPE_LATCH);
        }
    }
}

void read_chip_section(DesignSummary* summary) {
    int16_t s = tree_read_pins();
    msg_fatal(s, library_message(FUSEGEN_LIBRARY_BASE, s), "CHIP SECTION");
    TreeNode pins;
    s = tree_get_pins(&pins);
    msg_fatal(s, library_message(FUSEGEN_LIBRARY_BASE, s));
    if (tree_summary_value(56) == 2) msg_fatal(1, 4250);
    read_pin_list(pins);
    // Cleared first, so that a design without these texts does not show those of an earlier one.
    intake.signature.clear();
    intake.collector.clear();
    if (summary && summary->signature_count > 0) {
        s = tree_read_signature();
        msg_fatal(s, library_message(FUSEGEN_LIBRARY_BASE, s));
        TreeNode item;
        s = tree_get_signature(&item);
        msg_fatal(s, library_message(FUSEGEN_LIBRARY_BASE, s));
        intake.signature = item.text;
    }
    if (summary && summary->collector_count > 0) {
        s = tree_read_collector();
        msg_fatal(s, library_message(FUSEGEN_LIBRARY_BASE, s));
        TreeNode item;
        s = tree_get_collector(&item);
        msg_fatal(s, library_message(FUSEGEN_LIBRARY_BASE, s));
        intake.collector = item.text;
    }
    tree_release_collector();
    tree_release_signature();
    tree_release_chip();
    tree_release_pins();
}

// A MsgErrorJump ends only this equation; read_equation_section goes on with the next. The tree is
// rewritten in place, so the caller must not expect the equation as it was read.
void take_equation(TreeNode& equation) {
    int16_t output_pin = 0, control_pin = 0;
    char kind = ' ';
    try {
        // Rewriting the right side (process_right_side) neither makes nor
        // drops a code that mark_two_sum_operators looks for.
        const bool two_sum_marks = check_form(equation, 0);
        kind = equation_kind_of(equation);
        const TreeNode* name = output_name_node(equation);
        output_pin = name ? pin_number(name->text) : 0;
        if (output_pin == 0) msg_fatal(1, 5120, name ? name->text : std::string());
        if (kind == 'J' || kind == 'K' || kind == 'L' || kind == 'M' || kind == 'P') {
            int16_t direct = direct_control_decision(kind, output_pin, equation, control_pin);
            if (direct != 0) {
                msg_print(2020, pin_name_text(output_pin), equation_kind_name(kind));
                set_direct_control_pin(output_pin, kind, direct);
                return;
            }
            // From here on the equation is a product term, so a later error must not let the catch
            // record a direct pin.
            control_pin = 0;
        }
        // The output comes first because equation_conflicts looks at the current output pin. Later
        // steps set attributes and terms on the equation that add_equation makes.
        add_output(output_pin);
        if (equation_conflicts(kind)) return;
        select_pin(output_pin);
        if (!add_equation(kind)) return;
        process_right_side(output_pin, equation);
        if (two_sum_marks) mark_two_sum_operators(equation, output_pin);
        set_equation_type(equation.code);
        // Read after process_right_side, since a complement there also flips the left side: Y
        // complemented to /Y on a pin declared plain counts as the opposite polarity.
        char written = left_written_inverted(equation) ? '/' : ' ';
        set_attribute(written == pin_polarity(output_pin) ? ATTR_DECLARED_POLARITY : ATTR_OPPOSITE_POLARITY);
        count_terms(equation);
        build_term_lists(equation);
    } catch (const MsgErrorJump&) {
        // control_pin is still set when the jump came out of the direct control decision, so the
        // pin named there is recorded despite the error.
        if (output_pin != 0 && control_pin != 0) set_direct_control_pin(output_pin, kind, control_pin);
    }
}

void read_equation_section(int16_t count) {
    bool generic = is_generic_array_device();
    for (int16_t section = 0; section < count; ++section) {
        // The mode choice of a generic-array device read the sections once
        // and rewound the tree file; each section is read again from the first.
        int16_t s = tree_read_equations();
        msg_fatal(s, library_message(FUSEGEN_LIBRARY_BASE, s), "equation section");
        TreeNode equation;
        s = tree_get_next_equation(&equation);
        // Status 17 is handled as the end of a section only in the loop below, so a section is
        // expected to hold at least one equation.
        msg_fatal(s, library_message(FUSEGEN_LIBRARY_BASE, s), "equation section");
        for (;;) {
            take_equation(equation);
            // Clears the previous equation so that none of its nodes remain when the next one is
            // read into the same variable.
            node_reset(equation);
            s = generic ? tree_get_next_equation_notext(&equation) : tree_get_next_equation(&equation);
            if (s == 17) break;
            // The message's arguments are made only for a failure.
            if (s != 0) msg_fatal(s, library_message(FUSEGEN_LIBRARY_BASE, s), "equation section");
        }
        tree_release_equations();
    }
}

// For a generic-array device the design and its pin table must exist before the call, because only
// other devices have them made here.
void assemble_design(DesignSummary* summary) {
    if (!is_generic_array_device()) {
        design_init();
        read_chip_section(summary);
    }
    check_pin_count();
    if (device_record_is("41Q12") || device_record_is("41QA12")) read_tree_pin_records();
    read_equation_section(summary ? summary->equation_sections : 0);
    // Flag 0 records that some output has a registered equation, flag 1 that some output has a
    // latched one; next_output gives 0 after the last output.
    for (int16_t pin = next_output(0); pin != 0; pin = next_output(pin)) {
        if (output_has_equation(pin, 'E')) set_design_flag(0);
        if (output_has_equation(pin, 'B')) set_design_flag(1);
    }
    collect_used_pins();
    check_output_types();
    // Comes before apply_inversions, which reads a feedback pin set that the equation checks
    // adjust.
    check_equation_kinds();
    apply_inversions();
    generate_array_fuses();
    generate_special_fuses();
    program_special_fuses();
    program_output_banks();
    set_term_fuses();
    generate_control_rows();
    free_tree_pin_records();
    design_free();
}

// Both return references to module state, whose contents change at the next read_chip_section.
const std::string& signature_text() { return intake.signature; }
const std::string& collector_text() { return intake.collector; }
