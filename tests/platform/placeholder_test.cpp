#include <gtest/gtest.h>
#include "lib/profile.h"
TEST(Skeleton, ProfileStartsEmpty) { EXPECT_EQ(program_profile(), VantorProgram::None); }
