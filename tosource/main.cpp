// TOSOURCE: writes a tree file back as design text.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lib/heap.h"
#include "lib/messages.h"
#include "lib/profile.h"
#include "tosource/converter.h"

int main(int argc, char** argv) {
    program_profile_set(VantorProgram::Tosource);
    zm_take_debug_switch(argc, argv);
    const std::vector<std::string> args(argv + 1, argv + argc);

    SrcRun run;
    try {
        src_open_messages(run, args);
        src_choose_files(run);
        src_convert_design(run);
    } catch (const MsgFatalJump&) {
    }
    src_close_run(run);
    // Every file is closed by now. The library's process-wide records are
    // not torn down one by one at exit: their blocks belong to the heap
    // manager, whose own storage may already be gone by then.
    std::fflush(nullptr);
    std::_Exit(src_exit_code());
}
