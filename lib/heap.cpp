#include "lib/heap.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <array>
#include <cstring>

#include "lib/profile.h"
#include "platform/dos_console.h"
#include "platform/dos_memory.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define ZM_RAW __attribute__((no_sanitize_address))
#define ZM_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define ZM_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define ZM_RAW
#define ZM_POISON(p, n) ((void)(p), (void)(n))
#define ZM_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

// Under AddressSanitizer only the data of blocks in use is addressable, so a
// caller that runs past its block or uses it after release is caught. The
// manager's own header and free-list words are read and written raw.
#if defined(__SANITIZE_ADDRESS__)
ZM_RAW uint16_t raw_load16(const uint8_t* p) {
    const volatile uint8_t* v = p;
    return static_cast<uint16_t>(v[0] | (v[1] << 8));
}
ZM_RAW void raw_store16(uint8_t* p, uint16_t value) {
    volatile uint8_t* v = p;
    v[0] = static_cast<uint8_t>(value);
    v[1] = static_cast<uint8_t>(value >> 8);
}
#else
// Without the sanitizer there is nothing to hide the words from, and plain
// accesses let the compiler make one load or store of each: every search
// and release reads them node by node.
inline uint16_t raw_load16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline void raw_store16(uint8_t* p, uint16_t value) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}
#endif
ZM_RAW void raw_move(uint8_t* dst, const uint8_t* src, size_t n) {
    volatile uint8_t* d = dst;
    const volatile uint8_t* s = src;
    if (dst <= src) {
        for (size_t i = 0; i < n; ++i) d[i] = s[i];
    } else {
        for (size_t i = n; i-- > 0;) d[i] = s[i];
    }
}

constexpr uint16_t kCheckConstant = 0xA5C3;
constexpr uint32_t kFullSegment = 65536;
// A chain longer than the arena can hold segments is a broken chain.
constexpr uint32_t kChainGuard = 0x10000;

struct HeapState {
    // The chain head in the same form as a segment header; paragraph 0.
    uint16_t head_next = 0;
    uint16_t head_last = 0;
    uint16_t head_check = 0 ^ 0 ^ 0 ^ kCheckConstant;
    uint8_t flags = 0;
    uint16_t allocations = 0;
    uint16_t releases = 0;
    uint16_t operations = 0;
    ZmErrorHook hook = nullptr;
    ZmLastError last;
    uint32_t segment_bytes = kFullSegment;
};

HeapState& heap() {
    static HeapState s;
    return s;
}

uint16_t check_word(uint16_t paragraph, uint16_t next, uint16_t last) {
    return static_cast<uint16_t>(paragraph ^ next ^ last ^ kCheckConstant);
}

// One segment as the manager sees it. Every access is bounded by the size of
// the DOS block, so a damaged header can mislead the manager but never make
// it touch memory outside its segments.
struct Seg {
    uint16_t para = 0;
    uint8_t* base = nullptr;
    uint32_t bytes = 0;

    explicit operator bool() const { return base != nullptr; }
    uint16_t rd(uint32_t off) const {
        if (off + 2 > bytes) return 0;
        return raw_load16(base + off);
    }
    void wr(uint32_t off, uint16_t v) const {
        if (off + 2 > bytes) return;
        raw_store16(base + off, v);
    }
    uint16_t next() const { return rd(0); }
    uint32_t end() const {
        uint32_t e = static_cast<uint32_t>(rd(2)) + 1;
        return e > bytes ? bytes : e;
    }
    uint16_t last() const { return rd(2); }
    uint16_t free_head() const { return rd(6); }
    void set_free_head(uint16_t v) const { wr(6, v); }
    void set_next(uint16_t v) const {
        wr(0, v);
        wr(4, check_word(para, v, rd(2)));
    }
};

// A paragraph's host address stays the same for the whole run, so only
// whether a block still starts there is asked of DOS each time (a damaged
// chain may name a paragraph that starts none).
inline Seg seg_at(uint16_t para) {
    Seg s;
    if (!para) return s;
    const DosMemTables& t = dos_mem_ready();
    uint32_t bytes = t.length[para] * 16u;
    if (!bytes) return s;
    s.para = para;
    s.base = t.base + (para - DOS_MEM_FIRST_PARAGRAPH) * 16u;
    s.bytes = bytes;
    return s;
}

// Failure of one internal step: the error was raised already.
struct Failed {};

// Errors are the cold path of every operation: kept out of line, so that the
// walks around them keep their values in registers.
[[noreturn, gnu::cold, gnu::noinline]] void raise(uint8_t code, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0, uint16_t si = 0,
                                                 uint16_t di = 0) {
    HeapState& h = heap();
    h.last.code = code;
    h.last.values[0] = bx;
    h.last.values[1] = cx;
    h.last.values[2] = dx;
    h.last.values[3] = si;
    h.last.values[4] = di;
    if (h.hook) h.hook(code);
    throw Failed{};
}

bool in_chain(uint16_t para) {
    uint32_t guard = 0;
    for (uint16_t p = heap().head_next; p && guard < kChainGuard; ++guard) {
        if (p == para) return true;
        Seg s = seg_at(p);
        if (!s) return false;
        p = s.next();
    }
    return false;
}

// The segment and data offset of a caller's pointer; a pointer outside every
// DOS block cannot name a segment at all.
bool decode(const void* p, Seg& seg, uint32_t& off) {
    uint32_t o = 0;
    uint16_t para = dos_mem_block_of(p, &o);
    if (!para) return false;
    seg = seg_at(para);
    off = o;
    return static_cast<bool>(seg);
}

void set_head_next(uint16_t v) {
    HeapState& h = heap();
    h.head_next = v;
    h.head_check = check_word(0, v, h.head_last);
}

struct Found {
    Seg seg;
    uint16_t block = 0;
    uint16_t prev = 0;  // free-list node before the block; 0 for the head
};

uint16_t need_for(uint32_t n) { return static_cast<uint16_t>((n + 4 + 1) & ~1u); }

Seg new_segment(uint32_t need) {
    HeapState& h = heap();
    uint16_t paragraphs = static_cast<uint16_t>(h.segment_bytes / 16);
    uint16_t largest = 0;
    uint16_t para = dos_mem_allocate(paragraphs, &largest);
    if (!para) {
        if (static_cast<uint32_t>(largest) * 16 < 8 || static_cast<uint32_t>(largest) * 16 - 8 < need) return Seg{};
        paragraphs = largest;
        para = dos_mem_allocate(paragraphs, &largest);
        if (!para) raise(ZM_ERR_DOS_REFUSED, paragraphs, largest, static_cast<uint16_t>(need));
    }
    Seg s = seg_at(para);
    uint16_t last = static_cast<uint16_t>(s.bytes - 1);
    s.wr(0, 0);
    s.wr(2, last);
    s.wr(4, check_word(para, 0, last));
    s.wr(6, 8);
    s.wr(8, static_cast<uint16_t>(s.bytes - 8));
    s.wr(10, 0);
    s.wr(12, 0);
    ZM_POISON(s.base, s.bytes);
    // Appended at the end of the chain.
    if (!h.head_next) {
        set_head_next(para);
    } else {
        uint32_t guard = 0;
        Seg p = seg_at(h.head_next);
        while (p && p.next() && guard++ < kChainGuard) {
            Seg n = seg_at(p.next());
            if (!n) break;
            p = n;
        }
        p.set_next(para);
    }
    return s;
}

// Tells a test which block each search chose, before any new segment is made.
ZmChoiceObserver choice_observer = nullptr;

Found chosen(const Found& f, uint16_t need) {
    if (choice_observer) choice_observer(need, f.seg.para, f.block);
    return f;
}

// The walk runs on every allocation, so it reads the segment headers and the
// free nodes straight from the arena's tables and memory, the candidate kept
// as plain values; the nodes are visited and checked in the same order as
// ever (a word beyond the segment reads as 0, as Seg::rd has it), so the same
// block is chosen and the same damage is found.
// What a search for a second, larger size would choose over the same heap,
// worked out during a first search that walked every free node: the first
// exact fit in walk order, else the last of the smallest larger blocks.
struct SecondChoice {
    uint32_t need = 0;  // 0: not asked
    uint32_t exact_para = 0, exact_block = 0, exact_prev = 0;
    uint32_t best_para = 0, best_block = 0, best_prev = 0, best_size = 0x10000;
    bool known = false;  // the first search walked the whole heap
    Found found() const {
        if (exact_para) return Found{seg_at(static_cast<uint16_t>(exact_para)), static_cast<uint16_t>(exact_block),
                                     static_cast<uint16_t>(exact_prev)};
        if (best_para) return Found{seg_at(static_cast<uint16_t>(best_para)), static_cast<uint16_t>(best_block),
                                    static_cast<uint16_t>(best_prev)};
        return Found{};
    }
};

template <bool kSecond> Found search(uint32_t n, SecondChoice* second) {
    HeapState& h = heap();
    if (n == 0) raise(ZM_ERR_ZERO);
    if (n > h.segment_bytes - 12) raise(ZM_ERR_TOO_LARGE, static_cast<uint16_t>(n));
    const uint32_t need = need_for(n);
    const DosMemTables& t = dos_mem_ready();
    uint32_t best_para = 0;
    uint32_t best_block = 0;
    uint32_t best_prev = 0;
    uint32_t best_size = 0x10000;
    uint32_t guard = 0;
    for (uint32_t para = h.head_next; para && guard < kChainGuard; ++guard) {
        const uint32_t bytes = t.length[para] * 16u;
        if (!bytes) break;  // a block of at least one paragraph: its header is readable
        const uint8_t* base = t.base + (para - DOS_MEM_FIRST_PARAGRAPH) * 16u;
        const uint32_t end = std::min<uint32_t>(static_cast<uint32_t>(raw_load16(base + 2)) + 1, bytes);
        uint32_t prev = 0;
        for (uint32_t node = raw_load16(base + 6); node;) {
            uint32_t size;
            uint32_t link;
            if (node + 6u <= bytes) {
                size = raw_load16(base + node);
                link = raw_load16(base + node + 4);
            } else {
                size = node + 2u <= bytes ? raw_load16(base + node) : 0;
                link = 0;
            }
            if (node <= prev) [[unlikely]]
                raise(ZM_ERR_FREE_ORDER, static_cast<uint16_t>(para), static_cast<uint16_t>(node), static_cast<uint16_t>(prev));
            if ((size & 1) || node + size > end) [[unlikely]] {
                if (size & 1)
                    raise(ZM_ERR_FREE_IN_USE, static_cast<uint16_t>(para), static_cast<uint16_t>(node), static_cast<uint16_t>(prev),
                          static_cast<uint16_t>(size));
                raise(ZM_ERR_PAST_SEGMENT, static_cast<uint16_t>(para), static_cast<uint16_t>(node), static_cast<uint16_t>(prev),
                      static_cast<uint16_t>(size));
            }
            if (size == need) {
                return chosen(Found{seg_at(static_cast<uint16_t>(para)), static_cast<uint16_t>(node), static_cast<uint16_t>(prev)},
                              static_cast<uint16_t>(need));
            }
            if (size > need && size <= best_size) {
                best_para = para;
                best_block = node;
                best_prev = prev;
                best_size = size;
            }
            if constexpr (kSecond) {
                SecondChoice& c = *second;
                if (size == c.need) {
                    if (!c.exact_para) {
                        c.exact_para = para;
                        c.exact_block = node;
                        c.exact_prev = prev;
                    }
                } else if (size > c.need && size <= c.best_size) {
                    c.best_para = para;
                    c.best_block = node;
                    c.best_prev = prev;
                    c.best_size = size;
                }
            }
            prev = node;
            node = link;
        }
        para = raw_load16(base);
    }
    // Every free node was walked and found sound.
    if constexpr (kSecond) second->known = true;
    if (best_para) {
        return chosen(Found{seg_at(static_cast<uint16_t>(best_para)), static_cast<uint16_t>(best_block),
                            static_cast<uint16_t>(best_prev)},
                      static_cast<uint16_t>(need));
    }
    chosen(Found{}, static_cast<uint16_t>(need));
    Seg s = new_segment(static_cast<uint16_t>(need));
    if constexpr (kSecond) second->known = false;  // the heap has changed
    if (!s) return Found{};
    return Found{s, 8, 0};
}

Found find_block(uint32_t n) { return search<false>(n, nullptr); }

// Marks a found block in use, splitting off a remainder of 10 bytes or more.
// `next_free` is the block's free-list link, read before a resize copied
// data over it.
void* take_block(const Found& f, uint32_t n, uint16_t need, uint16_t next_free) {
    const Seg& s = f.seg;
    uint16_t size = s.rd(f.block);
    uint32_t end = s.end();
    auto link = [&](uint16_t v) {
        if (f.prev) s.wr(f.prev + 4, v);
        else s.set_free_head(v);
    };
    if (size >= need + 10u) {
        uint32_t rest = f.block + static_cast<uint32_t>(need);
        uint32_t rest_end = f.block + static_cast<uint32_t>(size);
        if (rest_end > end || (rest_end != end && end - rest_end < 10))
            raise(ZM_ERR_PAST_SEGMENT, s.para, f.block, static_cast<uint16_t>(rest), size);
        s.wr(rest, static_cast<uint16_t>(size - need));
        s.wr(rest + 2, f.block);
        s.wr(rest + 4, next_free);
        link(static_cast<uint16_t>(rest));
        if (rest_end < end) s.wr(rest_end + 2, static_cast<uint16_t>(rest));
        s.wr(f.block, static_cast<uint16_t>(need | 1));
    } else {
        link(next_free);
        s.wr(f.block, static_cast<uint16_t>(size | 1));
    }
    ZM_UNPOISON(s.base + f.block + 4, n);
    return s.base + f.block + 4;
}

// Frees the block whose data starts at `p`, merging it with free neighbours.
void release_block(const Seg& s, uint32_t p) {
    uint32_t last = s.last();
    if ((p & 1) || p < 12 || p + 5 > last) raise(ZM_ERR_BAD_POINTER, s.para, static_cast<uint16_t>(p));
    uint32_t b = p - 4;
    uint16_t word = s.rd(b);
    if (!(word & 1)) raise(ZM_ERR_BAD_POINTER, s.para, static_cast<uint16_t>(b), word);
    uint32_t size = word & ~1u;
    uint32_t end = s.end();
    uint16_t back = s.rd(b + 2);
    if (back != 0 && (back < 8 || back >= b)) raise(ZM_ERR_RELEASE_BACK_LINK, s.para, static_cast<uint16_t>(b), back);
    if (size < 6 || b + size > end) raise(ZM_ERR_PAST_LAST, s.para, static_cast<uint16_t>(b), static_cast<uint16_t>(size));

    s.wr(b, static_cast<uint16_t>(size));
    ZM_POISON(s.base + b + 4, size - 4);
    uint32_t cur = b;
    uint32_t cur_size = size;
    bool on_list = false;
    if (back == 0) {
        s.wr(b + 4, s.free_head());
        s.set_free_head(static_cast<uint16_t>(b));
        on_list = true;
    } else {
        uint16_t before = s.rd(back);
        if (!(before & 1)) {
            cur = back;
            cur_size = before + size;
            s.wr(cur, static_cast<uint16_t>(cur_size));
            on_list = true;
        }
    }
    uint32_t following = b + size;
    if (following < end) {
        uint16_t fsize = s.rd(following);
        if (!(fsize & 1)) {
            uint16_t fnext = s.rd(following + 4);
            if (!on_list) {
                // The merged block takes the follower's place in the list.
                if (s.free_head() == following) {
                    s.set_free_head(static_cast<uint16_t>(b));
                } else {
                    uint32_t guard = 0;
                    for (uint16_t node = s.free_head(); node && node < following && guard++ < 0x8000;) {
                        uint16_t nx = s.rd(node + 4);
                        if (nx == following) {
                            s.wr(node + 4, static_cast<uint16_t>(b));
                            break;
                        }
                        if (nx <= node) break;
                        node = nx;
                    }
                }
                on_list = true;
            }
            cur_size += fsize;
            s.wr(cur, static_cast<uint16_t>(cur_size));
            s.wr(cur + 4, fnext);
        }
        uint32_t after = cur + cur_size;
        if (after < end) s.wr(after + 2, static_cast<uint16_t>(cur));
    }
    if (!on_list) {
        uint16_t prev = 0;
        uint16_t node = s.free_head();
        uint32_t guard = 0;
        while (node && node < b && guard++ < 0x8000) {
            prev = node;
            uint16_t nx = s.rd(node + 4);
            if (nx && nx <= node) {
                nx = 0;
            }
            node = nx;
        }
        s.wr(b + 4, node);
        if (prev) s.wr(prev + 4, static_cast<uint16_t>(b));
        else s.set_free_head(static_cast<uint16_t>(b));
    }
}

// Returns a segment to DOS once its first block is free and spans it whole.
void release_segment(const Seg& s) {
    uint16_t first = s.rd(8);
    if (first & 1) return;
    int32_t whole = static_cast<int32_t>(s.last()) - 7;
    if (first > whole) raise(ZM_ERR_FIRST_BLOCK, s.para, first, static_cast<uint16_t>(whole));
    if (first != whole) return;
    HeapState& h = heap();
    if (h.head_next == s.para) {
        set_head_next(s.next());
    } else {
        bool found = false;
        uint32_t guard = 0;
        for (Seg p = seg_at(h.head_next); p && guard++ < kChainGuard; p = seg_at(p.next())) {
            if (p.next() == s.para) {
                p.set_next(s.next());
                found = true;
                break;
            }
        }
        if (!found) raise(ZM_ERR_NOT_IN_CHAIN, s.para);
    }
    uint16_t err = dos_mem_release(s.para);
    if (err) raise(static_cast<uint8_t>(err), s.para);
}

void check_all() {
    HeapState& h = heap();
    uint32_t guard = 0;
    for (uint16_t para = h.head_next; para && guard < kChainGuard; ++guard) {
        Seg s = seg_at(para);
        if (!s) raise(ZM_ERR_CHECK_WORD, para);
        uint16_t next = s.next();
        if (s.rd(4) != check_word(para, next, s.last())) raise(ZM_ERR_CHECK_WORD, para, next, s.last(), s.rd(4));
        uint32_t end = s.end();
        uint32_t off = 8;
        uint16_t prev = 0;
        uint16_t expect = s.free_head();
        while (off < end) {
            uint16_t word = s.rd(off);
            uint32_t size = word & ~1u;
            if (s.rd(off + 2) != prev) raise(ZM_ERR_BACK_LINK, para, static_cast<uint16_t>(off), prev, s.rd(off + 2));
            if (size < 6 || off + size > end) raise(ZM_ERR_PAST_LAST, para, static_cast<uint16_t>(off), word);
            bool used = word & 1;
            if (!used) {
                if (off != expect) raise(ZM_ERR_FREE_LIST, para, static_cast<uint16_t>(off), expect);
                expect = s.rd(off + 4);
            } else if (off == expect) {
                raise(ZM_ERR_FREE_LIST, para, static_cast<uint16_t>(off), expect);
            }
            prev = static_cast<uint16_t>(off);
            off += size;
        }
        if (off == end && expect != 0) raise(ZM_ERR_LIST_PAST_END, para, static_cast<uint16_t>(off), expect);
        para = next;
    }
}

void check_pointer(const void* p) {
    Seg s;
    uint32_t off = 0;
    if (!decode(p, s, off) || !in_chain(s.para)) raise(ZM_ERR_BAD_POINTER, s.para, static_cast<uint16_t>(off));
    uint32_t last = s.last();
    if ((off & 1) || off < 12 || off + 5 > last) raise(ZM_ERR_BAD_POINTER, s.para, static_cast<uint16_t>(off));
    uint32_t b = off - 4;
    if (!(s.rd(b) & 1)) raise(ZM_ERR_BAD_POINTER, s.para, static_cast<uint16_t>(b));
    uint16_t prev = 0;
    uint16_t below = 0;
    uint32_t end = s.end();
    for (uint16_t node = s.free_head(); node && node <= b;) {
        if (node == b) raise(ZM_ERR_BAD_POINTER, s.para, node, prev);
        if (s.rd(node) & 1) raise(ZM_ERR_NODE_IN_USE, s.para, node, prev);
        if (node <= prev) raise(ZM_ERR_FREE_ORDER, s.para, node, prev);
        below = node;
        prev = node;
        node = s.rd(node + 4);
    }
    uint32_t walk = below ? below + (s.rd(below) & ~1u) : 8;
    uint16_t walked_from = below;
    while (walk < b) {
        uint16_t word = s.rd(walk);
        if (!(word & 1)) raise(ZM_ERR_NOT_IN_USE, s.para, static_cast<uint16_t>(walk), walked_from);
        uint32_t size = word & ~1u;
        if (size < 6 || walk + size > end) raise(ZM_ERR_PAST_SEGMENT, s.para, static_cast<uint16_t>(walk), word);
        walked_from = static_cast<uint16_t>(walk);
        walk += size;
    }
    if (walk != b) raise(ZM_ERR_BAD_POINTER, s.para, static_cast<uint16_t>(b), static_cast<uint16_t>(walk));
}

// A calloc'd block: its bytes zeroed, and the byte that rounds it up to
// even too.
void zero_taken(void* p, uint32_t product) {
    std::memset(p, 0, product);
    if (product & 1) raw_store16(static_cast<uint8_t*>(p) + product - 1, 0);
}

// The segment, data offset and size of a block in use, read from its header
// at once; false for anything else (which the checked paths then report).
bool in_use_block(const void* block, Seg& s, uint32_t& at, uint16_t& size) {
    uint16_t para = dos_mem_block_of(block, &at);
    if (!para || at < 4) return false;
    s = seg_at(para);
    if (!s) return false;
    const uint16_t word = raw_load16(s.base + at - 4);
    if (!(word & 1)) return false;
    size = static_cast<uint16_t>(word & ~1u);
    return true;
}

void* allocate(uint32_t n) {
    HeapState& h = heap();
    if (h.flags & ZM_CHECK_BEFORE_ALLOC) check_all();
    Found f = find_block(n);
    if (!f.seg) return nullptr;
    void* p = take_block(f, n, need_for(n), f.seg.rd(f.block + 4));
    if (h.flags & ZM_CHECK_AFTER_ALLOC) check_all();
    return p;
}

void print_dump(std::FILE* out) {
    HeapState& h = heap();
    const ZmLastError& e = h.last;
    std::fprintf(out, "\nZMALLOC: error: code %02X, Count=%04X (%04X,%04X)\nBX=%04X CX=%04X DX=%04X SI=%04X DI=%04X\n\n",
                 e.code, h.operations, h.allocations, h.releases, e.values[0], e.values[1], e.values[2], e.values[3],
                 e.values[4]);
}

const char kViolation[] =
    "\nThis is an memory violation. Please take down all the above information\n"
    "and contact NORDAX CAD software support for further assistance.\n\n";

}  // namespace

void* zm_malloc(uint16_t size) {
    HeapState& h = heap();
    ++h.operations;
    ++h.allocations;
    try {
        return allocate(size);
    } catch (const Failed&) {
        return nullptr;
    }
}

void* zm_calloc(uint16_t count, uint16_t size) {
    HeapState& h = heap();
    ++h.operations;
    ++h.allocations;
    try {
        uint32_t product = static_cast<uint32_t>(count) * size;
        if (product > 0xFFFF) raise(ZM_ERR_PRODUCT, count, size);
        void* p = allocate(product);
        if (p) zero_taken(p, product);
        return p;
    } catch (const Failed&) {
        return nullptr;
    }
}

namespace {

// Whether taking the found block for `need` bytes and releasing it at once
// would leave every header word of the segment as it is now, with no error
// on the way: the block's neighbours in use, the links and back links as
// the heap writes them. Anything else is left to the real take and release.
bool take_and_release_restores(const Found& f, uint16_t need) {
    const Seg& s = f.seg;
    const uint32_t b = f.block;
    const uint32_t last = s.last();
    const uint32_t end = s.end();
    const uint32_t p = b + 4;
    if ((p & 1) || p < 12 || p + 5 > last) return false;
    const uint16_t size = s.rd(b);
    const uint16_t back = s.rd(b + 2);
    if (back < 8 || back >= b || !(s.rd(back) & 1)) return false;  // first block, or a free one before
    const uint32_t following = b + static_cast<uint32_t>(size);
    if (size >= need + 10u) {
        // Split: the rest becomes a free block in this one's place and merges back.
        if (following > end || (following != end && end - following < 10)) return false;
    } else {
        if (following < end && !(s.rd(following) & 1)) return false;  // a free block after it
        const uint16_t next = s.rd(b + 4);
        if (next != 0 && next <= b) return false;
    }
    if (following < end && s.rd(following + 2) != b) return false;
    // The segment's first block: what the release's segment test reads.
    const uint16_t first = s.rd(8);
    if (!(first & 1) && static_cast<int32_t>(first) >= static_cast<int32_t>(last) - 7) return false;
    return true;
}

}  // namespace

namespace {

void* calloc_aligned(uint16_t count, uint16_t size, uint16_t alignment, uint16_t padded, bool* padded_taken) {
    *padded_taken = false;
    HeapState& h = heap();
    // Alignments are powers of two (a division is dear on every allocation).
    const uintptr_t low_bits = static_cast<uintptr_t>(alignment) - 1;
    const bool power_of_two = alignment != 0 && (alignment & low_bits) == 0;
    auto unaligned = [alignment, low_bits, power_of_two](const void* q) {
        const uintptr_t at = reinterpret_cast<uintptr_t>(q);
        return power_of_two ? (at & low_bits) != 0 : at % alignment != 0;
    };
    if (h.flags == 0 && !choice_observer && padded != 0 && alignment > 1) {
        ++h.operations;
        ++h.allocations;
        Found second;
        try {
            uint32_t product = static_cast<uint32_t>(count) * size;
            if (product > 0xFFFF) raise(ZM_ERR_PRODUCT, count, size);
            SecondChoice second_choice;
            second_choice.need = need_for(padded);
            Found f = search<true>(product, &second_choice);
            if (!f.seg) return nullptr;
            const uint16_t need = need_for(product);
            if (!unaligned(f.seg.base + f.block + 4) || !take_and_release_restores(f, need)) {
                void* p = take_block(f, product, need, f.seg.rd(f.block + 4));
                zero_taken(p, product);
                if (!unaligned(p)) return p;
                zm_free(p);
            } else {
                // The release that would follow, counted as made; the heap is
                // as it was, so a search for the padded size would choose what
                // the first search saw (when it walked the whole heap).
                ++h.operations;
                ++h.releases;
                if (second_choice.known) second = second_choice.found();
            }
        } catch (const Failed&) {
            return nullptr;
        }
        *padded_taken = true;
        if (!second.seg) return zm_calloc(1, padded);
        // zm_calloc(1, padded) with the block its search chooses.
        ++h.operations;
        ++h.allocations;
        try {
            void* p = take_block(second, padded, need_for(padded), second.seg.rd(second.block + 4));
            zero_taken(p, padded);
            return p;
        } catch (const Failed&) {
            return nullptr;
        }
    }
    void* p = zm_calloc(count, size);
    if (!p || padded == 0 || !unaligned(p)) return p;
    zm_free(p);
    *padded_taken = true;
    return zm_calloc(1, padded);
}

}  // namespace

void* zm_calloc_aligned(uint16_t count, uint16_t size, uint16_t alignment, uint16_t padded, bool* padded_taken,
                        uint16_t* block_bytes) {
    void* p = calloc_aligned(count, size, alignment, padded, padded_taken);
    // The block's size with its header, as zm_block_size gives it.
    if (p && block_bytes) *block_bytes = static_cast<uint16_t>(raw_load16(static_cast<const uint8_t*>(p) - 4) & ~1u);
    return p;
}

void* zm_realloc(void* block, uint16_t new_size) {
    HeapState& h = heap();
    if (!block) return zm_malloc(new_size);
    ++h.operations;
    ++h.allocations;
    ++h.releases;
    Seg old;
    try {
        if (h.flags & ZM_CHECK_BEFORE_ALLOC) check_all();
        if (h.flags & ZM_VALIDATE_POINTERS) check_pointer(block);
        uint32_t off = 0;
        if (!decode(block, old, off)) raise(ZM_ERR_BAD_POINTER, 0, 0);
        uint16_t first_word = old.rd(off);  // the free-list link overwrites it
        uint32_t old_data = (old.rd(off - 4) & ~1u) - 4;
        release_block(old, off);
        void* result = nullptr;
        if (new_size != 0) {
            Found f = find_block(new_size);
            if (f.seg) {
                uint16_t need = need_for(new_size);
                uint16_t next_free = f.seg.rd(f.block + 4);
                uint8_t* dst = f.seg.base + f.block + 4;
                const uint8_t* src = old.base + off;
                uint32_t keep = std::min<uint32_t>(old_data, (static_cast<uint32_t>(new_size) + 1) & ~1u);
                if (keep > 2) raw_move(dst + 2, src + 2, keep - 2);
                if (keep >= 2) raw_store16(dst, first_word);
                result = take_block(f, new_size, need, next_free);
                if (h.flags & ZM_CHECK_AFTER_ALLOC) check_all();
            }
        }
        release_segment(old);
        return result;
    } catch (const Failed&) {
        return nullptr;
    }
}

int16_t zm_free(void* block) {
    HeapState& h = heap();
    ++h.operations;
    ++h.releases;
    try {
        if (h.flags & ZM_CHECK_BEFORE_FREE) check_all();
        if (h.flags & ZM_VALIDATE_POINTERS) check_pointer(block);
        Seg s;
        uint32_t off = 0;
        if (!decode(block, s, off)) raise(ZM_ERR_BAD_POINTER, 0, 0);
        release_block(s, off);
        release_segment(s);
        if (h.flags & ZM_CHECK_AFTER_FREE) check_all();
        return 0;
    } catch (const Failed&) {
        return 1;
    }
}

namespace {

// The checked answer, with the error raised for a block not in use.
[[gnu::noinline]] uint16_t block_size_checked(void* block) {
    try {
        Seg s;
        uint32_t off = 0;
        if (!decode(block, s, off) || off < 4) raise(ZM_ERR_NOT_IN_USE, 0, 0);
        uint16_t word = s.rd(off - 4);
        if (!(word & 1)) raise(ZM_ERR_NOT_IN_USE, s.para, static_cast<uint16_t>(off - 4), word);
        return static_cast<uint16_t>(word & ~1u);
    } catch (const Failed&) {
        return 0;
    }
}

}  // namespace

int16_t zm_free_counted(void* block, uint16_t* size) {
    HeapState& h = heap();
    Seg s;
    uint32_t at = 0;
    if (h.flags == 0 && in_use_block(block, s, at, *size)) {
        // zm_free with the block found.
        ++h.operations;
        ++h.releases;
        try {
            release_block(s, at);
            release_segment(s);
            return 0;
        } catch (const Failed&) {
            return 1;
        }
    }
    *size = zm_block_size(block);
    return zm_free(block);
}

uint16_t zm_block_size(void* block) {
    // The counted allocator asks this of every block it hands out and takes
    // back: a block in use is answered from its header word at once; anything
    // else takes the checked path, which raises the error.
    Seg s;
    uint32_t at = 0;
    uint16_t size = 0;
    if (in_use_block(block, s, at, size)) return size;
    return block_size_checked(block);
}

void zm_take_debug_switch(int& argc, char** argv) {
    int found = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-__") == 0) found = 2;
        else if (std::strcmp(argv[i], "-_") == 0) found = 1;
        else continue;
        for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
        --argc;
        argv[argc] = nullptr;
        break;
    }
    if (found == 2) {
        heap().hook = zm_exit_silent;
    } else {
        if (found == 1) zm_set_full_checking();
        heap().hook = zm_error_report;
    }
}

void zm_set_full_checking() { heap().flags |= ZM_CHECK_BEFORE_ALLOC | ZM_CHECK_BEFORE_FREE | ZM_VALIDATE_POINTERS; }

void zm_set_flags(uint8_t clear_mask, uint8_t set_mask) {
    HeapState& h = heap();
    h.flags = static_cast<uint8_t>((h.flags & ~clear_mask) | set_mask);
}

void zm_set_segment_size(uint16_t bytes) {
    uint32_t rounded = (static_cast<uint32_t>(bytes) + 15) & 0xFFF0;
    if (rounded == 0 || rounded == 0x10000) heap().segment_bytes = kFullSegment;
    else if (rounded >= 14) heap().segment_bytes = rounded;
}

int16_t zm_release_all() {
    HeapState& h = heap();
    int16_t result = 0;
    uint32_t guard = 0;
    uint16_t para = h.head_next;
    set_head_next(0);
    while (para && guard++ < kChainGuard) {
        Seg s = seg_at(para);
        if (!s) break;
        uint16_t next = s.next();
        uint16_t err = dos_mem_release(para);
        if (err) {
            result = -1;
            try {
                raise(static_cast<uint8_t>(err), para);
            } catch (const Failed&) {
            }
        }
        para = next;
    }
    return result;
}

uint16_t zm_segment_count() {
    uint16_t n = 0;
    uint32_t guard = 0;
    for (Seg s = seg_at(heap().head_next); s && guard++ < kChainGuard; s = seg_at(s.next())) ++n;
    return n;
}

void zm_exit_silent(uint8_t) { std::exit(250); }

void zm_error_report(uint8_t) {
    std::fflush(stdout);
    print_dump(stderr);
    std::fputs(kViolation, stderr);
    VantorProgram program = program_profile();
    if (program == VantorProgram::Langconv) {
        std::fputs("  Hit a key to continue...", stderr);
        dos_wait_key();
    } else if (program == VantorProgram::Menu || program == VantorProgram::Tosource ||
               program == VantorProgram::Backanno) {
        std::fputs("It is recommended that you reboot the computer.\n\n"
                   "Hit <ESC> to exit without rebooting or any other key to reboot... ",
                   stderr);
        // Any other key asked for a warm boot; this machine is never
        // restarted, so both answers end the program the same way.
        dos_wait_key();
    } else {
        std::fputs("It is recommended that you reboot the computer.\n\nHit any key to continue... ", stderr);
        dos_wait_key();
    }
    std::fputs("\n\n", stderr);
    std::fflush(stderr);
    std::exit(255);
}

void zm_set_error_hook(ZmErrorHook hook) { heap().hook = hook; }
ZmErrorHook zm_error_hook() { return heap().hook; }
uint8_t zm_flags() { return heap().flags; }
const ZmLastError& zm_last_error() { return heap().last; }
uint16_t zm_operation_count() { return heap().operations; }
uint16_t zm_allocation_count() { return heap().allocations; }
uint16_t zm_release_count() { return heap().releases; }

uint8_t zm_check_heap() {
    try {
        check_all();
        return 0;
    } catch (const Failed&) {
        return heap().last.code;
    }
}

uint16_t zm_segment_of(const void* block) {
    Seg s;
    uint32_t off = 0;
    if (!decode(block, s, off) || !in_chain(s.para)) return 0;
    return s.para;
}

uint16_t zm_offset_of(const void* block) {
    Seg s;
    uint32_t off = 0;
    if (!decode(block, s, off) || !in_chain(s.para)) return 0;
    return static_cast<uint16_t>(off);
}

void zm_walk(const std::function<void(uint16_t, uint16_t, uint16_t, bool)>& visit) {
    uint32_t guard = 0;
    for (Seg s = seg_at(heap().head_next); s && guard++ < kChainGuard; s = seg_at(s.next())) {
        uint32_t end = s.end();
        for (uint32_t off = 8; off < end;) {
            uint16_t word = s.rd(off);
            uint32_t size = word & ~1u;
            visit(s.para, static_cast<uint16_t>(off), static_cast<uint16_t>(size), word & 1);
            if (size < 6) break;
            off += size;
        }
    }
}

uint16_t zm_peek_word(uint16_t segment, uint16_t offset) { return seg_at(segment).rd(offset); }

void zm_poke_word(uint16_t segment, uint16_t offset, uint16_t value) { seg_at(segment).wr(offset, value); }

void zm_set_choice_observer_for_test(ZmChoiceObserver observer) { choice_observer = observer; }

void zm_reset_for_test() {
    HeapState& h = heap();
    h.hook = nullptr;
    zm_release_all();
    h = HeapState{};
    choice_observer = nullptr;
}
