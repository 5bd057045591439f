// DOS file services on Linux.
//
// The programs were written for DOS: "\" separates path components, names are
// found without regard to case, text files end lines with CR LF and may be
// ended early by a Ctrl-Z. Every file a program opens goes through here, so the
// DOS behaviour lives in one place.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>

// Turns a DOS name into the Linux path of an existing file or directory:
// "\" becomes "/", trailing blanks and a trailing "." of each component are
// dropped, and each component is matched exactly first, then without regard
// to case. A leading "C:" (the only drive) is dropped. A component that
// matches nothing is kept as written (lower-cased nowhere), so the result
// names where a new file would be created.
std::string dos_resolve_path(const std::string& dos_name);
// The same; when the name exists as written, *seen (when given) gets what
// lstat says of it and *was_seen is set, so that a caller need not look again.
std::string dos_resolve_path(const std::string& dos_name, struct stat* seen, bool* was_seen);

// Opens a file as DOS would. Modes as fopen: "r", "w", "a" are text modes
// (reading strips the CR of CR LF and stops at 0x1A; writing turns LF into
// CR LF); "rb", "wb", "ab", "r+b" are binary. Creating a file whose name
// differs only in case from an existing one reuses that file.
// Returns null when the file cannot be opened.
std::FILE* dos_fopen(const std::string& dos_name, const char* mode);

// Writes out every stream and cuts off the old contents that files opened
// "w" still hold past what was written over (they read as nothing to the
// stream, but another program would see them). Run before another program
// starts; the exit does it by itself.
void dos_settle_open_files();
// The same for a program ended by a signal: only the cutting, which is safe
// inside a signal handler (what the streams still hold is lost, as it would
// be anyway).
void dos_cut_open_files_now();

// Removes a file named the DOS way; 0 on success, -1 when it could not be removed.
int dos_remove(const std::string& dos_name);
// The rest of a stream's text, read straight into the string (no buffer in
// between, whose pages would be one more thing to fault in).
std::string dos_read_rest(std::FILE* f);
// The rest of a stream opened "rb", as a text stream would read it: nothing
// from the first Ctrl-Z on, and the CR of each CR LF dropped (a CR alone
// stays). Read straight into a buffer of about `size_hint` bytes that nothing
// clears first, and translated there.
struct DosTextBytes {
    std::unique_ptr<char[]> bytes;
    size_t size = 0;
};
DosTextBytes dos_read_text_bytes(std::FILE* f, size_t size_hint);

// 1 when a file of that DOS name exists.
int dos_file_exists(const std::string& dos_name);
