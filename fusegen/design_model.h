// The assembler's in-memory design: the pin table, one output record per
// output pin with up to six equations, and for each equation its lists of
// product terms, each term three pin sets of 96 bits. Every later step reads
// and marks this model through the cursor operations below. It exists once
// per run, from design_init to design_free.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

constexpr int16_t MAX_DESIGN_PINS = 96;

struct PinSet {
    std::array<uint32_t, 3> words{};
    // Pins outside 1 to MAX_DESIGN_PINS are in no set and change none.
    // Asked for every literal of every term, so kept inline.
    bool has(int16_t pin) const { return in_range(pin) && (words[word_of(pin)] & mask_of(pin)) != 0; }
    void add(int16_t pin) {
        if (in_range(pin)) words[word_of(pin)] |= mask_of(pin);
    }
    void remove(int16_t pin) {
        if (in_range(pin)) words[word_of(pin)] &= ~mask_of(pin);
    }
    void flip(int16_t pin) {
        if (in_range(pin)) words[word_of(pin)] ^= mask_of(pin);
    }
    bool empty() const { return words[0] == 0 && words[1] == 0 && words[2] == 0; }
    // The lowest pin of the set above after; 0 when none.
    int16_t next(int16_t after) const {
        if (after >= MAX_DESIGN_PINS) return 0;
        if (after < 0) after = 0;
        // Bit b of word w is pin 32 * w + b + 1: the pins above after start
        // at bit after % 32 of word after / 32.
        int w = after / 32;
        uint32_t bits = words[static_cast<size_t>(w)] & (~0u << (after % 32));
        while (bits == 0) {
            if (++w == 3) return 0;
            bits = words[static_cast<size_t>(w)];
        }
        return static_cast<int16_t>(32 * w + std::countr_zero(bits) + 1);
    }
    bool operator==(const PinSet&) const = default;

private:
    static bool in_range(int16_t pin) { return pin >= 1 && pin <= MAX_DESIGN_PINS; }
    static size_t word_of(int16_t pin) { return static_cast<size_t>(pin - 1) / 32; }
    static uint32_t mask_of(int16_t pin) { return 1u << ((pin - 1) % 32); }
};
// Word index and single-bit mask of a pin (1 to 96).
void pin_bit(int16_t pin, int16_t& word, uint32_t& mask);

struct ProductTerm {
    PinSet complemented;
    PinSet true_literals;
    PinSet used;
    int16_t row = 0;
};

struct EquationRecord {
    int16_t type = 0;  // operator tree code: 10 ":=", 24 "=", 700 "*="
    char kind = ' ';
    uint32_t attributes = 0;
    uint8_t left_count = 0;
    uint8_t right_count = 0;
    std::vector<ProductTerm*> left_terms;
    std::vector<ProductTerm*> right_terms;
};

struct OutputRecord {
    uint8_t pin = 0;
    uint32_t main_kinds = 0;
    uint32_t control_kinds = 0;
    std::array<std::unique_ptr<EquationRecord>, 6> slots;
};

struct PinRecord {
    char polarity = ' ';
    std::string name;
    bool named = false;
    std::array<int16_t, 5> direct_pins{};  // TRST, CLKF, SETF, RSTF, PRLD
    uint32_t declared_types = 0;            // bit 0 "=", 1 ":=", 2 "*="
    OutputRecord* output = nullptr;
};

// Equation attribute bits.
enum : int16_t {
    ATTR_OPPOSITE_POLARITY = 0,
    ATTR_DECLARED_POLARITY = 1,
    ATTR_REFUSED = 2,
    ATTR_CONFLICT_DROPPED = 3,
    ATTR_PRODUCT_OF_SUMS = 4,
    ATTR_SPLIT_SUM = 5,
    ATTR_DEVICE_COMPLEMENT = 6,
    ATTR_COMPLEMENT_NOT_APPLIED = 7,
    ATTR_DE_MORGAN = 8,
    ATTR_AS_WRITTEN = 9,
    ATTR_EQUALS_PARTNER = 10,
    ATTR_CLOCK_POLARITY = 13,
};

// Pin types declared in the pin list.
enum : uint32_t { PIN_TYPE_COMB = 1, PIN_TYPE_REG = 2, PIN_TYPE_LATCH = 4 };

enum : int16_t { KIND_SET_MAIN = 1, KIND_SET_CONTROL = 2 };

struct DesignModel {
    int16_t current_pin = 0;
    int16_t pin_count = 0;
    OutputRecord* current_output = nullptr;
    char current_side = ' ';
    EquationRecord* current_equation = nullptr;
    ProductTerm* current_term = nullptr;
    int current_link = -1;  // index into the current side's list
    uint32_t design_flags = 0;
    std::vector<PinRecord> pins;  // index 0 unused
    std::vector<std::unique_ptr<OutputRecord>> outputs;  // ascending pin order
    std::deque<ProductTerm> term_store;                  // the terms themselves, in chunks
    std::vector<ProductTerm*> terms;                     // oldest first
    int current_all_term = -1;                           // cursor over terms, newest first
    std::array<PinSet, 7> sets;                          // sets 1 to 6
};

DesignModel& design();

// creation
void design_init();
bool pin_table_create(int16_t count);
void design_free();
bool design_exists();

// pins
void pin_set(int16_t pin, char polarity, const std::string& name);
int16_t pin_number(std::string_view name);
const char* pin_name(int16_t pin);  // null beyond the pin count
std::string pin_name_text(int16_t pin);  // pin_name or ""
char pin_polarity(int16_t pin);
void add_pin_type(int16_t pin, uint32_t type_bit);
uint32_t pin_types(int16_t pin);
void set_direct_control_pin(int16_t pin, char kind, int16_t control_pin);
int16_t direct_control_pin(int16_t pin, char kind);

// outputs
void add_output(int16_t pin);
bool select_pin(int16_t pin);
int16_t next_output(int16_t after);
int16_t current_output_pin();
uint32_t output_kinds(int16_t pin, int16_t which, uint32_t mask);
bool output_has_equation(int16_t pin, char kind);
// Bit kind - 'A' set for every kind of equation the output has.
uint32_t output_equation_letters(int16_t pin);
bool output_equation_has_attribute(int16_t pin, char kind, int16_t bit);
bool output_register_has_attribute(int16_t pin, int16_t bit);
uint32_t kind_bit(char kind, int16_t& which);  // the kind's bit and its set

// equations
bool add_equation(char kind);
bool find_equation(char kind);
// select_pin(pin) and then find_equation(kind), in one step.
bool select_pin_equation(int16_t pin, char kind);
bool first_equation();
bool next_equation();
char next_equation_kind(char kind);
char equation_kind();
void set_equation_type(int16_t type);
int16_t equation_type();
void set_attribute(int16_t bit);
void clear_attribute(int16_t bit);
bool output_has_attribute(int16_t bit);

// term lists
void select_side(char side);
bool side_is(char side);
void set_term_count(int16_t n);
int16_t term_count();
int16_t equation_term_total();
void append_term_link();
bool first_term();
bool next_term();

// product terms
void new_product_term();
// append_term_link and then new_product_term, in one step.
void append_new_product_term();
bool first_product_term();
bool next_product_term();
void set_term_row(int16_t row);
int16_t term_row();
void add_true(int16_t pin);
void add_complement(int16_t pin);
void add_used(int16_t pin);
bool term_has_true(int16_t pin);
bool term_has_complement(int16_t pin);
bool term_uses(int16_t pin);
// The pins the current term uses; an empty set when there is no term.
PinSet term_used_pins();
bool term_is_single_literal(int16_t pin);
int16_t next_used_pin(int16_t after);
void remove_pin_from_term(int16_t pin);

// queries for other steps
bool term_names_any_pin();
bool first_term_has_literals(int16_t device_flag);
bool trst_term_uses(int16_t pin, int16_t other_pin);

// design flags and sets
void set_design_flag(int16_t bit);
bool design_flag(int16_t bit);
bool pin_in_used_set(int16_t pin);
PinSet& design_set(int16_t n);
void toggle_inversion(int16_t pin);
void clear_inversions();
void apply_inversions();
void collect_used_pins();
void summarize_kinds();

// paired equations
bool compare_paired_equations(int16_t pin_a, int16_t pin_b, char kind);
bool compare_equation_terms(int16_t pin_a, int16_t pin_b, char kind);
void check_clock_polarity_match(int16_t pin_a, int16_t pin_b);

const char* equation_kind_name(char kind);
const char* assignment_kind_name(int16_t type);
