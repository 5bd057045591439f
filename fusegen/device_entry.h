// The design's device in the device tables of "parse.msg", kept apart from
// the device description record so that the two record types never meet in
// one translation unit.
#pragma once

#include <cstdint>
#include <string>

// 0 found (name and assembler flag filled), -1 no "parse.msg", -2 no such device.
int16_t lookup_device_entry(int16_t number, std::string& name, std::string& assembler_flag);
