// A GoogleTest fixture for tests that read tree files: a fresh temporary
// directory, and the tree reader, the symbol tables and the program profile
// back at the state of a new program run before and after each test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_root.h"
#include "tests/support/tree_writer.h"

namespace vantor_test {

// Back to the state of a fresh run: tree_reset, one-item mode off, empty
// symbol tables, no program profile.
void reset_tree_library();

struct TreeFileTest : ::testing::Test {
    TempDir dir;
    void SetUp() override { reset_tree_library(); }
    void TearDown() override { reset_tree_library(); }
    // Writes the design as <dir>/VANTOR2.TRE and names it to the reader.
    std::string use(const tree_writer::Design& design);
    // Writes literal lines (CR LF added) and names the file to the reader.
    std::string use_lines(const std::vector<std::string>& lines);
    // Names a file of tests/fixtures/trees/ (copied into the directory).
    std::string use_fixture(const std::string& name);
};

}  // namespace vantor_test
