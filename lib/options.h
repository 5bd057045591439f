// The command-line option table.
//
// A program declares its option names (at most 18), the parser stores the
// value that follows each option, and the program asks for values completed
// with a default name and extension, whether an option was given, and
// whether two output names differ. Names match without regard to case, on
// the command line by prefix. An opening argument that does not begin with
// "-" is the value of "-in". The translator (profile Langconv) uses the
// variant in which every later plain argument is the value of "-out".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int16_t kOptMaxOptions = 18;

// Declares the table: copies the names, clears values and given flags. Names
// past the 18th are not declared (asking for one is the fault of an
// undeclared name). Returns the number of names declared.
int16_t opt_define(const std::vector<std::string>& names);
void opt_parse(int argc, const char* const* argv);
void opt_set(const std::string& text, const std::string& value);
std::string opt_value(const std::string& name, const std::string& default_name, const std::string& extension);
int16_t opt_given(const std::string& name);
int16_t opt_is_unique(const std::string& name);
// The translator's: clears the value of every other option whose value is
// this option's value.
void opt_clear_duplicates(const std::string& name);
// 1 once an argument beginning with "-" matched no declared option.
int16_t opt_bad_option();
// The stored value of an option, or null when it has none (the name must be declared).
const char* opt_stored_value(const std::string& name);

uint16_t opt_last_dot(const std::string& s);
int16_t opt_name_equal(const char* declared, const char* asked);
int16_t opt_name_prefix(const char* declared, const char* given, int16_t length);
std::string path_base_name(const std::string& path);

// The translator reports an undeclared option name with its own message 75:
// " ERROR >>  Invalid flag " and the name on the screen, then the handler
// that it installs (its help text), then exit code 1.
using OptInvalidFlagHandler = void (*)(const std::string& name);
void opt_set_invalid_flag_handler(OptInvalidFlagHandler handler);

// Back to the empty table of program start (tests only).
void opt_reset_for_test();
