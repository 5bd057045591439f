// The program that is running.
//
// The library behaves slightly differently for some programs (the banner's
// release text, the sequencer's message lookup, the line-table limit, the
// translator's option table and allocator). Each program's main sets its
// profile once before anything else; the library asks for it at run time.
#pragma once

enum class VantorProgram { None, Fusegen, Vecstep, Seqfuse, Tosource, Backanno, Langconv, Menu, Errhelp };

void program_profile_set(VantorProgram program);
VantorProgram program_profile();
