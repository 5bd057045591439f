#include "fusegen/device_entry.h"

#include "lib/device_table.h"

int16_t lookup_device_entry(int16_t number, std::string& name, std::string& assembler_flag) {
    int16_t found = dev_find_by_number(number);
    if (found != DEV_FOUND) return found;
    name = dev_field(2);
    assembler_flag = dev_field(8);
    return found;
}
