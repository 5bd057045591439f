// The fuse cell matrix.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fusegen/cell_matrix.h"
#include "tests/fusegen/device_fixture.h"

TEST(CellMatrix, PacksFourCellsAByteFirstColumnHighest) {
    device_test::Env env;
    CellMatrix* m = matrix_create(1, 4, 'X', "X- 0");
    EXPECT_EQ(m->bytes_per_row, 2);
    EXPECT_EQ(m->cells.size(), 2u);
    matrix_set(m, 1, 4, '-');
    EXPECT_EQ(m->cells[0], 0x01);  // only bits 1-0 changed
    matrix_set(m, 1, 1, '0');
    EXPECT_EQ(m->cells[0], 0xC1);  // "0" is index 3, in bits 7-6
    EXPECT_EQ(matrix_get(m, 1, 1), '0');
    EXPECT_EQ(matrix_get(m, 1, 2), 'X');
    EXPECT_EQ(matrix_get(m, 1, 4), '-');
    matrix_free(m);
}

TEST(CellMatrix, NewMatrixReadsTheFillEverywhere) {
    device_test::Env env;
    CellMatrix* m = matrix_create(64, 40, '-', "X- 0");
    EXPECT_EQ(matrix_rows(m), 64);
    EXPECT_EQ(matrix_columns(m), 40);
    for (int16_t r = 1; r <= 64; ++r)
        for (int16_t c = 1; c <= 40; ++c) ASSERT_EQ(matrix_get(m, r, c), '-');
    matrix_set_row(m, 7, 'X');
    for (int16_t c = 1; c <= 40; ++c) EXPECT_EQ(matrix_get(m, 7, c), 'X');
    EXPECT_EQ(matrix_get(m, 6, 40), '-');
    EXPECT_EQ(matrix_get(m, 8, 1), '-');
    matrix_free(m);
}

// The whole-row reads and fills agree with the cell-by-cell ones, for row
// widths that end inside a byte and on a byte boundary, and leave the bits
// past the last column alone.
TEST(CellMatrix, RowsReadAndFilledWholeMatchTheCells) {
    device_test::Env env;
    for (int16_t columns : {1, 3, 4, 5, 32, 44, 45}) {
        CellMatrix* m = matrix_create(3, columns, 'X', "X- 0");
        for (int16_t c = 1; c <= columns; c += 3) matrix_set(m, 2, c, '-');
        if (columns >= 2) matrix_set(m, 2, 2, '0');
        if (columns >= 3) matrix_set(m, 2, 3, ' ');  // every letter of the alphabet in the row
        std::string row;
        for (int16_t r = 1; r <= 3; ++r) {
            matrix_get_row(m, r, row);
            ASSERT_EQ(row.size(), static_cast<size_t>(columns));
            for (int16_t c = 1; c <= columns; ++c)
                EXPECT_EQ(row[static_cast<size_t>(c - 1)], matrix_get(m, r, c)) << columns << " " << r << " " << c;
        }
        const std::vector<uint8_t> before(m->cells.begin(), m->cells.end());
        matrix_set_row(m, 3, '-');
        for (int16_t c = 1; c <= columns; ++c) EXPECT_EQ(matrix_get(m, 3, c), '-');
        // Only the cells of row 3 changed: the pad bits of its last byte did not.
        const size_t last = static_cast<size_t>(2 * m->bytes_per_row + m->bytes_per_row - 1);
        const int used = columns % 4;
        const uint8_t pad_mask = static_cast<uint8_t>(used == 0 ? 0xFF : 0xFF >> (2 * used));
        EXPECT_EQ(m->cells[last] & pad_mask, before[last] & pad_mask) << columns;
        for (size_t b = 0; b < 2u * static_cast<size_t>(m->bytes_per_row); ++b) EXPECT_EQ(m->cells[b], before[b]);
        matrix_free(m);
    }
}

TEST(CellMatrix, FaultsAreFatal) {
    struct Case {
        const char* what;
        void (*run)(CellMatrix*);
    };
    const Case cases[] = {
        {"set a character outside the alphabet", [](CellMatrix* m) { matrix_set(m, 1, 1, 'Q'); }},
        {"set row 0", [](CellMatrix* m) { matrix_set(m, 0, 1, 'X'); }},
        {"set beyond the last row", [](CellMatrix* m) { matrix_set(m, 3, 1, 'X'); }},
        {"set beyond the last column", [](CellMatrix* m) { matrix_set(m, 1, 6, 'X'); }},
        {"get column 0", [](CellMatrix* m) { matrix_get(m, 1, 0); }},
        {"get beyond the last row", [](CellMatrix* m) { matrix_get(m, 3, 5); }},
        {"read row 0 whole", [](CellMatrix* m) { matrix_row_bytes(m, 0); }},
        {"read beyond the last row whole", [](CellMatrix* m) {
             std::string row;
             matrix_get_row(m, 3, row);
         }},
    };
    for (const auto& c : cases) {
        device_test::Env env;
        CellMatrix* m = matrix_create(2, 5, 'X', "X-");
        testing::internal::CaptureStdout();
        EXPECT_THROW(c.run(m), MsgFatalJump) << c.what;
        std::string screen = testing::internal::GetCapturedStdout();
        EXPECT_NE(screen.find("outside the fuse array"), std::string::npos) << c.what;
        matrix_free(m);
    }
}

TEST(CellMatrix, StoredIndexBeyondAShortAlphabetIsFatal) {
    device_test::Env env;
    CellMatrix* m = matrix_create(1, 4, 'X', "X-");
    m->cells[0] = 0xFF;  // index 3 in every cell; the alphabet has two
    testing::internal::CaptureStdout();
    EXPECT_THROW(matrix_get(m, 1, 2), MsgFatalJump);
    // A whole-row read faults at the first such cell.
    m->cells[0] = 0x4C;  // indices 1, 0, 3, 0
    EXPECT_THROW(matrix_row_bytes(m, 1), MsgFatalJump);
    std::string screen = testing::internal::GetCapturedStdout();
    EXPECT_NE(screen.find("Fuse cell 1,3 outside"), std::string::npos) << screen;
    matrix_free(m);
}

// A fill other than the first letter is written into the first row and
// repeated over the others: every row holds it, and the bits past the last
// column stay clear.
TEST(CellMatrix, AnotherFillReachesEveryRowAndNoPadBits) {
    device_test::Env env;
    for (int16_t columns : {1, 3, 4, 5, 44})
        for (int16_t rows : {1, 2, 7}) {
            CellMatrix* m = matrix_create(rows, columns, ' ', "X- 0");
            for (int16_t r = 1; r <= rows; ++r) {
                for (int16_t c = 1; c <= columns; ++c)
                    ASSERT_EQ(matrix_get(m, r, c), ' ') << columns << " " << rows << " " << r << " " << c;
                const size_t last = static_cast<size_t>(r * m->bytes_per_row - 1);
                const int used = columns % 4;
                EXPECT_EQ(m->cells[last] & (0xFF >> (2 * used)), 0) << columns << " " << r;
            }
            matrix_free(m);
        }
}

TEST(CellMatrix, ImpossibleMatricesAreFatal4040) {
    device_test::Env env;
    testing::internal::CaptureStdout();
    EXPECT_THROW(matrix_create(1, 4, 'X', "X- 0Q"), MsgFatalJump);
    // 300 rows of 1000 columns cannot be one block of at most 65530 bytes.
    EXPECT_THROW(matrix_create(300, 1000, 'X', "X- 0"), MsgFatalJump);
    std::string screen = testing::internal::GetCapturedStdout();
    EXPECT_NE(screen.find("Out of memory"), std::string::npos);
}
