#include "lib/mem.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>

#include "lib/heap.h"
#include "lib/messages.h"
#include "lib/profile.h"
#include "platform/dos_file.h"

namespace {

constexpr uint32_t kLargestRequest = 65530;

int32_t mem_total = 0;
int32_t mem_peak_total = 0;

bool translator_variant() { return program_profile() == VantorProgram::Langconv; }

// The translator has no message system: it says so on the screen and stops.
[[noreturn]] void translator_out_of_memory() {
    std::printf("\n %%%% OUT OF MEMORY.\n %%%% PROGRAM ABNORMALLY TERMINATED.\n");
    std::fflush(stdout);
    std::exit(1);
}

void count_in(void* p) {
    mem_total += zm_block_size(p);
    if (mem_total > mem_peak_total) mem_peak_total = mem_total;
}

}  // namespace

void* mem_alloc(uint16_t count, uint16_t size) {
    if (translator_variant()) {
        void* p = zm_calloc(count, size);
        if (!p) translator_out_of_memory();
        count_in(p);
        return p;
    }
    if (count == 0 || size == 0) return nullptr;
    uint32_t product = static_cast<uint32_t>(count) * size;
    void* p = product > kLargestRequest ? nullptr : zm_calloc(count, size);
    if (!p) msg_fatal(1, product > kLargestRequest ? 6 : 5);
    count_in(p);
    return p;
}

int16_t mem_free(void* p) {
    if (!p) return 0;
    mem_total -= zm_block_size(p);
    zm_free(p);
    return 1;
}

void* mem_realloc(void* p, uint16_t new_size) {
    if (!p) return mem_alloc(1, new_size);
    mem_total -= zm_block_size(p);
    if (translator_variant()) {
        void* q = zm_realloc(p, new_size);
        if (!q) {
            if (new_size == 0) return nullptr;
            translator_out_of_memory();
        }
        count_in(q);
        return q;
    }
    // A resize to nothing is a release, not an out-of-memory failure.
    if (new_size == 0) {
        zm_free(p);
        return nullptr;
    }
    void* q = new_size > kLargestRequest ? nullptr : zm_realloc(p, new_size);
    if (!q) {
        // A failed resize has released the old block already.
        msg_fatal(1, new_size > kLargestRequest ? 6 : 5);
    }
    count_in(q);
    return q;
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
}

void* mem_alloc_bytes(std::size_t bytes) {
    if (bytes > kLargestRequest) msg_fatal(1, 6);
    if (bytes == 0) bytes = 1;
    return mem_alloc(1, static_cast<uint16_t>(bytes));
}

void* mem_alloc_aligned(std::size_t bytes, std::size_t alignment) {
    if (alignment <= 2) return mem_alloc_bytes(bytes);
    if (bytes > kLargestRequest) msg_fatal(1, 6);
    // The byte before the aligned start tells how far the block starts below it.
    auto* raw = static_cast<uint8_t*>(mem_alloc_bytes(bytes + alignment));
    auto start = reinterpret_cast<uintptr_t>(raw) + 1;
    start = (start + alignment - 1) & ~(static_cast<uintptr_t>(alignment) - 1);
    auto* p = reinterpret_cast<uint8_t*>(start);
    p[-1] = static_cast<uint8_t>(p - raw);
    return p;
}

void mem_free_aligned(void* p, std::size_t alignment) {
    if (!p) return;
    if (alignment <= 2) {
        mem_free(p);
        return;
    }
    auto* q = static_cast<uint8_t*>(p);
    mem_free(q - q[-1]);
}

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
