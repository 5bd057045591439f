// The suite's version banner: "VANTOR4  ", the program name and the running
// program's release text, then the notice line and one empty line. Printed
// at the head of every log and of some listings and fuse maps.
#pragma once

#include <cstdio>
#include <string>

void banner_print(std::FILE* file, const std::string& program_name);
// The release text of the running program (lib/profile.h), three blanks first.
const char* banner_release_text();
// The fixed notice line, without its newline.
const char* banner_notice();
// The whole banner as banner_print writes it.
std::string banner_text(const std::string& program_name);
