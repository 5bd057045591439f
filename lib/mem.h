// Counted memory allocation and small utilities.
//
// Every allocation a batch program makes for its own data goes through
// mem_alloc / mem_free / mem_realloc: zeroed blocks of at most 65530 bytes
// from the suite's heap manager, a failure is the fatal Z6 or Z7, and the
// running total and its peak feed the trailer's "Maximum memory allocated".
// CountedAllocator lets standard containers draw from the same count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

void* mem_alloc(uint16_t count, uint16_t size);
int16_t mem_free(void* p);
void* mem_realloc(void* p, uint16_t new_size);
int32_t mem_peak();
int32_t mem_current_total();
void mem_print_peak();
// Back to a zero total and peak (tests only).
void mem_reset_for_test();

// Heap blocks are 2-byte aligned. mem_alloc, mem_realloc and the two below
// hand out memory aligned for a type of the element size (up to a
// pointer's alignment; mem_alloc_aligned and CountedAllocator take any): a
// block that the heap places unsuitably is taken a few bytes larger, and
// mem_free / mem_realloc accept whatever they handed out.
void* mem_alloc_bytes(std::size_t bytes);  // fatal Z7 above 65530, Z6 when the heap is out
void* mem_alloc_aligned(std::size_t bytes, std::size_t alignment);
void mem_free_aligned(void* p, std::size_t alignment);

// A standard allocator over the counted allocator. One container block may
// not exceed 65530 bytes, as for any counted block.
template <class T> struct CountedAllocator {
    using value_type = T;
    CountedAllocator() = default;
    template <class U> CountedAllocator(const CountedAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(mem_alloc_aligned(n * sizeof(T), alignof(T))); }
    void deallocate(T* p, std::size_t) { mem_free_aligned(p, alignof(T)); }
    template <class U> bool operator==(const CountedAllocator<U>&) const { return true; }
};
template <class T> using counted_vector = std::vector<T, CountedAllocator<T>>;

int16_t path_base_name_check(const std::string& path);
int32_t int_place_value(int16_t base, int16_t position);
int16_t file_copy_text(const std::string& source, const std::string& destination);
int16_t file_append_text(const std::string& source, const std::string& destination);
std::string int_to_digits(uint32_t value);
std::string int_to_binary(uint32_t value);
void str_lower_n(std::string& buffer, int16_t count);
void str_upper_alternate(std::string& buffer, int16_t count);
int16_t str_is_digits(const char* s);
int16_t str_compare_nocase(const char* a, const char* b);
