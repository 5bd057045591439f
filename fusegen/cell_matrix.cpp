// The fuse cell matrix: two bits a cell, in one counted block.

#include "fusegen/cell_matrix.h"

#include <algorithm>
#include <cstring>

#include "lib/messages.h"

namespace {

constexpr int32_t kMaxBlock = 65530;

int16_t alphabet_index(const CellMatrix* m, char character) {
    const char* letters = m->alphabet.data();
    const int16_t length = m->alphabet_length;
    for (int16_t i = 0; i < length; ++i)
        if (letters[i] == character) return i;
    return -1;
}

bool in_bounds(const CellMatrix* m, int16_t row, int16_t column) {
    return row >= 1 && row <= m->rows && column >= 1 && column <= m->columns;
}

// The byte of cell (row, column) and the shift of its two bits: the first
// column of each group of four is the most significant pair.
size_t cell_byte(const CellMatrix* m, int16_t row, int16_t column) {
    return static_cast<size_t>(row - 1) * m->bytes_per_row + static_cast<size_t>((column - 1) / 4);
}
int cell_shift(int16_t column) { return 6 - 2 * ((column + 3) % 4); }

}  // namespace

// Kept out of line: the cell accessors run once for every fuse of a map.
[[gnu::noinline, gnu::cold]] void matrix_cell_fault(int16_t row, int16_t column) { msg_fatal(1, 5020, row, column); }

int16_t matrix_letter_index(const CellMatrix* m, char character) { return alphabet_index(m, character); }

CellMatrix* matrix_create(int16_t rows, int16_t columns, char fill, const char* alphabet) {
    size_t length = alphabet ? std::strlen(alphabet) : 0;
    if (length < 1 || length > 4 || rows < 0 || columns < 0) msg_fatal(1, 4040);
    int32_t bytes_per_row = columns / 4 + 1;
    int32_t bytes = static_cast<int32_t>(rows) * bytes_per_row;
    if (bytes > kMaxBlock) msg_fatal(1, 4040);
    auto* m = new CellMatrix;
    m->rows = rows;
    m->columns = columns;
    m->bytes_per_row = static_cast<int16_t>(bytes_per_row);
    m->alphabet_length = static_cast<int16_t>(length);
    m->alphabet.assign(alphabet, length);
    try {
        if (bytes > 0) m->cells.assign(static_cast<size_t>(bytes), 0);
        // Zeroed cells already hold the alphabet's first letter; any other
        // fill, one outside the alphabet included, goes into the first row,
        // whose bytes then repeat over the others.
        if (alphabet_index(m, fill) != 0 && rows >= 1 && columns >= 1) {
            matrix_set_row(m, 1, fill);
            uint8_t* all = m->cells.data();
            const size_t total = static_cast<size_t>(bytes);
            for (size_t filled = static_cast<size_t>(bytes_per_row); filled < total;) {
                const size_t n = std::min(filled, total - filled);
                std::memcpy(all + filled, all, n);
                filled += n;
            }
        }
    } catch (...) {
        delete m;
        throw;
    }
    return m;
}

void matrix_set(CellMatrix* m, int16_t row, int16_t column, char character) {
    matrix_set_index(m, row, column, alphabet_index(m, character));
}

void matrix_set_row(CellMatrix* m, int16_t row, char character) {
    if (m->columns < 1) return;
    matrix_set_row_index(m, row, alphabet_index(m, character));
}

void matrix_set_row_index(CellMatrix* m, int16_t row, int16_t index) {
    if (m->columns < 1) return;
    if (index < 0 || !in_bounds(m, row, 1)) msg_fatal(1, 5020, row, 1);
    // Whole groups of four cells a byte at a time; the bits past the last
    // column stay as they are.
    uint8_t* bytes = m->cells.data() + cell_byte(m, row, 1);
    const int16_t groups = m->columns / 4;
    const uint8_t pattern = static_cast<uint8_t>(index * 0x55);
    std::memset(bytes, pattern, static_cast<size_t>(groups));
    if (const int rest = m->columns % 4) {
        const uint8_t mask = static_cast<uint8_t>(0xFF00u >> (2 * rest));
        bytes[groups] = static_cast<uint8_t>((bytes[groups] & ~mask) | (pattern & mask));
    }
}

char matrix_get(const CellMatrix* m, int16_t row, int16_t column) {
    if (!in_bounds(m, row, column)) matrix_cell_fault(row, column);
    int index = (m->cells[cell_byte(m, row, column)] >> cell_shift(column)) & 3;
    if (index >= m->alphabet_length) matrix_cell_fault(row, column);
    return m->alphabet[index];
}

const uint8_t* matrix_row_bytes_checked(const CellMatrix* m, int16_t row) {
    if (m->columns < 1) return nullptr;
    if (!in_bounds(m, row, 1)) matrix_cell_fault(row, 1);
    const uint8_t* bytes = m->cells.data() + cell_byte(m, row, 1);
    const unsigned letters = static_cast<unsigned>(m->alphabet_length);
    // With four letters every stored index names one.
    if (letters < 4) {
        const unsigned columns = static_cast<unsigned>(m->columns);
        for (unsigned c = 0; c < columns; ++c)
            if (((bytes[c >> 2] >> (6 - 2 * (c & 3))) & 3u) >= letters) matrix_cell_fault(row, static_cast<int16_t>(c + 1));
    }
    return bytes;
}

ByteTable matrix_byte_masks(const CellMatrix* m, bool (*pick)(char letter)) {
    unsigned picked[4];
    for (int16_t i = 0; i < 4; ++i)
        picked[i] = i >= m->alphabet_length || pick(m->alphabet[static_cast<size_t>(i)]) ? 1u : 0u;
    // Two cells (four bits) at a time, the first cell in the high pair.
    uint8_t pair[16], pair_high[16];
    for (unsigned p = 0; p < 16; ++p) {
        pair[p] = static_cast<uint8_t>(picked[p >> 2] | picked[p & 3u] << 1);
        pair_high[p] = static_cast<uint8_t>(pair[p] << 2);
    }
    ByteTable masks;
    for (unsigned high = 0; high < 16; ++high)
        for (unsigned low = 0; low < 16; ++low)
            masks[high << 4 | low] = static_cast<uint8_t>(pair[high] | pair_high[low]);
    return masks;
}

void matrix_get_row(const CellMatrix* m, int16_t row, std::string& cells) {
    cells.clear();
    const uint8_t* bytes = matrix_row_bytes(m, row);
    if (!bytes) return;
    const unsigned columns = static_cast<unsigned>(m->columns);
    cells.resize(columns);
    for (unsigned c = 0; c < columns; ++c) cells[c] = m->alphabet[(bytes[c >> 2] >> (6 - 2 * (c & 3))) & 3u];
}

void matrix_free(CellMatrix* m) { delete m; }
int16_t matrix_rows(const CellMatrix* m) { return m ? m->rows : 0; }
int16_t matrix_columns(const CellMatrix* m) { return m ? m->columns : 0; }
