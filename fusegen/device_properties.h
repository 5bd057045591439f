// The device's numbered properties and the bank fuse groups of special
// item 16.
#pragma once

#include <cstdint>

#include "fusegen/device_record.h"

// The property codes of device_property (and of sharing_list and
// device_sg_fuse), by name with the number the tables use.
namespace device_prop {
enum Prop : int16_t {
    FirstRow = 5,             // first product-term row
    LastRow = 10,
    CmbfRow = 12,
    RstfRow = 15,
    SetfRow = 20,
    ClkfRow = 25,
    PrldRow = 30,
    TrstRow = 35,
    TermCount = 40,
    RowOwner = 45,            // the alternate owner when option flag 8 is set
    Ascending = 50,
    Combinatorial = 55,       // output storage 0
    Registered = 60,          // output storage 1 or 5
    Latched = 65,             // output storage 2 or 5
    RegLatchFuse = 66,
    FlagA = 70,               // feature flag A
    FlagD = 75,               // feature flag D
    SharingEntryA = 80,       // sharing_list: the entry of list A for a number
    SharingEntryB = 85,
    PolarityFuse = 90,
    SecondPolarityFuse = 95,
    BypassFuse = 100,
    TristateFuse = 105,
    FlagC = 110,              // feature flag C
    IsMacrocell = 115,        // 1: the pin has a macrocell
    InValueList = 117,        // extra is in the value list
    SharingBaseA = 120,       // sharing_list: the base of list A
    SharingBaseB = 125,
    SharingLastA = 130,       // sharing_list: the last number list A covers
    SharingLastB = 135,
    LeftSumRowOffset = 140,
    RightSumTermCount = 145,
    GroupFlag = 150,
    KindAfter = 155,          // the kind after kind extra in the kind list
    FuseBesideKind = 160,     // the fuse beside kind extra
    FeedbackFuse = 170,
    ClockPathFuse = 175,
    Shared2Value1 = 180,      // shared-fuse list 2, values 1 to 4
    Shared2Value2 = 185,
    Shared2Value3 = 186,
    Shared2Value4 = 187,
    FeedbackSelect = 190,
    ClockSelect = 195,
    BypassFlagBits = 200,     // bypass flag bits AND extra
    TriVccGndFuse = 235,
    Sl0Fuse = 240,
    Sg0Fuse = 245,            // device_sg_fuse
    Sg1Fuse = 250,            // device_sg_fuse
    PtermDisFuse = 255,
    SignatureFirst = 260,     // device-wide (pin -2)
    SignatureCount = 265,     // device-wide
    RegLatchSelectFuse = 270,
    SecondClockFuse = 280,
    Shared1Value1 = 285,      // shared-fuse list 1, values 1 to 4
    Shared1Value2 = 286,
    Shared1Value3 = 287,
    Shared1Value4 = 288,
    DualSumFlags = 290,       // dual-sum flags AND extra
    RightSumTrstRow = 295,
    BankGroupKind = 300,
    BankGroupNumber = 305,
    FeedbackCode = 310,
    DataPathFuse = 315,
    PolarityFixed = 320,
    ClockSelectFuse = 325,
    StorageWord1 = 330,
    StorageWord2Bit = 335,    // storage word 2 AND (1 << extra)
    BypassSense = 340,
    OeClkFuse = 345,
    DtFuse = 350,
    TurboFirst = 355,         // device-wide
    TurboCount = 360,         // device-wide
    OptionWord3 = 365,        // device-wide
    OpenCollectorFuse = 370,
    StorageWord3 = 375,
    OpenCollectorCount = 380, // device-wide
    Shared3Value1 = 381,      // shared-fuse lists 3 to 5, values 1 to 4
    Shared3Value2 = 382,
    Shared3Value3 = 383,
    Shared3Value4 = 384,
    Shared4Value1 = 385,
    Shared4Value2 = 386,
    Shared4Value3 = 387,
    Shared4Value4 = 388,
    Shared5Value1 = 389,
    Shared5Value2 = 390,
    Shared5Value3 = 391,
    Shared5Value4 = 392,
};
// The selector-table operations of device_property(PROP_SELECTOR, op, arg).
enum SelectorOp : int16_t {
    SelectorPosition = 1,
    SelectorNext = 2,
    SelectorPrevious = 3,
    SelectorSize = 4,
    SelectorCompare = 5,
    SelectorEntryA = 101,  // A[arg]; A[0] is the latch-enable pin
    SelectorEntryB = 102,  // B[arg]: the direct latch input fuse
    SelectorEntryC = 103,  // C[arg]: the clash partner
};
}  // namespace device_prop
using device_prop::Prop;
using device_prop::SelectorOp;

// The code of the selector-table operations and the pins of device-wide
// and open-collector questions.
constexpr int16_t PROP_SELECTOR = -2;
constexpr int16_t PROP_DEVICE_PIN = -2;
constexpr int16_t PROP_OPEN_COLLECTOR_PIN = -1;

// The numbered device properties. pin > 0: a macrocell property of pin's
// macrocell (0 when it has none); pin -1: the open-collector pin of index
// extra; pin -2: the device-wide codes (SignatureFirst, SignatureCount,
// TurboFirst, TurboCount, OptionWord3, OpenCollectorCount); code -2: the
// selector-table operation pin with argument extra.
int16_t device_property(int16_t code, int16_t pin, int16_t extra = 0);
// To be called when a record is loaded or freed.
void device_properties_forget();

// Bank fuse groups (special item 16).
bool output_bank_exists(int16_t kind);
bool bank_fuse_add(int16_t kind, int16_t number, int16_t pin);
// The same on a record still being loaded (not yet the current device).
bool bank_fuse_add_to(PalDeviceRecord* record, int16_t kind, int16_t number, int16_t pin);
bool bank_group_claim(int16_t kind, int16_t number, int16_t pin);
bool bank_group_owned_by(int16_t kind, int16_t number, int16_t pin);
bool bank_group_of_owner(int16_t* kind, int16_t* number, int16_t pin);
int16_t bank_group_member(int16_t kind, int16_t number, bool more);
int16_t bank_group_owner(int16_t kind, int16_t number);
bool bank_find_member(int16_t* pin, int16_t* kind, int16_t* number);
