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
};

// Every value a byte of cells can hold, for tables built over them.
using ByteTable = std::array<uint8_t, 256>;

// Fatal 4040 when the alphabet has more than four characters or the cells do
// not fit one counted block; fatal 5020 when the fill is not in the alphabet.
CellMatrix* matrix_create(int16_t rows, int16_t columns, char fill, const char* alphabet);
// Fatal 5020 for a character outside the alphabet or a cell outside the matrix.
void matrix_set(CellMatrix* matrix, int16_t row, int16_t column, char character);
void matrix_set_row(CellMatrix* matrix, int16_t row, char character);
// Where character stands in the alphabet; -1 when it is not in it.
int16_t matrix_letter_index(const CellMatrix* matrix, char character);
// matrix_set_row with the letter given by its matrix_letter_index; the
// same checks and faults.
void matrix_set_row_index(CellMatrix* matrix, int16_t row, int16_t index);
// Fatal 5020 for the cell (row, column).
[[gnu::cold]] void matrix_cell_fault(int16_t row, int16_t column);
// matrix_set with the letter given by its matrix_letter_index, for callers
// that set many cells to one letter: the same checks and the same faults.
inline void matrix_set_index(CellMatrix* matrix, int16_t row, int16_t column, int16_t index) {
    if (index < 0 || row < 1 || row > matrix->rows || column < 1 || column > matrix->columns)
        matrix_cell_fault(row, column);
    // Column c (from 0) is pair c % 4 of its byte, the first the most significant.
    const unsigned c = static_cast<unsigned>(column - 1);
    uint8_t& byte =
        matrix->cells[static_cast<size_t>(row - 1) * static_cast<size_t>(matrix->bytes_per_row) + (c >> 2)];
    const unsigned shift = 6 - 2 * (c & 3u);
    byte = static_cast<uint8_t>((byte & ~(3u << shift)) | (static_cast<unsigned>(index) << shift));
}
// Fatal 5020 outside the matrix or for a stored index beyond the alphabet.
char matrix_get(const CellMatrix* matrix, int16_t row, int16_t column);
// The characters of a whole row, as matrix_get gives them one by one.
void matrix_get_row(const CellMatrix* matrix, int16_t row, std::string& cells);
// The packed bytes of a whole row (columns / 4 whole bytes, then the byte
// of the last columns), after the checks matrix_get_row makes: fatal 5020
// for a row outside the matrix or for a stored index beyond the alphabet in
// any of its columns. Null for a matrix without columns. The writers of the
// map and the listing go over every fuse this way, a byte at a time.
const uint8_t* matrix_row_bytes_checked(const CellMatrix* matrix, int16_t row);
inline const uint8_t* matrix_row_bytes(const CellMatrix* matrix, int16_t row) {
    // A full alphabet has a letter for every stored index: only the row needs checking.
    if (matrix->alphabet_length == 4 && matrix->columns >= 1 && row >= 1 && row <= matrix->rows)
        return matrix->cells.data() + static_cast<size_t>(row - 1) * static_cast<size_t>(matrix->bytes_per_row);
    return matrix_row_bytes_checked(matrix, row);
}
// For each byte value, bit k (k = 0 to 3) set when the cell of column k + 1
// of its group holds a letter for which `pick` is true. Cells whose index
// lies beyond the alphabet count as picked: checked rows never show them.
ByteTable matrix_byte_masks(const CellMatrix* matrix, bool (*pick)(char letter));
void matrix_free(CellMatrix* matrix);
int16_t matrix_rows(const CellMatrix* matrix);
int16_t matrix_columns(const CellMatrix* matrix);
