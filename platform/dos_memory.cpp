#include "platform/dos_memory.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define VANTOR_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define VANTOR_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define VANTOR_POISON(p, n) ((void)(p), (void)(n))
#define VANTOR_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

// The arena starts above paragraph 0 so that 0 can mean "no block", and ends
// where 16-bit paragraph numbers end.
constexpr uint32_t kFirstParagraph = DOS_MEM_FIRST_PARAGRAPH;
constexpr uint32_t kMaxParagraphs = DOS_MEM_MAX_PARAGRAPHS;
constexpr uint32_t kDefaultKb = kMaxParagraphs / 64;

struct Arena {
    bool configured = false;
    uint32_t paragraphs = 0;             // usable size
    std::unique_ptr<uint8_t[]> memory;   // backing store for the whole address range
    std::map<uint32_t, uint32_t> blocks; // first paragraph -> paragraphs
    // The first paragraph of the block that holds each paragraph (0: free),
    // so that finding a pointer's block costs the same however many blocks
    // there are; the heap asks it on every block access.
    // Taken zeroed from the system, so that pages no block reaches are never touched.
    std::unique_ptr<uint16_t[], decltype(&std::free)> owner{nullptr, &std::free};
    // The length in paragraphs of the block that starts at each paragraph.
    std::unique_ptr<uint16_t[], decltype(&std::free)> length{nullptr, &std::free};
};

// Never destroyed: blocks may still be released by objects that outlive
// this file's statics at exit (DOS takes the memory back itself).
Arena& arena() {
    static Arena* a = new Arena;
    return *a;
}

uint32_t kb_to_paragraphs(uint32_t kb) {
    uint64_t p = static_cast<uint64_t>(kb) * 64;
    return p > kMaxParagraphs ? kMaxParagraphs : static_cast<uint32_t>(p);
}

// Paragraphs start 4 bytes past a 16-byte boundary of the host: the heap's
// first block of a segment then hands out data at a 16-byte boundary, so
// that an allocation as the first block of a fresh segment needs no padding
// to be aligned for any type.
constexpr uint32_t kHostSkew = 4;

uint8_t* arena_base() { return arena().memory.get() + kHostSkew; }

uint8_t* host(uint32_t paragraph) { return arena_base() + (paragraph - kFirstParagraph) * 16u; }

Arena& set_up(Arena& a) {
    if (!a.memory) {
        a.memory.reset(new uint8_t[kMaxParagraphs * 16u + 16u]);
        VANTOR_POISON(a.memory.get(), kMaxParagraphs * 16u + 16u);
        a.owner.reset(static_cast<uint16_t*>(std::calloc(0x10000, sizeof(uint16_t))));
        a.length.reset(static_cast<uint16_t*>(std::calloc(0x10000, sizeof(uint16_t))));
        if (!a.owner || !a.length) throw std::bad_alloc();
        dos_mem_tables.owner = a.owner.get();
        dos_mem_tables.length = a.length.get();
        dos_mem_tables.base = a.memory.get() + kHostSkew;
    }
    if (!a.configured) {
        a.configured = true;
        a.paragraphs = kb_to_paragraphs(dos_mem_kb_from_environment());
    }
    return a;
}

// The arena, set up at the first use; the heap asks for it on every block
// access, so the check that it is ready costs one test.
inline Arena& ready() {
    static Arena* a = &set_up(arena());
    return *a;
}

uint32_t arena_end(const Arena& a) { return kFirstParagraph + a.paragraphs; }

// Free runs between blocks, first fit as DOS does.
template <class F> void each_gap(const Arena& a, F f) {
    uint32_t at = kFirstParagraph;
    for (auto [start, size] : a.blocks) {
        if (start > at) {
            if (f(at, start - at)) return;
        }
        at = start + size;
    }
    uint32_t end = arena_end(a);
    if (end > at) f(at, end - at);
}

void set_owner(Arena& a, uint32_t from, uint32_t to, uint32_t owner) {
    for (uint32_t p = from; p < to; ++p) a.owner[p] = static_cast<uint16_t>(owner);
}

uint16_t clamp16(uint32_t v) { return v > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(v); }

}  // namespace

uint16_t dos_mem_allocate(uint16_t paragraphs, uint16_t* largest_free, uint16_t* error) {
    Arena& a = ready();
    uint32_t found = 0;
    uint32_t largest = 0;
    if (paragraphs == 0) {
        // DOS hands out a zero-length block; a heap never asks for one.
        if (error) *error = DOS_ERR_NO_MEMORY;
        if (largest_free) *largest_free = dos_mem_largest_free();
        return 0;
    }
    each_gap(a, [&](uint32_t at, uint32_t size) {
        if (size > largest) largest = size;
        if (size >= paragraphs) {
            found = at;
            return true;
        }
        return false;
    });
    if (!found) {
        if (largest_free) *largest_free = dos_mem_largest_free();
        if (error) *error = DOS_ERR_NO_MEMORY;
        return 0;
    }
    a.blocks[found] = paragraphs;
    a.length[found] = paragraphs;
    set_owner(a, found, found + paragraphs, found);
    VANTOR_UNPOISON(host(found), paragraphs * 16u);
    return static_cast<uint16_t>(found);
}

uint16_t dos_mem_release(uint16_t segment) {
    Arena& a = ready();
    auto it = a.blocks.find(segment);
    if (it == a.blocks.end()) return DOS_ERR_BAD_BLOCK;
    VANTOR_POISON(host(it->first), it->second * 16u);
    set_owner(a, it->first, it->first + it->second, 0);
    a.length[it->first] = 0;
    a.blocks.erase(it);
    return 0;
}

uint16_t dos_mem_resize(uint16_t segment, uint16_t paragraphs, uint16_t* largest_possible) {
    Arena& a = ready();
    auto it = a.blocks.find(segment);
    if (it == a.blocks.end()) return DOS_ERR_BAD_BLOCK;
    auto next = std::next(it);
    uint32_t limit = (next == a.blocks.end() ? arena_end(a) : next->first) - it->first;
    if (paragraphs > limit) {
        if (largest_possible) *largest_possible = clamp16(limit);
        return DOS_ERR_NO_MEMORY;
    }
    if (paragraphs < it->second) {
        VANTOR_POISON(host(it->first + paragraphs), (it->second - paragraphs) * 16u);
        set_owner(a, it->first + paragraphs, it->first + it->second, 0);
    } else {
        VANTOR_UNPOISON(host(it->first), paragraphs * 16u);
        set_owner(a, it->first + it->second, it->first + paragraphs, it->first);
    }
    it->second = paragraphs;
    a.length[it->first] = paragraphs;
    return 0;
}

uint16_t dos_mem_largest_free() {
    Arena& a = ready();
    uint32_t largest = 0;
    each_gap(a, [&](uint32_t, uint32_t size) {
        if (size > largest) largest = size;
        return false;
    });
    return clamp16(largest);
}

uint32_t dos_mem_in_use() {
    uint32_t total = 0;
    for (auto [start, size] : ready().blocks) total += size;
    return total;
}

uint32_t dos_mem_block_count() { return static_cast<uint32_t>(ready().blocks.size()); }

const DosMemTables& dos_mem_set_up() {
    ready();
    return dos_mem_tables;
}

uint32_t dos_mem_kb_from_environment() {
    const char* env = std::getenv("VANTOR_DOS_MEMORY");
    if (!env) return kDefaultKb;
    char* end = nullptr;
    unsigned long v = std::strtoul(env, &end, 10);
    if (end == env || *end != '\0' || env[0] == '-') return kDefaultKb;
    return v > kDefaultKb ? kDefaultKb : static_cast<uint32_t>(v);
}

uint32_t dos_mem_size_kb() { return ready().paragraphs / 64; }

void dos_mem_reset_for_test(uint32_t kb) {
    Arena& a = ready();
    for (auto [start, size] : a.blocks) VANTOR_POISON(host(start), size * 16u);
    a.blocks.clear();
    std::memset(a.owner.get(), 0, 0x10000 * sizeof(uint16_t));
    std::memset(a.length.get(), 0, 0x10000 * sizeof(uint16_t));
    a.paragraphs = kb_to_paragraphs(kb);
}
