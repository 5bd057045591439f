// Loader of the device description file "PALPDF.PDF" (found through the
// data path): load_device reads one device's block into the one current
// device record of the run.
//
// Consistency complaints about the description file ("... call NORDAX") go
// straight to the screen; they change neither the counts nor the exit code.
#pragma once

#include <cstdint>
#include <string>

#include "fusegen/device_record.h"

// Loads the device record named name (upper-cased in place; an entry name that
// the request begins with matches). 0 loaded, 1 "PALPDF.PDF" cannot be opened,
// 2 not in the directory (one error counted without a message), 3 format error.
int16_t load_device(std::string& name);
// True when "PALPDF.PDF" in the current directory has an entry of exactly this name.
bool device_file_has(const char* name);
void free_device();
// The token reader of the loader: "%d", "%ld" and the line skip, which
// advances the line counter only when it meets a line end.
int16_t pdf_read_int();
int32_t pdf_read_long();
void pdf_skip_line();
const DeviceHandle& device_handle();
// The name the record was loaded under (upper-cased); empty when none.
const std::string& device_record_name();
// The macrocell of that number, for the generic-array preparation that
// changes term count, first row, TRST row and output storage; null when none.
MacrocellRecord* device_macrocell(int16_t number);
// The first input-column entry of the pin; null when none.
PalDeviceRecord::InputColumn* device_input_column(int16_t pin);
// The output-bank group of tag 4010; null when the device has none.
OutputBankGroup* device_output_banks();
