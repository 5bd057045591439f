// The fuse cell matrix: a rectangle of cells, two bits a cell, each cell one
// character of an alphabet of at most four characters.
//
// The assembler's fuse array is a CellMatrix over "X- 0" ("X" an intact fuse,
// "-" a blown one); it must fit one counted block of at most 65530 bytes.
// Rows and columns are numbered from 1. In each byte the first column of a
// group of four is the most significant pair of bits.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "lib/mem.h"

struct CellMatrix {
    int16_t rows = 0;
    int16_t bytes_per_row = 0;  // columns / 4 + 1
    int16_t columns = 0;
    int16_t alphabet_length = 0;
    counted_vector<uint8_t> cells;  // rows x bytes_per_row
    std::string alphabet;
    // The four letters of each byte's cells, for whole-row reads of a full
    // alphabet; filled on the first such read.
    mutable std::array<std::array<char, 4>, 256> row_letters{};
    mutable bool row_letters_ready = false;
};

// Fatal 4040 when the alphabet has more than four characters or the cells do
// not fit one counted block; fatal 5020 when the fill is not in the alphabet.
CellMatrix* matrix_create(int16_t rows, int16_t columns, char fill, const char* alphabet);
// Fatal 5020 for a character outside the alphabet or a cell outside the matrix.
void matrix_set(CellMatrix* matrix, int16_t row, int16_t column, char character);
void matrix_set_row(CellMatrix* matrix, int16_t row, char character);
// Fatal 5020 outside the matrix or for a stored index beyond the alphabet.
char matrix_get(const CellMatrix* matrix, int16_t row, int16_t column);
// The characters of a whole row, as matrix_get gives them one by one (the
// writers of the map and the listing go over every fuse).
void matrix_get_row(const CellMatrix* matrix, int16_t row, std::string& cells);
void matrix_free(CellMatrix* matrix);
int16_t matrix_rows(const CellMatrix* matrix);
int16_t matrix_columns(const CellMatrix* matrix);
