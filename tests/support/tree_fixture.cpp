#include "tests/support/tree_fixture.h"

#include "lib/profile.h"
#include "lib/symbol_table.h"
#include "lib/tree_reader.h"

namespace vantor_test {

void reset_tree_library() {
    tree_reset_for_test();
    sym_reset_for_test();
    program_profile_set(VantorProgram::None);
}

std::string TreeFileTest::use(const tree_writer::Design& design) {
    std::string path = tree_writer::write_tree(dir.path(), design);
    EXPECT_EQ(tree_set_file_name(path.c_str()), 0);
    return path;
}

std::string TreeFileTest::use_lines(const std::vector<std::string>& lines) {
    std::string path = tree_writer::write_tree_lines(dir.path(), lines);
    EXPECT_EQ(tree_set_file_name(path.c_str()), 0);
    return path;
}

std::string TreeFileTest::use_fixture(const std::string& name) {
    std::string bytes = read_file(std::string(VANTOR_TEST_FIXTURES) + "/fixtures/trees/" + name);
    EXPECT_FALSE(bytes.empty()) << name;
    dir.write(name, bytes);
    std::string path = dir.file(name);
    EXPECT_EQ(tree_set_file_name(path.c_str()), 0);
    return path;
}

}  // namespace vantor_test
