// The device's numbered properties (device_property) and the bank fuse
// groups of special item 16.
#include "fusegen/device_properties.h"

#include <algorithm>
#include <array>
#include <vector>

#include "fusegen/device_loader.h"
#include "fusegen/device_pins.h"

namespace {

// The handle is read again on each call, so the functions below follow whichever record is
// current. They get null when no device is loaded and must test for it before they use the result.
PalDeviceRecord* rec() { return device_handle().record; }
MacrocellRecord* find_macrocell(int16_t number) { return device_macrocell(number); }

bool contains(const std::vector<int16_t>& list, int16_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

// --- bank fuse groups ---

namespace {

// Returns a pointer into the vector itself, so callers change the stored group through it. It must
// not be kept past anything that adds or removes groups.
BankFuseGroup* find_bank_group(std::vector<BankFuseGroup>& groups, int16_t kind, int16_t number) {
    auto it = std::find_if(groups.begin(), groups.end(), [&](const BankFuseGroup& g) { return g.kind == kind; });
    for (; it != groups.end(); ++it)
        if (it->number == number) return &*it;
    return nullptr;
}

// Null covers both no loaded device and no such group, so callers need only one test.
BankFuseGroup* bank_group(int16_t kind, int16_t number) {
    PalDeviceRecord* r = rec();
    return r ? find_bank_group(r->bank_groups, kind, number) : nullptr;
}

}  // namespace

// The kind is compared only when the record says that it has output banks. A kind of 0 therefore
// cannot match a record without them.
bool output_bank_exists(int16_t kind) { return rec() && rec()->has_output_banks && rec()->output_banks.kind == kind; }

bool bank_fuse_add(int16_t kind, int16_t number, int16_t pin) { return bank_fuse_add_to(rec(), kind, number, pin); }

// Takes the record as an argument because the loader can fill groups before the record becomes
// current. A null record, a missing group and a full group all give false and change nothing. With
// capacity 8, the eighth pin goes to index 7 and a ninth is refused. Pins are not checked for
// duplicates.
bool bank_fuse_add_to(PalDeviceRecord* record, int16_t kind, int16_t number, int16_t pin) {
    BankFuseGroup* g = record ? find_bank_group(record->bank_groups, kind, number) : nullptr;
    if (!g || g->fill >= g->capacity) return false;
    // The fill count bounds the write, so members must already hold capacity entries; nothing is
    // appended here.
    g->members[g->fill++] = pin;
    return true;
}

// True means that the pin belongs to the group, not that it now owns it. The first claimer stays:
// if 3 and 5 are members and 3 claims first, a claim by 5 also returns true but the owner remains
// 3. Ask bank_group_owned_by to tell the two apart. Pin 0 is refused because owner 0 stands for
// unclaimed.
bool bank_group_claim(int16_t kind, int16_t number, int16_t pin) {
    BankFuseGroup* g = bank_group(kind, number);
    if (!g || !contains(g->members, pin) || pin == 0) return false;
    if (g->owner == 0) g->owner = pin;
    return true;
}

// The test for owner 0 keeps pin 0 from counting as the owner of an unclaimed group.
bool bank_group_owned_by(int16_t kind, int16_t number, int16_t pin) {
    BankFuseGroup* g = bank_group(kind, number);
    return g && g->owner != 0 && g->owner == pin;
}

// The first group in list order wins when a pin owns several. Both outputs stay untouched when the
// answer is false.
bool bank_group_of_owner(int16_t* kind, int16_t* number, int16_t pin) {
    if (!rec()) return false;
    for (const auto& g : rec()->bank_groups)
        if (g.owner != 0 && g.owner == pin) {
            *kind = g.kind;
            *number = g.number;
            return true;
        }
    return false;
}

// Steps through the group with a position stored in the group: more false restarts at index 0,
// more true advances. With capacity 3 the indexes read are 0, 1 and 2; the next call moves to 3,
// returns 0 and stays there. The bound is the capacity and not the fill count. bank_find_member
// moves the same position, so the two walks must not be interleaved on one group.
int16_t bank_group_member(int16_t kind, int16_t number, bool more) {
    BankFuseGroup* g = bank_group(kind, number);
    if (!g) return 0;
    if (!more)
        g->position = 0;
    else if (g->position < g->capacity)
        ++g->position;
    return g->position < g->capacity ? g->members[g->position] : 0;
}

// 0 means either an unclaimed group or no such group.
int16_t bank_group_owner(int16_t kind, int16_t number) {
    BankFuseGroup* g = bank_group(kind, number);
    return g ? g->owner : 0;
}

// Works in two ways, chosen by the number passed in. A negative number searches the filled members
// of all groups for the pin and reports the first group that has it. Otherwise it walks one group:
// pin 0 starts at the first member, and any other pin asks for the next one.
bool bank_find_member(int16_t* pin, int16_t* kind, int16_t* number) {
    if (!rec()) return false;
    if (*number < 0) {
        for (const auto& g : rec()->bank_groups)
            for (int16_t i = 0; i < g.fill; ++i)
                if (g.members[i] == *pin) {
                    *kind = g.kind;
                    *number = g.number;
                    return true;
                }
        return false;
    }
    BankFuseGroup* g = bank_group(*kind, *number);
    if (!g) return false;
    // Only zero or nonzero matters here; the pin's value is not looked up in the group. A caller
    // can pass the same variable back to go on, since the stored position remembers the place.
    if (*pin == 0)
        g->position = 0;
    else
        ++g->position;
    // On false the caller's pin keeps its last value, so the end of the walk shows only in the
    // return value.
    if (g->position >= g->fill) return false;
    *pin = g->members[g->position];
    return true;
}

// --- the numbered properties ---

namespace {

// The meaning of an answer depends on the operation. Without a table most give 0, but the
// comparison gives -1, which is also its answer for an entry below arg.
int16_t selector_operation(int16_t op, int16_t arg) {
    SelectorTable* t = rec() ? &rec()->selector : nullptr;
    bool present = t && t->present;
    switch (op) {
    case device_prop::SelectorPosition: return present ? t->position : 0;
    case device_prop::SelectorNext:
        // The last entry is never stepped past. The value returned is the position before the
        // step: with size 3 and position 1 the call returns 1 and leaves 2, and the next call
        // returns 0 and stays at 2.
        if (!present || t->position + 1 == t->size || t->position >= t->size) return 0;
        return t->position++;
    case device_prop::SelectorPrevious:
        // The mirror of the step forward: from position 2 it returns 2 and leaves 1, and at
        // position 0 it returns 0 without moving.
        if (!present || t->size == 0 || t->position == 0) return 0;
        return t->position--;
    case device_prop::SelectorSize: return present ? t->size : 0;
    case device_prop::SelectorCompare:
        if (!present) return -1;
        return t->a[t->position] > arg ? 1 : (t->a[t->position] == arg ? 0 : -1);
    case device_prop::SelectorEntryA:
        if (!present) return 0;
        return arg >= 0 && arg < t->size ? t->a[arg] : -1;
    case device_prop::SelectorEntryB:
        if (!present) return 0;
        return arg >= 0 && arg <= t->size ? t->b[arg] : 0;
    case device_prop::SelectorEntryC:
        if (!present) return 0;
        return arg >= 0 && arg < t->size ? t->c[arg] : -1;
    default: return -1;
    }
}

// Shared-fuse codes: (group, position) of each code.
struct SharedCode {
    int16_t code, group, position;
};
constexpr SharedCode kSharedCodes[] = {
    {Prop::Shared1Value1, 1, 1}, {Prop::Shared1Value2, 1, 2}, {Prop::Shared1Value3, 1, 3}, {Prop::Shared1Value4, 1, 4}, {Prop::Shared2Value1, 2, 1}, {Prop::Shared2Value2, 2, 2}, {Prop::Shared2Value3, 2, 3},
    {Prop::Shared2Value4, 2, 4}, {Prop::Shared3Value1, 3, 1}, {Prop::Shared3Value2, 3, 2}, {Prop::Shared3Value3, 3, 3}, {Prop::Shared3Value4, 3, 4}, {Prop::Shared4Value1, 4, 1}, {Prop::Shared4Value2, 4, 2},
    {Prop::Shared4Value3, 4, 3}, {Prop::Shared4Value4, 4, 4}, {Prop::Shared5Value1, 5, 1}, {Prop::Shared5Value2, 5, 2}, {Prop::Shared5Value3, 5, 3}, {Prop::Shared5Value4, 5, 4},
};

// Most questions are of other codes: those are told apart without the table.
constexpr bool may_be_shared(int16_t code) {
    return (code >= Prop::Shared2Value1 && code <= Prop::Shared2Value4) ||
           (code >= Prop::Shared1Value1 && code <= Prop::Shared1Value4) ||
           (code >= Prop::Shared3Value1 && code <= Prop::Shared5Value4);
}
// A code added to the table but outside the ranges above would never reach its slot, so the build
// stops instead.
static_assert([] {
    for (const auto& sc : kSharedCodes)
        if (!may_be_shared(sc.code)) return false;
    return true;
}());

// The (group, position) of each shared-fuse code by code, from the first
// code to the last; group 0 for the codes between that are none.
constexpr int16_t kFirstSharedCode = Prop::Shared2Value1, kLastSharedCode = Prop::Shared5Value4;
struct SharedSlot {
    uint8_t group = 0, position = 0;
};
// Built at compile time with one slot per code from 180 to 392, 213 in all. Slots that no table
// row fills keep group 0.
constexpr auto shared_slots = [] {
    std::array<SharedSlot, kLastSharedCode - kFirstSharedCode + 1> slots{};
    for (const auto& sc : kSharedCodes)
        slots[static_cast<size_t>(sc.code - kFirstSharedCode)] = {static_cast<uint8_t>(sc.group), static_cast<uint8_t>(sc.position)};
    return slots;
}();
// Guards the indexing: a code outside the range would miss the array, and a group or position of 0
// would break the subtraction of 1 at lookup and the use of group 0 for no code.
static_assert([] {
    for (const auto& sc : kSharedCodes)
        if (sc.code < kFirstSharedCode || sc.code > kLastSharedCode || sc.group < 1 || sc.position < 1) return false;
    return true;
}());

// The return value says whether the code is a shared-fuse code at all; the fuse goes to result.
// True with result 0 is a final answer, and the caller must not go on to the macrocell fields.
// Code 186, for example, takes slot 6, which is group 2, position 3, and so reads pin_sets[1][2]
// and lists[1][2].
bool shared_fuse_property(int16_t code, int16_t pin, int16_t* result) {
    if (!may_be_shared(code)) return false;
    const SharedSlot sc = shared_slots[static_cast<size_t>(code - kFirstSharedCode)];
    if (sc.group == 0) return false;
    const SharedFuseRecord* s = device_handle().shared;
    *result = 0;
    if (!s) return true;
    const auto& set = s->pin_sets[sc.group - 1][sc.position - 1];
    // An empty pin set admits every pin; a filled one limits the value to the pins it names.
    if (!set.empty() && !contains(set, pin)) return true;
    const auto& list = s->lists[sc.group - 1];
    if (static_cast<size_t>(sc.position) <= list.size()) *result = list[sc.position - 1];
    return true;
}

// Lets a caller walk the list by feeding each answer back in, starting from 0. For the list 4, 7,
// 9 the answers are 4, 7, 9 and then 0. The search finds the first match, so a kind that stood
// twice would send the walk round again.
int16_t kind_after(const MacrocellRecord& m, int16_t extra) {
    if (extra == 0) return m.kind_list.empty() ? 0 : m.kind_list[0];
    for (size_t i = 0; i < m.kind_list.size(); ++i)
        if (m.kind_list[i] == extra) return i + 1 < m.kind_list.size() ? m.kind_list[i + 1] : 0;
    return 0;
}

// The two lists run in parallel, and the shorter one bounds the search. A kind without a fuse
// beside it gives 0.
int16_t fuse_beside(const MacrocellRecord& m, int16_t kind) {
    for (size_t i = 0; i < m.kind_list.size() && i < m.fuse_list.size(); ++i)
        if (m.kind_list[i] == kind) return m.fuse_list[i];
    return 0;
}

// Reads the record without a null test, so callers must have made sure that one is loaded, as
// device_property does. Codes that no table knows end here with 0.
int16_t device_level_property(int16_t code) {
    PalDeviceRecord* r = rec();
    switch (code) {
    case Prop::SignatureFirst: return r->signature_first;
    case Prop::SignatureCount: return r->signature_count;
    case Prop::TurboFirst: return r->turbo_first;
    case Prop::TurboCount: return r->turbo_count;
    case Prop::OptionWord3: return r->option_word3;
    case Prop::OpenCollectorCount: return static_cast<int16_t>(r->open_collector_pins.size());
    default: return 0;
    }
}

int16_t macrocell_property(const MacrocellRecord& m, int16_t code, int16_t extra) {
    switch (code) {
    case Prop::FirstRow: return m.first_row;
    case Prop::LastRow: return m.last_row;
    case Prop::CmbfRow: return m.cmbf_row;
    case Prop::RstfRow: return m.rstf_row;
    case Prop::SetfRow: return m.setf_row;
    case Prop::ClkfRow: return m.clkf_row;
    case Prop::PrldRow: return m.prld_row;
    case Prop::TrstRow: return m.trst_row;
    case Prop::TermCount: return m.term_count;
    // Option flag 8 belongs to the whole device, so the choice of owner field is the same for each
    // macrocell of a record.
    case Prop::RowOwner: return rec() && (rec()->option_flags & 8) ? m.alternate_row_owner : m.row_owner;
    case Prop::Ascending: return m.ascending;
    case Prop::Combinatorial: return m.output_storage == 0;
    // Storage 5 answers yes to both this question and the latched one, so the two do not exclude
    // each other.
    case Prop::Registered: return m.output_storage == 1 || m.output_storage == 5;
    case Prop::Latched: return m.output_storage == 2 || m.output_storage == 5;
    case Prop::RegLatchFuse: return m.reg_latch_fuse;
    case Prop::FlagA: return m.flag_a != 0;
    case Prop::FlagD: return m.flag_d != 0;
    case Prop::PolarityFuse: return m.polarity_fuse;
    case Prop::SecondPolarityFuse: return m.second_polarity_fuse;
    case Prop::BypassFuse: return m.bypass_fuse;
    case Prop::TristateFuse: return m.tristate_fuse;
    // Returned as stored, unlike flags A and D, which are reduced to 0 or 1.
    case Prop::FlagC: return m.flag_c;
    case Prop::IsMacrocell: return 1;
    case Prop::InValueList: return contains(m.value_list, extra) ? 1 : 0;
    case Prop::LeftSumRowOffset: return m.left_sum_row_offset;
    case Prop::RightSumTermCount: return m.right_sum_term_count;
    case Prop::GroupFlag: return m.group_flag;
    case Prop::KindAfter: return kind_after(m, extra);
    case Prop::FuseBesideKind: return fuse_beside(m, extra);
    case Prop::FeedbackFuse: return m.feedback_fuse;
    case Prop::ClockPathFuse: return m.clock_path_fuse;
    case Prop::FeedbackSelect: return m.feedback_select;
    case Prop::ClockSelect: return m.clock_select;
    // Gives the masked bits themselves and not 0 or 1: flags 6 with extra 2 give 2.
    case Prop::BypassFlagBits: return static_cast<int16_t>(m.bypass_flag_bits & extra);
    case Prop::TriVccGndFuse: return m.tri_vcc_gnd_fuse;
    case Prop::Sl0Fuse: return m.sl0_fuse;
    case Prop::PtermDisFuse: return m.pterm_dis_fuse;
    case Prop::RegLatchSelectFuse: return m.reg_latch_select_fuse;
    case Prop::SecondClockFuse: return m.second_clock_fuse;
    case Prop::DualSumFlags: return static_cast<int16_t>(m.dual_sum_flags & extra);
    case Prop::RightSumTrstRow: return m.right_sum_trst_row;
    case Prop::BankGroupKind: return m.bank_group_kind;
    case Prop::BankGroupNumber: return m.bank_group_number;
    case Prop::FeedbackCode: return m.feedback_code;
    case Prop::DataPathFuse: return m.data_path_fuse;
    case Prop::PolarityFixed: return m.polarity_fixed;
    case Prop::ClockSelectFuse: return m.clock_select_fuse;
    case Prop::StorageWord1: return m.storage_word1;
    // The range test keeps the shift within the 16 bits of the result. Bit 3 gives 8 when set, but
    // bit 15 comes out negative, so test for nonzero and not for above zero.
    case Prop::StorageWord2Bit: return extra >= 0 && extra < 16 ? static_cast<int16_t>(m.storage_word2 & (1 << extra)) : 0;
    case Prop::BypassSense: return m.bypass_sense;
    case Prop::OeClkFuse: return m.oe_clk_fuse;
    case Prop::DtFuse: return m.dt_fuse;
    case Prop::OpenCollectorFuse: return m.open_collector_fuse;
    case Prop::StorageWord3: return m.storage_word3;
    // Device-wide codes are thus answered for an ordinary pin too, as long as it has a macrocell.
    default: return device_level_property(code);
    }
}

// The loaded record and the macrocell of every number up to the highest,
// taken on the first question after a record is loaded or freed: most
// properties are asked of a pin's macrocell, many times for every equation.
struct RecordCells {
    // Kept apart from the record pointer so that finding no device is remembered too.
    bool known = false;
    PalDeviceRecord* record = nullptr;
    // Indexed by macrocell number, with null where there is none. The pointers lead into the
    // loaded record, so device_properties_forget must run before a question follows a load or a
    // free.
    std::vector<MacrocellRecord*> by_number;
};
RecordCells record_cells;

[[gnu::noinline]] void take_record_cells() {
    RecordCells& c = record_cells;
    c.record = rec();
    c.by_number.clear();
    if (c.record)
        for (int16_t n = 0; n <= device_highest_number(); ++n) c.by_number.push_back(find_macrocell(n));
    c.known = true;
}

const RecordCells& known_record_cells() {
    if (!record_cells.known) take_record_cells();
    return record_cells;
}

}  // namespace

// Only drops the cache; the next question takes it again. device_pins_index calls this before it
// sets the highest number, which works because nothing there asks for a property in between.
void device_properties_forget() {
    record_cells.known = false;
    record_cells.record = nullptr;
    record_cells.by_number.clear();
}

int16_t device_property(int16_t code, int16_t pin, int16_t extra) {
    // Must come first: with this code, pin carries the operation and not a pin, so the pin tests
    // below would misread it. selector_operation deals with a missing record itself.
    if (code == PROP_SELECTOR) return selector_operation(pin, extra);
    const RecordCells& cells = known_record_cells();
    if (!cells.record) return 0;
    if (pin == 0) return 0;
    if (pin == PROP_OPEN_COLLECTOR_PIN) {
        // The open-collector pin of index extra; nothing outside the array.
        const auto& pins = rec()->open_collector_pins;
        // Here extra is the index into the list, so it cannot also serve as the argument of a
        // property; the call below passes 0 instead. Shared-fuse codes are not looked up on this
        // path and give 0.
        if (extra < 0 || extra >= static_cast<int16_t>(pins.size())) return 0;
        MacrocellRecord* m = find_macrocell(pins[extra]);
        return m ? macrocell_property(*m, code, 0) : device_level_property(code);
    }
    // Every pin below -1 is taken as device-wide, not only -2.
    if (pin < -1) return device_level_property(code);
    // The pin is above 0 by now, so the cast cannot wrap. Numbers past the highest one cached fall
    // back to the direct search.
    MacrocellRecord* m = static_cast<size_t>(pin) < cells.by_number.size() ? cells.by_number[static_cast<size_t>(pin)]
                                                                          : find_macrocell(pin);
    if (!m) return 0;
    int16_t shared = 0;
    // Comes after the macrocell test, so a shared fuse too is reported only for a pin that has a
    // macrocell.
    if (shared_fuse_property(code, pin, &shared)) return shared;
    return macrocell_property(*m, code, extra);
}
