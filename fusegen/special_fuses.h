// The architecture (special) fuses: output polarity, register bypass,
// tri-state control, product-term sharing, feedback, clock selection, the
// generic-array mode bits, the signature and others. Three passes after the
// product-term rows are placed: the creation pass makes one entry per fuse
// of the device description in the special-fuse store with its unprogrammed
// cells, the programming pass sets the cells from the design's equations,
// and the output-bank pass decides the bank fuses of the description.
#pragma once

#include <cstdint>
#include <string>

void generate_special_fuses();
void program_special_fuses();
void program_output_banks();

// The bits of a SIGNATURE or COLLECTOR text, least significant first;
// false when the text is neither a number nor (allow_characters) plain
// characters. Warnings 6160 / 6210 (decimal out of range) are the caller's.
struct SpecialBits {
    bool ok = false;
    bool decimal_out_of_range = false;
    std::string bits;  // "1" and "0", least significant first
};
SpecialBits special_text_bits(const std::string& text, bool allow_characters, int16_t fuse_count);
