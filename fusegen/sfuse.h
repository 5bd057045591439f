// The special-fuse store: the architecture fuses of a design, grouped by
// special-fuse kind.
//
// Each entry holds its first fuse number, one cell per consecutive fuse ("X"
// intact, "-" blown), the pin it belongs to and the name by which the
// generation finds it again. The listing reads the store kind by kind; the
// JEDEC writer merges every group into one list sorted by fuse number and
// reads it as one stream of fuse characters, followed by the fuse characters
// of the output-bank records of the device.
#pragma once

#include <cstdint>
#include <string>

void sfuse_init();
bool sfuse_use_kind(int16_t kind);
bool sfuse_find_kind(int16_t kind);
int16_t sfuse_current_kind();
bool sfuse_first_group();
bool sfuse_next_group();
// The current kind's listing label; 28 blanks (and a complaint on the screen
// for a kind outside the table) otherwise.
std::string special_fuse_label();
void sfuse_free();

bool sfuse_add(int16_t fuse, const char* cells, int16_t pin);
bool sfuse_find_name(const char* name);
void sfuse_set_name(const char* text);
bool sfuse_first_entry();
bool sfuse_next_entry();
std::string sfuse_cells();
std::string sfuse_name();
int16_t sfuse_pin();
int16_t sfuse_fuse();  // the cursor entry's first fuse number (0 without one)
char sfuse_cell(int16_t i);
bool sfuse_set_cell(int16_t i, char c);
void sfuse_sort_by_name();

bool sfuse_merge();
void sfuse_sort_by_fuse();
// The next fuse character of the merged store; a blank ends the stream.
char next_special_fuse_char();
