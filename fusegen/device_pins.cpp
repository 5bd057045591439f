// The device's pin lists and pairs: the size and option accessors, the VCC,
// GND and numbered pin lists, the input columns and their shared pairs, the
// macrocell pairs and the sharing lists.
#include "fusegen/device_pins.h"

#include <algorithm>
#include <vector>

#include "fusegen/device_loader.h"
#include "fusegen/device_properties.h"

namespace {

PalDeviceRecord* rec() { return device_handle().record; }
MacrocellRecord* find_macrocell(int16_t number) { return device_macrocell(number); }

}  // namespace

int16_t device_pins() { return rec() ? rec()->pins : 0; }
int16_t device_rows() { return rec() ? rec()->fuse_rows : 0; }
int16_t device_row_fuses() { return rec() ? rec()->row_fuses : 0; }
int16_t device_fuse_count() { return rec() ? rec()->fuse_count : 0; }
bool device_has(int16_t bit) { return rec() && (rec()->directory_flags & bit) != 0; }
namespace {
int16_t highest_number = 0;  // of the loaded record
}  // namespace

int16_t device_highest_number() { return rec() ? highest_number : 0; }
int16_t device_option(int16_t mask) { return rec() ? static_cast<int16_t>(rec()->option_flags & mask) : 0; }
int16_t device_option_word1() { return rec() ? rec()->option_word1 : 0; }
int16_t device_option_word2() { return rec() ? rec()->option_word2 : 0; }
int16_t device_polarity_sense() { return rec() ? rec()->polarity_sense : 0; }
bool pin_class_free(int16_t mask) { return !rec() || (rec()->pin_class_mask & mask) == 0; }
int16_t device_sg_fuse(int16_t which) {
    if (!rec()) return 0;
    if (which == Prop::Sg0Fuse) return rec()->sg0_fuse;
    if (which == Prop::Sg1Fuse) return rec()->sg1_fuse;
    return 0;
}

namespace {

const std::vector<int16_t>* pin_list(DevicePinList list) {
    PalDeviceRecord* r = rec();
    if (!r) return nullptr;
    switch (list) {
    case DevicePinList::Vcc: return &r->vcc_list;
    case DevicePinList::Gnd: return &r->gnd_list;
    case DevicePinList::Fourth: return &r->fourth_list;
    case DevicePinList::List5: return &r->list5;
    case DevicePinList::List6: return &r->list6;
    case DevicePinList::List7: return &r->list7;
    }
    return nullptr;
}

// Walks the list from its head while the values are above after; the last
// value so passed. The lists stand in reverse file order, so for a file that
// lists ascending pins this is the smallest pin above after.
int16_t next_above_descending(const std::vector<int16_t>* list, int16_t after) {
    if (!list) return 0;
    int16_t last = 0;
    for (int16_t v : *list) {
        if (v <= after) break;
        last = v;
    }
    return last;
}

// Every value the walk from the head of the list meets, as flags by value.
std::vector<bool> walk_values(const std::vector<int16_t>* list) {
    std::vector<bool> met;
    int16_t v = next_above_descending(list, 0);
    // Each step finds a larger value, so the walk ends within the list.
    size_t guard = 0;
    while (v != 0 && guard++ <= list->size()) {
        if (v > 0) {
            if (static_cast<size_t>(v) >= met.size()) met.resize(static_cast<size_t>(v) + 1);
            met[static_cast<size_t>(v)] = true;
        }
        v = next_above_descending(list, v);
    }
    return met;
}

// The walks of the VCC, GND and fourth lists of the loaded record, which
// never change once it is loaded: asked for every literal of every term.
struct SupplyWalks {
    std::vector<bool> vcc, gnd, fourth;
};
SupplyWalks walks;

// The columns that two input pins share, ascending, with the first two pins
// of each in list order; taken again after a column changes.
struct SharedPair {
    int16_t column, a, b;
};
std::vector<SharedPair> shared_pairs;
bool shared_pairs_known = false;

const std::vector<SharedPair>& known_shared_pairs() {
    if (shared_pairs_known) return shared_pairs;
    shared_pairs.clear();
    const auto& cols = rec()->input_columns;
    int16_t highest = 0;
    for (const auto& e : cols) highest = std::max(highest, e.column);
    for (int16_t i = 1; i > 0 && i <= highest; ++i) {
        const PalDeviceRecord::InputColumn* first = nullptr;
        for (const auto& e : cols) {
            if (e.column != i) continue;
            if (!first) {
                first = &e;
                continue;
            }
            shared_pairs.push_back({i, first->pin, e.pin});
            break;
        }
    }
    shared_pairs_known = true;
    return shared_pairs;
}


bool walk_meets(const std::vector<bool>& met, int16_t pin) {
    return pin > 0 && static_cast<size_t>(pin) < met.size() && met[static_cast<size_t>(pin)];
}

int16_t first_above(const std::vector<int16_t>& list, int16_t after) {
    for (int16_t v : list)
        if (v > after) return v;
    return 0;
}

bool contains(const std::vector<int16_t>& list, int16_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

int16_t next_vcc(int16_t after) { return next_above_descending(pin_list(DevicePinList::Vcc), after); }
int16_t next_gnd(int16_t after) { return next_above_descending(pin_list(DevicePinList::Gnd), after); }
bool is_vcc(int16_t pin) { return walk_meets(walks.vcc, pin); }
bool is_gnd(int16_t pin) { return walk_meets(walks.gnd, pin); }
int16_t next_fourth(int16_t after) { return next_above_descending(pin_list(DevicePinList::Fourth), after); }
bool is_fourth(int16_t pin) { return walk_meets(walks.fourth, pin); }

void device_pins_index() {
    walks = SupplyWalks{};
    shared_pairs_known = false;
    macrocell_rows_changed();
    device_properties_forget();
    highest_number = 0;
    if (!rec()) return;
    highest_number = rec()->pins;
    for (const auto& m : rec()->macrocells) highest_number = std::max(highest_number, m.number);
    walks.vcc = walk_values(pin_list(DevicePinList::Vcc));
    walks.gnd = walk_values(pin_list(DevicePinList::Gnd));
    walks.fourth = walk_values(pin_list(DevicePinList::Fourth));
}
int16_t next_ordered(int16_t after) { return rec() ? first_above(rec()->break_rows, after) : 0; }
int16_t next_turbo_row(int16_t after) { return rec() ? first_above(rec()->turbo_rows, after) : 0; }
int16_t next_in_list5(int16_t after) { return rec() ? first_above(rec()->list5, after) : 0; }

int16_t list6_before(int16_t value) {
    if (!rec()) return 0;
    const auto& list = rec()->list6;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == value) return i + 1 < list.size() ? list[i + 1] : 0;
    return 0;
}

int16_t list_has(int16_t value, DevicePinList list) {
    if (value < 0) {
        const auto* seven = pin_list(DevicePinList::List7);
        int16_t magnitude = static_cast<int16_t>(-value);
        return seven && contains(*seven, magnitude) ? value : 0;
    }
    const auto* l = pin_list(list);
    return l && contains(*l, value) ? value : 0;
}

int16_t pair_second(int16_t pin) {
    const PalDeviceRecord::InputColumn* e = device_input_column(pin);
    return e ? e->column : 0;
}

void pair_set_second(int16_t pin, int16_t column) {
    if (PalDeviceRecord::InputColumn* e = device_input_column(pin)) {
        e->column = column;
        shared_pairs_known = false;
    }
}

int16_t next_shared_pair(int16_t from, int16_t* a, int16_t* b) {
    if (!rec() || from < 0) return 0;
    for (const SharedPair& p : known_shared_pairs()) {
        if (p.column < from) continue;
        *a = p.a;
        *b = p.b;
        return p.column;
    }
    return 0;
}

namespace {

// The pair of macrocells that share a first row: the row and the first two
// macrocells of the list with that row; row 0 when there is none.
struct RowPair {
    int16_t row = 0, a = 0, b = 0;
};

RowPair pair_by_rows(int16_t pin) {
    MacrocellRecord* own = find_macrocell(pin);
    if (own && own->first_row != 0) {
        int16_t r = own->first_row;
        const MacrocellRecord* first = nullptr;
        for (const auto& m : rec()->macrocells) {
            if (m.first_row != r) continue;
            if (!first) {
                first = &m;
                continue;
            }
            return {r, first->number, m.number};
        }
    }
    return {};
}

// pair_by_rows of every number up to the highest, taken on the first
// question after a record is loaded or its rows change: the checks ask it
// many times for every equation.
std::vector<RowPair> row_pairs;
bool row_pairs_known = false;

[[gnu::noinline]] void take_row_pairs() {
    row_pairs.clear();
    if (rec())
        for (int16_t n = 0; n <= highest_number; ++n) row_pairs.push_back(pair_by_rows(n));
    row_pairs_known = true;
}

RowPair known_row_pair(int16_t pin) {
    if (!row_pairs_known) take_row_pairs();
    if (pin >= 0 && static_cast<size_t>(pin) < row_pairs.size()) return row_pairs[static_cast<size_t>(pin)];
    return pair_by_rows(pin);
}

}  // namespace

void macrocell_rows_changed() {
    row_pairs.clear();
    row_pairs_known = false;
}

int16_t macrocell_pair(int16_t pin, int16_t* a, int16_t* b) {
    *b = 0;
    const RowPair pair = known_row_pair(pin);
    if (pair.row != 0) {
        *a = pair.a;
        *b = pair.b;
        return pair.row;
    }
    if (pin <= device_pins()) {
        *a = 0;
        *b = pin;
    }
    return 0;
}

bool macrocell_has_flag_b(int16_t pin) {
    MacrocellRecord* m = find_macrocell(pin);
    return m && m->flag_b != 0;
}

bool device_record_is(std::string_view name) { return rec() && std::string_view(device_record_name()) == name; }
bool device_record_is_19N6() { return device_record_is("19N6"); }

int16_t sharing_list(int16_t code, int16_t pin, int16_t number) {
    MacrocellRecord* m = find_macrocell(pin);
    if (!m) return 0;
    const std::vector<int16_t>* list = nullptr;
    switch (code) {
    case Prop::SharingBaseA: case Prop::SharingLastA: case Prop::SharingEntryA: list = &m->sharing_list_a; break;
    case Prop::SharingBaseB: case Prop::SharingLastB: case Prop::SharingEntryB: list = &m->sharing_list_b; break;
    default: return 0;
    }
    if (list->empty()) return 0;
    int16_t base = (*list)[0];
    int16_t covered = static_cast<int16_t>(list->size() - 1);
    switch (code) {
    case Prop::SharingBaseA: case Prop::SharingBaseB: return base;
    case Prop::SharingLastA: case Prop::SharingLastB: return static_cast<int16_t>(base + covered - 1);
    default: {
        int32_t k = static_cast<int32_t>(number) - base + 1;
        if (k < 1 || k > covered) return 0;
        return (*list)[k];
    }
    }
}
