// The suite's heap manager.
//
// Memory comes from DOS (platform/dos_memory.h) in segments of 64 KB; blocks
// are carved out by best fit, each segment keeps an address-ordered free
// list, and every segment header carries a check word. Optional consistency
// checks run around every operation; every inconsistency is a numbered error
// that goes to the error hook (by default a diagnostic dump, a key wait and
// exit code 255). Offsets inside a segment are 16-bit, as the segment and
// block headers store them:
//
//   segment: +0 next segment (paragraph), +2 last offset, +4 check word,
//            +6 free head, +8 first block
//   block:   +0 size with header (bit 0: in use), +2 back link,
//            +4 next free (free blocks) / the caller's data (used blocks)
//
// Blocks are 2-byte aligned, as on the machine the layout was made for; a
// caller that stores wider types uses CountedAllocator (lib/mem.h).
#pragma once

#include <cstdint>
#include <functional>

// Check flags.
enum : uint8_t {
    ZM_CHECK_BEFORE_ALLOC = 0x02,
    ZM_CHECK_AFTER_ALLOC = 0x04,
    ZM_CHECK_BEFORE_FREE = 0x08,
    ZM_CHECK_AFTER_FREE = 0x10,
    ZM_VALIDATE_POINTERS = 0x20,
};

// Error codes; a DOS refusal to take a segment back carries the DOS error
// number instead.
enum : uint8_t {
    ZM_ERR_TOO_LARGE = 129,
    ZM_ERR_FREE_ORDER = 130,
    ZM_ERR_FREE_IN_USE = 131,
    ZM_ERR_DOS_REFUSED = 132,
    ZM_ERR_PAST_SEGMENT = 133,
    ZM_ERR_BAD_POINTER = 134,
    ZM_ERR_BACK_LINK = 135,
    ZM_ERR_PAST_LAST = 136,
    ZM_ERR_NOT_IN_USE = 137,
    ZM_ERR_CHECK_WORD = 138,
    ZM_ERR_PRODUCT = 139,
    ZM_ERR_NODE_IN_USE = 140,
    ZM_ERR_FREE_LIST = 141,
    ZM_ERR_RELEASE_BACK_LINK = 142,
    ZM_ERR_FIRST_BLOCK = 144,
    ZM_ERR_NOT_IN_CHAIN = 145,
    ZM_ERR_ZERO = 146,
    ZM_ERR_LIST_PAST_END = 147,
};

// The record of the last error, for the report.
struct ZmLastError {
    uint8_t code = 0;
    uint16_t values[5] = {0, 0, 0, 0, 0};  // shown as BX CX DX SI DI
};

using ZmErrorHook = void (*)(uint8_t code);

void* zm_malloc(uint16_t size);
void* zm_calloc(uint16_t count, uint16_t size);
void* zm_realloc(void* block, uint16_t new_size);
// What the counted allocator does for a block that must start on an
// `alignment` boundary: zm_calloc(count, size), and when that block starts
// elsewhere and `padded` is not 0, zm_free of it and zm_calloc(1, padded).
// The result is the block kept (null when the allocation that was to be
// kept failed), *padded_taken whether it is the padded one, *block_bytes
// (when given) its size as zm_block_size gives it. The heap, its
// counts and its errors end as that sequence leaves them; a block that would
// only be released again is not taken when its release is known to leave
// every header as it was.
void* zm_calloc_aligned(uint16_t count, uint16_t size, uint16_t alignment, uint16_t padded, bool* padded_taken,
                        uint16_t* block_bytes = nullptr);
// zm_block_size(block) into *size, then zm_free(block): what the counted
// allocator does to give a block back, with the block looked up once.
int16_t zm_free_counted(void* block, uint16_t* size);
int16_t zm_free(void* block);
uint16_t zm_block_size(void* block);

void zm_take_debug_switch(int& argc, char** argv);
void zm_set_full_checking();
void zm_set_flags(uint8_t clear_mask, uint8_t set_mask);
void zm_set_segment_size(uint16_t bytes);
int16_t zm_release_all();
uint16_t zm_segment_count();

// Hooks: zm_exit_silent ends with exit code 250; zm_error_report prints the
// dump and ends as the running program's profile says.
void zm_exit_silent(uint8_t code);
void zm_error_report(uint8_t code);
void zm_set_error_hook(ZmErrorHook hook);
ZmErrorHook zm_error_hook();
uint8_t zm_flags();
const ZmLastError& zm_last_error();
uint16_t zm_operation_count();
uint16_t zm_allocation_count();
uint16_t zm_release_count();

// Runs the full consistency check now: 0 when the heap is sound, else the
// error code (raised through the hook as any other error).
uint8_t zm_check_heap();

// The segment (paragraph) and in-segment offset of a block's data; 0 for a
// pointer outside every segment of the heap.
uint16_t zm_segment_of(const void* block);
uint16_t zm_offset_of(const void* block);
// Visits every block of every segment in chain order: segment, block offset,
// size with header, in use.
void zm_walk(const std::function<void(uint16_t segment, uint16_t offset, uint16_t size, bool used)>& visit);

// A word of a segment's headers, read and written as the manager does (so
// that diagnostics and tests may look at the headers of a checked build).
uint16_t zm_peek_word(uint16_t segment, uint16_t offset);
void zm_poke_word(uint16_t segment, uint16_t offset, uint16_t value);

// Called by every allocation and resize with the block size it needs and the
// free block its search chose (segment and block offset), or segment 0 when
// none holds it and a new segment is to be asked for (tests only).
using ZmChoiceObserver = void (*)(uint16_t need, uint16_t segment, uint16_t block);
void zm_set_choice_observer_for_test(ZmChoiceObserver observer);

// Back to the empty heap of program start: every segment returned, no hook,
// no flags, counts 0, 64 KB segments (tests only).
void zm_reset_for_test();
