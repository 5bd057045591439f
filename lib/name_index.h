// NameIndex: the first entry of each name in a numbered list of names, for
// lists that are searched by name far more often than they change (the
// symbol tables, the pin table). It holds entry numbers only; the names stay
// in the list, and the caller tells where through name_of(number).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

class NameIndex {
public:
    void clear() {
        slots_.clear();
        size_ = 0;
    }

    // Records number under name unless the name already has an entry.
    template <class NameOf> void add(int16_t number, std::string_view name, NameOf&& name_of) {
        if (2 * (size_ + 1) > slots_.size()) grow(name_of);
        std::size_t at = slot_of(name, name_of);
        if (slots_[at] >= 0) return;
        slots_[at] = number;
        ++size_;
    }

    // The number recorded for name; -1 when none.
    template <class NameOf> int16_t find(std::string_view name, NameOf&& name_of) const {
        if (slots_.empty()) return -1;
        return slots_[slot_of(name, name_of)];
    }

private:
    // Names are short: a plain loop beats a call of the library compare.
    static bool same(std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i]) return false;
        return true;
    }

    static uint32_t hash(std::string_view name) {
        uint32_t h = 2166136261u;
        for (unsigned char c : name) h = (h ^ c) * 16777619u;
        return h;
    }

    // The slot holding name, else the empty slot where it would go.
    template <class NameOf> std::size_t slot_of(std::string_view name, NameOf& name_of) const {
        const std::size_t mask = slots_.size() - 1;
        std::size_t at = hash(name) & mask;
        while (slots_[at] >= 0 && !same(name_of(slots_[at]), name)) at = (at + 1) & mask;
        return at;
    }

    template <class NameOf> void grow(NameOf& name_of) {
        std::vector<int16_t> old = std::move(slots_);
        slots_.assign(old.empty() ? 64 : 2 * old.size(), -1);
        for (int16_t number : old)
            if (number >= 0) slots_[slot_of(name_of(number), name_of)] = number;
    }

    std::vector<int16_t> slots_;  // entry numbers, -1 for an empty slot
    std::size_t size_ = 0;
};
