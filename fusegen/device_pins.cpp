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
int16_t device_highest_number() {
    if (!rec()) return 0;
    int16_t highest = rec()->pins;
    for (const auto& m : rec()->macrocells) highest = std::max(highest, m.number);
    return highest;
}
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

bool walk_meets(const std::vector<int16_t>* list, int16_t pin) {
    int16_t v = next_above_descending(list, 0);
    // Each step finds a larger value, so the walk ends within the list.
    size_t guard = 0;
    while (v != 0 && guard++ <= list->size()) {
        if (v == pin) return true;
        v = next_above_descending(list, v);
    }
    return false;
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
bool is_vcc(int16_t pin) { return walk_meets(pin_list(DevicePinList::Vcc), pin); }
bool is_gnd(int16_t pin) { return walk_meets(pin_list(DevicePinList::Gnd), pin); }
int16_t next_fourth(int16_t after) { return next_above_descending(pin_list(DevicePinList::Fourth), after); }
bool is_fourth(int16_t pin) { return walk_meets(pin_list(DevicePinList::Fourth), pin); }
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
    if (PalDeviceRecord::InputColumn* e = device_input_column(pin)) e->column = column;
}

int16_t next_shared_pair(int16_t from, int16_t* a, int16_t* b) {
    if (!rec()) return 0;
    const auto& cols = rec()->input_columns;
    int16_t highest = 0;
    for (const auto& e : cols) highest = std::max(highest, e.column);
    for (int16_t i = from == 0 ? 1 : from; i > 0 && i <= highest; ++i) {
        const PalDeviceRecord::InputColumn* first = nullptr;
        for (const auto& e : cols) {
            if (e.column != i) continue;
            if (!first) {
                first = &e;
                continue;
            }
            *a = first->pin;
            *b = e.pin;
            return i;
        }
    }
    return 0;
}

int16_t macrocell_pair(int16_t pin, int16_t* a, int16_t* b) {
    *b = 0;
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
            *a = first->number;
            *b = m.number;
            return r;
        }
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

bool device_record_is(const char* name) { return rec() && device_record_name() == name; }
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
