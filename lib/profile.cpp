#include "lib/profile.h"

namespace {
VantorProgram current_program = VantorProgram::None;
}

void program_profile_set(VantorProgram program) { current_program = program; }
VantorProgram program_profile() { return current_program; }
