// The data path and the device tables file "parse.msg".
//
// Product data lives in the "dat" directory under the product root named by
// VANTOR. The device tables file lists one row of 15 fields per device (its
// number, name, pin count, which programs accept it, pin lists, triples and
// pairs); a lookup keeps one device's entry, process-wide, for the program
// to query field by field.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The path a data file is opened by: VANTOR (with or without its closing
// "\" or "/") followed by "dat" and the name; the bare name without VANTOR.
std::string data_file_path(const std::string& name);
// Opens a data file for reading in text mode; null when it does not open.
std::FILE* data_file_open(const std::string& name, const char* mode = "r");

// Reader limits of the device rows; a row that passes one is a bad row.
constexpr int kDevFieldLimits[15] = {3, 14, 3, 3, 3, 3, 3, 3, 3, 2, 3, 3, 4, 4, 3};
constexpr int kDevMaxPinList = 10;
constexpr int kDevMaxTriples = 300;
constexpr int kDevMaxPairs = 40;

struct DeviceEntry {
    std::array<std::string, 15> fields;  // fields 1 to 15 as text
    std::vector<int16_t> first_pins, second_pins;
    std::vector<int16_t> triple_first, triple_second, triple_third;
    std::vector<int16_t> pair_first, pair_second;
};

// Results of the lookups.
enum : int16_t { DEV_FOUND = 0, DEV_NO_FILE = -1, DEV_NOT_FOUND = -2 };

int16_t dev_find_by_number(int16_t number);
int16_t dev_find_by_name(const std::string& name);
// Keys 1 to 13: the text of that field; 15 and 16: the first and second pin
// list as blank-separated numbers; any other key "NO".
std::string dev_field(int16_t key);
// Key 17: the second values of the triples; 18: their first values; any
// other key an empty list.
std::vector<int16_t> dev_list(int16_t key);
int16_t dev_in_first_list(int16_t pin);
int16_t dev_in_second_list(int16_t pin);
int16_t dev_any_second();
int16_t dev_any_third();
int16_t dev_first_by_second(int16_t value);
int16_t dev_first_by_third(int16_t value);
int16_t dev_second_by_first(int16_t value);
int16_t dev_third_by_first(int16_t value);
int16_t dev_pair_second(int16_t value);
// The kept device.
const DeviceEntry& dev_entry();

// A device row read in its typed form from a named section of "parse.msg".
struct DeviceRecord {
    std::string name;         // at most 14 characters
    int16_t number = 0;
    int16_t pins = 0;         // field 3
    int16_t field4 = 0;
    int16_t first_count = 0;  // field 10
    int16_t second_count = 0; // field 11
    int16_t has_lists = 0;    // field 13 is "YES"
    int16_t triple_count = 0; // field 14
    std::array<int16_t, 20> first_pins{};
    std::array<int16_t, 20> second_pins{};
};
// Looks for the section whose "#" line names `section` (a section named END
// ends the search) and, in it, the row of the device named `device` (without
// regard to case). Results as dev_find_by_number.
int16_t dev_load_record(const std::string& section, const std::string& device, DeviceRecord& record);

// Forgets the kept device (tests only).
void dev_reset_for_test();
