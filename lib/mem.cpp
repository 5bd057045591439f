#include "lib/mem.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "lib/heap.h"
#include "lib/messages.h"
#include "lib/profile.h"
#include "platform/dos_file.h"
#include "platform/dos_memory.h"

namespace {

constexpr uint32_t kLargestRequest = 65530;
// The widest alignment that the element size alone asks for: the suite
// stores no type wider than a pointer in counted blocks except through
// CountedAllocator, which passes its type's own alignment.
constexpr size_t kMaxAlignment = alignof(void*);

int32_t mem_total = 0;
int32_t mem_peak_total = 0;

// Heap blocks are only 2-byte aligned. A block for a wider type is taken a
// few bytes larger and handed out from its first suitably aligned byte; this
// table leads from such a start back to the heap block. Every release asks
// it, so it is an open-addressed table (linear probing, no allocation per
// entry) rather than a node map. Every block lies in the DOS arena, so an
// entry keeps its start as an offset into the arena and the block as the
// few bytes it lies before it: eight bytes a slot, and a large design keeps
// hundreds of such blocks at once.
struct ShiftedBlock {
    void* block = nullptr;
    size_t alignment = 0;
};

class ShiftedTable {
public:
    void put(void* start, void* block, size_t alignment) {
        if ((used_ + 1) * 2 > slots_.size()) grow();
        const uint32_t key = key_of(start);
        size_t i = home(key);
        while (slots_[i].key && slots_[i].key != key) i = (i + 1) & mask();
        if (!slots_[i].key) ++used_;
        slots_[i] = Slot{key, static_cast<uint16_t>(static_cast<uint8_t*>(start) - static_cast<uint8_t*>(block)),
                         static_cast<uint16_t>(alignment)};
    }
    // Finds the entry of `start` and removes it; false when there is none.
    bool take(void* start, ShiftedBlock& found) {
        if (used_ == 0) return false;
        const uintptr_t base = reinterpret_cast<uintptr_t>(dos_mem_tables.base);
        const uintptr_t at = reinterpret_cast<uintptr_t>(start);
        if (at <= base || at - base >= kArenaBytes) return false;
        const uint32_t key = static_cast<uint32_t>(at - base);
        size_t i = home(key);
        while (slots_[i].key != key) {
            if (!slots_[i].key) return false;
            i = (i + 1) & mask();
        }
        found = ShiftedBlock{static_cast<uint8_t*>(start) - slots_[i].shift, slots_[i].alignment};
        // Entries after the hole that could have sat in it move back.
        size_t hole = i;
        for (size_t j = (i + 1) & mask(); slots_[j].key; j = (j + 1) & mask()) {
            size_t h = home(slots_[j].key);
            bool movable = hole <= j ? (h <= hole || h > j) : (h <= hole && h > j);
            if (movable) {
                slots_[hole] = slots_[j];
                hole = j;
            }
        }
        slots_[hole] = Slot{};
        --used_;
        return true;
    }
    void clear() {
        slots_.clear();
        used_ = 0;
    }

private:
    static constexpr uintptr_t kArenaBytes = static_cast<uintptr_t>(DOS_MEM_MAX_PARAGRAPHS) * 16u;
    struct Slot {
        uint32_t key = 0;  // the start's offset into the arena; 0: the slot is empty
        uint16_t shift = 0;  // bytes from the heap block to the start
        uint16_t alignment = 0;
    };
    // A start lies past a block's header, never at the arena's first byte.
    static uint32_t key_of(const void* start) {
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(start) - reinterpret_cast<uintptr_t>(dos_mem_tables.base));
    }
    size_t mask() const { return slots_.size() - 1; }
    size_t home(uint32_t key) const {
        uint64_t v = static_cast<uint64_t>(key) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(v >> 32) & mask();
    }
    void grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
        used_ = 0;
        for (const Slot& s : old) {
            if (!s.key) continue;
            size_t i = home(s.key);
            while (slots_[i].key) i = (i + 1) & mask();
            slots_[i] = s;
            ++used_;
        }
    }
    std::vector<Slot> slots_;
    size_t used_ = 0;
};

ShiftedTable& shifted_blocks() {
    // Never destroyed, like the heap it describes: counted blocks may be
    // released by objects destroyed at exit.
    static auto* table = new ShiftedTable;
    return *table;
}

bool translator_variant() { return program_profile() == VantorProgram::Langconv; }

// The translator has no message system: it says so on the screen and stops.
[[noreturn]] void translator_out_of_memory() {
    std::printf("\n %%%% OUT OF MEMORY.\n %%%% PROGRAM ABNORMALLY TERMINATED.\n");
    std::fflush(stdout);
    std::exit(1);
}

[[noreturn]] void out_of_memory(uint32_t bytes) {
    if (translator_variant()) translator_out_of_memory();
    msg_fatal(1, bytes > kLargestRequest ? 6 : 5);
    throw MsgFatalJump{};  // msg_fatal always jumps
}

void count_in(uint16_t block_bytes) {
    mem_total += block_bytes;
    if (mem_total > mem_peak_total) mem_peak_total = mem_total;
}

// The alignment an object of this size may need: sizes are multiples of
// their type's alignment.
size_t natural_alignment(size_t size) {
    size_t a = 1;
    while (a < kMaxAlignment && size != 0 && size % (a * 2) == 0) a *= 2;
    return a;
}

bool aligned(const void* p, size_t alignment) { return reinterpret_cast<uintptr_t>(p) % alignment == 0; }

uint8_t* align_up(void* p, size_t alignment) {
    uintptr_t v = reinterpret_cast<uintptr_t>(p);
    return reinterpret_cast<uint8_t*>((v + alignment - 1) & ~(static_cast<uintptr_t>(alignment) - 1));
}

// A zeroed block of count x size bytes whose start has the given alignment.
void* place(uint16_t count, uint16_t size, size_t alignment) {
    uint32_t bytes = static_cast<uint32_t>(count) * size;
    uint32_t padded = bytes + static_cast<uint32_t>(alignment) - 2;
    // A block near the heap's largest cannot grow by the padding; it is kept
    // as the heap placed it rather than refused.
    bool padded_taken = false;
    uint16_t block_bytes = 0;
    void* block = zm_calloc_aligned(count, size, static_cast<uint16_t>(std::min<size_t>(alignment, 0x8000)),
                                    padded > 65524 || alignment <= 2 ? 0 : static_cast<uint16_t>(padded),
                                    &padded_taken, &block_bytes);
    if (!block) out_of_memory(padded_taken ? padded : bytes);
    count_in(block_bytes);
    if (!padded_taken) return block;
    uint8_t* start = align_up(block, alignment);
    shifted_blocks().put(start, block, alignment);
    return start;
}

}  // namespace

void* mem_alloc(uint16_t count, uint16_t size) {
    if (!translator_variant()) {
        if (count == 0 || size == 0) return nullptr;
        uint32_t product = static_cast<uint32_t>(count) * size;
        if (product > kLargestRequest) out_of_memory(product);
    }
    return place(count, size, natural_alignment(size));
}

int16_t mem_free(void* p) {
    if (!p) return 0;
    void* block = p;
    if (ShiftedBlock found; shifted_blocks().take(p, found)) block = found.block;
    uint16_t size = 0;
    zm_free_counted(block, &size);
    mem_total -= size;
    return 1;
}

void* mem_realloc(void* p, uint16_t new_size) {
    if (!p) return mem_alloc(1, new_size);
    void* block = p;
    size_t alignment = natural_alignment(new_size);
    auto& table = shifted_blocks();
    if (ShiftedBlock found; table.take(p, found)) {
        block = found.block;
        alignment = found.alignment;
    }
    size_t offset = static_cast<size_t>(static_cast<uint8_t*>(p) - static_cast<uint8_t*>(block));
    mem_total -= zm_block_size(block);
    // A resize to nothing is a release, not an out-of-memory failure.
    if (new_size == 0) {
        zm_free(block);
        return nullptr;
    }
    if (!translator_variant() && new_size > kLargestRequest) out_of_memory(new_size);
    // The data keeps its place in the block while the block is resized (a
    // failed resize has released the old block already).
    uint32_t wanted = new_size + static_cast<uint32_t>(offset);
    void* q = wanted > 0xFFFF ? nullptr : zm_realloc(block, static_cast<uint16_t>(wanted));
    if (!q) out_of_memory(wanted);
    uint8_t* data = static_cast<uint8_t*>(q) + offset;
    uint32_t padded = new_size + static_cast<uint32_t>(alignment) - 2;
    if (!aligned(data, alignment) && padded <= 65524) {
        void* r = zm_realloc(q, static_cast<uint16_t>(padded));
        if (!r) out_of_memory(padded);
        uint8_t* start = align_up(r, alignment);
        std::memmove(start, static_cast<uint8_t*>(r) + offset, new_size);
        q = r;
        data = start;
    }
    if (data != q) table.put(data, q, alignment);
    count_in(zm_block_size(q));
    return data;
}

int32_t mem_peak() { return mem_peak_total; }
int32_t mem_current_total() { return mem_total; }

void mem_print_peak() {
    std::printf("\nMaximum memory allocated: %ld\n\n", static_cast<long>(mem_peak_total));
    std::fflush(stdout);
}

void mem_reset_for_test() {
    mem_total = 0;
    mem_peak_total = 0;
    shifted_blocks().clear();
}

void* mem_alloc_bytes(std::size_t bytes) { return mem_alloc_aligned(bytes, natural_alignment(bytes)); }

void* mem_alloc_aligned(std::size_t bytes, std::size_t alignment) {
    if (bytes > kLargestRequest) out_of_memory(static_cast<uint32_t>(std::min<std::size_t>(bytes, 0xFFFFFFFF)));
    if (bytes == 0) bytes = 1;
    if (alignment < 1) alignment = 1;
    return place(1, static_cast<uint16_t>(bytes), alignment);
}

void mem_free_aligned(void* p, std::size_t) { mem_free(p); }

int16_t path_base_name_check(const std::string& path) {
    size_t slash = path.find_last_of("\\/");
    std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = last.find('.');
    if (dot != std::string::npos) last.resize(dot);
    return last.size() <= 8 ? 0 : 8;
}

int32_t int_place_value(int16_t base, int16_t position) {
    int32_t v = 1;
    for (int16_t i = 1; i < position; ++i) v = static_cast<int32_t>(static_cast<uint32_t>(v) * static_cast<uint32_t>(base));
    return v;
}

namespace {

int16_t copy_text(const std::string& source, const std::string& destination, const char* mode) {
    std::FILE* in = dos_fopen(source, "r");
    if (!in) return -1;
    std::FILE* out = dos_fopen(destination, mode);
    if (!out) {
        std::fclose(in);
        return -1;
    }
    char line[132];
    while (std::fgets(line, sizeof line, in)) std::fputs(line, out);
    std::fclose(in);
    std::fclose(out);
    return 1;
}

}  // namespace

int16_t file_copy_text(const std::string& source, const std::string& destination) {
    return copy_text(source, destination, "w");
}

int16_t file_append_text(const std::string& source, const std::string& destination) {
    return copy_text(source, destination, "a");
}

std::string int_to_digits(uint32_t value) {
    if (program_profile() == VantorProgram::Tosource) value &= 0xFFFF;
    return std::to_string(value);
}

std::string int_to_binary(uint32_t value) {
    if (program_profile() == VantorProgram::Tosource) value &= 0xFFFF;
    std::string digits;
    do {
        digits += static_cast<char>('0' + (value & 1));
        value >>= 1;
    } while (value);
    return digits;
}

void str_lower_n(std::string& buffer, int16_t count) {
    size_t n = count < 0 ? 0 : std::min<size_t>(static_cast<size_t>(count), 127);
    for (size_t i = 0; i < n && i < buffer.size(); ++i)
        if (buffer[i] >= 'A' && buffer[i] <= 'Z') buffer[i] = static_cast<char>(buffer[i] - 'A' + 'a');
}

void str_upper_alternate(std::string& buffer, int16_t count) {
    size_t n = count < 0 ? 0 : std::min<size_t>(static_cast<size_t>(count), 127);
    for (size_t i = 0; i < n && i < buffer.size(); i += 2)
        if (buffer[i] >= 'a' && buffer[i] <= 'z') buffer[i] = static_cast<char>(buffer[i] - 'a' + 'A');
}

int16_t str_is_digits(const char* s) {
    if (!s) return 0;
    for (; *s; ++s)
        if (*s < '0' || *s > '9') return 0;
    return 1;
}

int16_t str_compare_nocase(const char* a, const char* b) {
    if (!a || !b) return 1;
    auto up = [](char c) { return static_cast<int>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : static_cast<unsigned char>(c)); };
    for (;; ++a, ++b) {
        int ca = up(*a), cb = up(*b);
        if (ca != cb) return static_cast<int16_t>(ca - cb);
        if (!*a) return 0;
    }
}
