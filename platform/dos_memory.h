// DOS memory blocks.
//
// The heap manager takes its 64 KB segments from DOS, block by block, in
// paragraphs of 16 bytes, and asks DOS for its largest free block when a full
// segment is refused. Here DOS memory is a bounded arena of paragraphs whose
// size is fixed per run (VANTOR_DOS_MEMORY, in KB) or by a test, so that
// running out of memory happens where a test wants it. Block addresses are
// 16-bit paragraph numbers; 0 is never a block.
#pragma once

#include <cstdint>

// DOS error numbers of the memory functions.
enum : uint16_t {
    DOS_ERR_ARENA_TRASHED = 7,
    DOS_ERR_NO_MEMORY = 8,
    DOS_ERR_BAD_BLOCK = 9,
};

// Allocates a block of `paragraphs`. Returns its paragraph number, or 0 when
// there is no free run that long; then *largest_free (when given) receives
// the size in paragraphs of the largest free block and *error the DOS error.
uint16_t dos_mem_allocate(uint16_t paragraphs, uint16_t* largest_free = nullptr, uint16_t* error = nullptr);
// Returns a block to DOS: 0 done, else the DOS error number (9 for an
// address that is not the start of an allocated block).
uint16_t dos_mem_release(uint16_t segment);
// Grows or shrinks a block in place: 0 done, else the DOS error number (8
// when the block cannot grow; *largest_possible then gets its largest size).
uint16_t dos_mem_resize(uint16_t segment, uint16_t paragraphs, uint16_t* largest_possible = nullptr);
// The size in paragraphs of the largest free block.
uint16_t dos_mem_largest_free();
// Paragraphs held by allocated blocks.
uint32_t dos_mem_in_use();
// Number of allocated blocks.
uint32_t dos_mem_block_count();

// The arena's lookup tables, filled when the arena is set up (at its first
// use). The heap manager asks the three lookups below on every block access,
// so they are inline reads of these tables.
struct DosMemTables {
    const uint16_t* owner = nullptr;   // first paragraph of the block holding each paragraph; 0: free
    const uint16_t* length = nullptr;  // paragraphs of the block that starts at each paragraph
    uint8_t* base = nullptr;           // host address of the arena's first paragraph
};
inline DosMemTables dos_mem_tables;
constexpr uint32_t DOS_MEM_FIRST_PARAGRAPH = 0x1000;
constexpr uint32_t DOS_MEM_MAX_PARAGRAPHS = 0x10000 - DOS_MEM_FIRST_PARAGRAPH;
// Sets the arena up and returns its tables.
const DosMemTables& dos_mem_set_up();
inline const DosMemTables& dos_mem_ready() { return dos_mem_tables.owner ? dos_mem_tables : dos_mem_set_up(); }

// The host address of a paragraph of an allocated block; null when the
// paragraph lies in no allocated block. A paragraph's address is the same
// for the whole run, whichever block holds it.
inline uint8_t* dos_mem_address(uint16_t segment) {
    const DosMemTables& t = dos_mem_ready();
    return t.owner[segment] ? t.base + (segment - DOS_MEM_FIRST_PARAGRAPH) * 16u : nullptr;
}
// The size in bytes of the allocated block that starts at `segment`; 0 when
// no block starts there.
inline uint32_t dos_mem_block_bytes(uint16_t segment) { return dos_mem_ready().length[segment] * 16u; }
// The paragraph number of the allocated block that holds `p`, and the byte
// offset of `p` inside it; 0 when `p` lies in no allocated block.
inline uint16_t dos_mem_block_of(const void* p, uint32_t* offset = nullptr) {
    const DosMemTables& t = dos_mem_ready();
    auto* b = static_cast<const uint8_t*>(p);
    if (!p || b < t.base || b >= t.base + DOS_MEM_MAX_PARAGRAPHS * 16u) return 0;
    uint32_t at = static_cast<uint32_t>(b - t.base);
    uint16_t first = t.owner[at / 16 + DOS_MEM_FIRST_PARAGRAPH];
    if (!first) return 0;
    if (offset) *offset = at - (first - DOS_MEM_FIRST_PARAGRAPH) * 16u;
    return first;
}

// Size of the arena in KB: VANTOR_DOS_MEMORY when set (read at the first
// use), else the default; at most what 16-bit paragraph numbers address.
uint32_t dos_mem_size_kb();
// The arena size that VANTOR_DOS_MEMORY asks for, else the default.
uint32_t dos_mem_kb_from_environment();
// Sets the arena size and drops every block (tests only).
void dos_mem_reset_for_test(uint32_t kb);
