// The fuse listing (.XPT): the head shared with the JEDEC file, the device
// and chip lines, the error and warning totals, the product-term fuse map
// with its column header and the two product-term sharing columns, one
// SUMMARY table per kind of architecture fuse, the output-bank tables and
// the total number of blown fuses.
//
// Every write that fails is fatal 4220 with the listing's name, except the
// empty lines around the SUMMARY title and the total.
#pragma once

#include <cstdint>
#include <cstdio>

#include "fusegen/jedec_writer.h"

// The whole listing into job.stream; job.file_name names the listing (2030,
// 4220), job.fuses is the fuse array, the header items come from the job.
void write_listing(const JedecJob& job);

// The parts, each writing into the listing stream of write_listing and
// returning the number of blown cells it printed.
int16_t list_fuse_map(std::FILE* stream, const CellMatrix* fuses, const CellMatrix* sharing);
int16_t list_special_fuses(std::FILE* stream);
int16_t list_kind_table(std::FILE* stream);
int16_t list_kind_line(std::FILE* stream);
int16_t list_output_banks(std::FILE* stream);
