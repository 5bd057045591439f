#include "lib/banner.h"

#include <gtest/gtest.h>

#include "lib/profile.h"
#include "tests/support/temp_root.h"
#include "platform/dos_file.h"

namespace {

TEST(Banner, ReleaseTextOfEachProgram) {
    struct Case {
        VantorProgram program;
        const char* name;
        const char* first_line;
    } cases[] = {
        {VantorProgram::Fusegen, "PAL ASSEMBLER", "VANTOR4  PAL ASSEMBLER   - MARKET RELEASE 1.5a (8-20-92)"},
        {VantorProgram::Vecstep, "VECSTEP", "VANTOR4  VECSTEP   - MARKET RELEASE 1.5 (7-10-92)"},
        {VantorProgram::Tosource, "TOSOURCE", "VANTOR4  TOSOURCE   - MARKET RELEASE 1.5 (7-10-92)"},
        {VantorProgram::Backanno, "BACKANNO", "VANTOR4  BACKANNO   - MARKET RELEASE 1.5 (7-10-92)"},
        {VantorProgram::Seqfuse, "SEQFUSE", "VANTOR4  SEQFUSE   - MARKET RELEASE 1.3c (1-3-92)"},
    };
    for (const Case& c : cases) {
        program_profile_set(c.program);
        EXPECT_EQ(banner_text(c.name), std::string(c.first_line) + "\n" + banner_notice() + "\n\n") << c.name;
    }
    program_profile_set(VantorProgram::None);
}

TEST(Banner, PrintedIntoATextFileItTakesThreeDosLines) {
    vantor_test::TempDir d;
    program_profile_set(VantorProgram::Vecstep);
    std::FILE* f = dos_fopen(d.file("x.log"), "w");
    ASSERT_NE(f, nullptr);
    banner_print(f, "VECSTEP");
    std::fputs("first report\n", f);
    std::fclose(f);
    program_profile_set(VantorProgram::None);
    EXPECT_EQ(d.read("x.log"), std::string("VANTOR4  VECSTEP   - MARKET RELEASE 1.5 (7-10-92)\r\n") + banner_notice() +
                                   "\r\n\r\nfirst report\r\n");
    std::string notice = banner_notice();
    EXPECT_FALSE(notice.empty());
    EXPECT_EQ(notice.find('\n'), std::string::npos);
}

}  // namespace
