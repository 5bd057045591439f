#include "lib/banner.h"

#include "lib/profile.h"

const char* banner_release_text() {
    switch (program_profile()) {
    case VantorProgram::Fusegen: return "   - MARKET RELEASE 1.5a (8-20-92)";
    case VantorProgram::Seqfuse: return "   - MARKET RELEASE 1.3c (1-3-92)";
    default: return "   - MARKET RELEASE 1.5 (7-10-92)";
    }
}

const char* banner_notice() { return "Copyright (C) 1992 NORDAX CAD Software.  All rights reserved."; }

std::string banner_text(const std::string& program_name) {
    std::string text = "VANTOR4  ";
    text += program_name;
    text += banner_release_text();
    text += "\n";
    text += banner_notice();
    text += "\n\n";
    return text;
}

void banner_print(std::FILE* file, const std::string& program_name) {
    if (!file) return;
    std::fputs(banner_text(program_name).c_str(), file);
}
