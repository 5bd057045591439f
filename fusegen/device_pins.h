// The device's pin lists and pairs: sizes and options of the current
// device record, its VCC, GND and numbered pin lists, input columns,
// macrocell pairs and sharing lists. All answer 0 (or false) when no device
// is loaded.
#pragma once

#include <cstdint>
#include <string_view>

#include "fusegen/device_record.h"

int16_t device_pins();
int16_t device_rows();
int16_t device_row_fuses();
int16_t device_fuse_count();
bool device_has(int16_t bit);  // bit 1: the device has a fuse map
int16_t device_highest_number();
int16_t device_option(int16_t mask);
int16_t device_option_word1();
int16_t device_option_word2();
int16_t device_polarity_sense();
bool pin_class_free(int16_t mask);
int16_t device_sg_fuse(int16_t which);  // Prop::Sg0Fuse, Prop::Sg1Fuse

int16_t next_vcc(int16_t after);
int16_t next_gnd(int16_t after);
bool is_vcc(int16_t pin);
bool is_gnd(int16_t pin);
int16_t next_fourth(int16_t after);
bool is_fourth(int16_t pin);
// Takes the lists and numbers of the record just loaded (or freed) for the
// questions above and device_highest_number.
void device_pins_index();
int16_t next_ordered(int16_t after);
int16_t next_turbo_row(int16_t after);
int16_t next_in_list5(int16_t after);
int16_t list6_before(int16_t value);

// The pin lists list_has can search.
enum class DevicePinList { Vcc, Gnd, Fourth, List5, List6, List7 };
int16_t list_has(int16_t value, DevicePinList list);

int16_t pair_second(int16_t pin);
void pair_set_second(int16_t pin, int16_t column);
int16_t next_shared_pair(int16_t from, int16_t* a, int16_t* b);
int16_t macrocell_pair(int16_t pin, int16_t* a, int16_t* b);
// To be called after the first rows of the loaded record's macrocells
// change, which moves their pairs.
void macrocell_rows_changed();
bool macrocell_has_flag_b(int16_t pin);
// The names are literals: their lengths are known where they are written.
bool device_record_is(std::string_view name);
bool device_record_is_19N6();
int16_t sharing_list(int16_t code, int16_t pin, int16_t number);
