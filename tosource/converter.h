// TOSOURCE's run: the command line, the order in which the design's parts
// are read, written and released, and the closing trailer. Every failure is
// a fatal report; the exit code comes from the worst report.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "lib/tree_records.h"

struct SrcOptions {
    std::string tree_name = "VANTOR2.TRE";
    std::string output_name = "out.vnx";
    std::string log_name;           // empty: the messages go to the screen
    bool one_item = false;          // "-1eqn"
    bool output_name_missing = false;  // a "-vnx" as the last argument
};

// The arguments after the program name, the heap switches already taken.
SrcOptions src_parse_options(const std::vector<std::string>& args);

// 1 when two names given on the command line would open the same file
// (without regard to case, after the DOS name rules).
int16_t src_same_file(const std::string& a, const std::string& b);

struct SrcRun {
    SrcOptions options;
    std::FILE* output = nullptr;
    DesignSummary summary;
};

// Main sequence steps; a fatal report throws MsgFatalJump out of them.
void src_open_messages(SrcRun& run, const std::vector<std::string>& args);
void src_choose_files(SrcRun& run);
void src_convert_design(const SrcRun& run);
void src_close_run(SrcRun& run);
// 0 nothing reported, 2 warnings only, 1 errors or a fatal report.
int src_exit_code();
