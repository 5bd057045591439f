// The device record: what FUSEGEN knows about one PAL-class device.
//
// load_device reads one device's block of the device description file
// "PALPDF.PDF" (found through the data path) into the one current device
// record of the run. The rest of the assembler never touches the record's
// fields: it asks through the accessors below and, above all, through the
// numbered properties of device_property(code, pin, extra).
//
// Consistency complaints about the description file ("... call NORDAX") go
// straight to the screen; they change neither the counts nor the exit code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One macrocell of the device (an output pin or a buried node).
struct MacrocellRecord {
    int16_t number = 0;  // pin or node number
    int16_t term_count = 0;
    int16_t first_row = 0;
    int16_t last_row = 0;  // first_row + term_count - 1 when it owns its rows, else 0
    int16_t row_owner = 0;
    int16_t alternate_row_owner = 0;
    int16_t cmbf_row = 0, trst_row = 0, clkf_row = 0, setf_row = 0, rstf_row = 0, prld_row = 0;
    int16_t left_sum_row_offset = 0, right_sum_term_count = 0, right_sum_trst_row = 0;
    int16_t dual_sum_flags = 0;
    int16_t bank_group_kind = 0, bank_group_number = 0;
    int16_t ascending = 1;
    int16_t flag_a = 0, flag_b = 0, flag_c = 0, flag_d = 0;
    int16_t group_flag = 0;
    int16_t output_storage = 0;  // 0 combinatorial, 1 registered, 2 latched, 5 registered or latched
    int16_t storage_word1 = 0, storage_word2 = 0, storage_word3 = 0;
    int16_t polarity_fuse = 0, second_polarity_fuse = 0;
    uint8_t polarity_fixed = 0;
    int16_t bypass_fuse = 0, bypass_flag_bits = 0, bypass_sense = 0;
    int16_t tristate_fuse = 0, tri_vcc_gnd_fuse = 0;
    int16_t feedback_fuse = 0;
    uint8_t feedback_code = 0, feedback_select = 0;
    int16_t clock_select_fuse = 0, clock_path_fuse = 0, second_clock_fuse = 0;
    uint8_t clock_select = 0;
    int16_t sl0_fuse = 0, pterm_dis_fuse = 0;
    int16_t reg_latch_select_fuse = 0, reg_latch_fuse = 0, data_path_fuse = 0;
    int16_t oe_clk_fuse = 0, dt_fuse = 0, open_collector_fuse = 0;
    // Parallel lists of special-fuse kinds and their fuse numbers (tag 1280).
    std::vector<int16_t> kind_list, fuse_list;
    // Tags 1240, 1250: entry 0 is the base number, entry k belongs to base + k - 1.
    std::vector<int16_t> sharing_list_a, sharing_list_b;
    std::vector<int16_t> value_list;  // tag 1260
};

// Bank fuse group of special item 16.
struct BankFuseGroup {
    int16_t kind = 1;
    int16_t number = 0;
    int16_t capacity = 0;
    int16_t owner = 0;
    int16_t fill = 0;
    std::vector<int16_t> members;  // capacity entries, 0 while not filled
    int16_t position = 0;          // iterator of bank_group_member / bank_find_member
};

// One output-bank record of tag 4010.
struct OutputBankRecord {
    int16_t bank_number = 0;
    int16_t second_value = 0;
    char fuse_char = ' ';  // set by the special-fuse generation
    struct Entry {
        int16_t pin = 0;
        char mark = ' ';
    };
    std::vector<Entry> entries;
};

// The output-bank group (kind 1); records in chain order.
struct OutputBankGroup {
    int16_t kind = 1;
    std::vector<OutputBankRecord> records;
};

// Tag 1213: A[0] is the latch-enable pin; for r = 1..size, B[r] the direct
// latch input fuse and C[r] the clash partner of pin r.
struct SelectorTable {
    bool present = false;
    int16_t size = 0;
    int16_t position = 0;
    std::vector<int16_t> a, b, c;  // size + 1 entries each
};

struct SharedFuseRecord {
    // The five shared-fuse lists, head first (the last number of the file's
    // list is value 1).
    std::vector<int16_t> lists[5];
    // Pin sets k = 1..4 of groups g = 1..5: pin_sets[g - 1][k - 1].
    std::vector<int16_t> pin_sets[5][4];
};

// The device record of the description file (named apart from the device
// tables' DeviceRecord of lib/device_table.h).
struct PalDeviceRecord {
    int16_t pins = 0;
    int16_t fuse_count = 0;
    int16_t fuse_rows = 0;
    int16_t row_fuses = 0;
    int16_t option_flags = 0;
    int16_t option_word1 = 0, option_word2 = 0, option_word3 = 0;
    int16_t directory_flags = 0;
    int16_t polarity_sense = 0;
    int16_t pin_class_mask = 0;
    int16_t sg0_fuse = 0, sg1_fuse = 0;
    int16_t signature_first = 0, signature_count = 0;
    int16_t turbo_first = 0, turbo_count = 0;
    std::vector<int16_t> open_collector_pins;  // tag 1550, in the order read
    SelectorTable selector;
    struct InputColumn {
        int16_t pin = 0;
        int16_t column = 0;  // first of the two fuse-array columns of its literals, from 1
    };
    std::vector<InputColumn> input_columns;  // newest first
    int16_t bank_count = 0;
    int16_t macrocell_count = 0;
    std::vector<MacrocellRecord> macrocells;  // list order: last macrocell line of the file first
    // Lists kept head first, i.e. in reverse file order.
    std::vector<int16_t> vcc_list, gnd_list, fourth_list, list5, list6, list7;
    std::vector<int16_t> break_rows;  // ascending
    std::vector<int16_t> turbo_rows;  // file order
    std::vector<BankFuseGroup> bank_groups;  // file order
    bool has_output_banks = false;
    OutputBankGroup output_banks;
};

// The one current device of the run.
struct DeviceHandle {
    PalDeviceRecord* record = nullptr;        // only when result is 0
    SharedFuseRecord* shared = nullptr;    // only when result is 0
    int16_t result = 0;                    // load result 0..3
};

// Load results.
enum : int16_t {
    DEVICE_LOADED = 0,
    DEVICE_NO_FILE = 1,
    DEVICE_NOT_FOUND = 2,
    DEVICE_FORMAT_ERROR = 3,
};

// Loads the device record named name (upper-cased in place; an entry name that
// the request begins with matches). 0 loaded, 1 "PALPDF.PDF" cannot be opened,
// 2 not in the directory (one error counted without a message), 3 format error.
int16_t load_device(std::string& name);
// True when "PALPDF.PDF" in the current directory has an entry of exactly this name.
bool device_file_has(const char* name);
void free_device();
// The token reader of the loader: "%d", "%ld" and the line skip, which
// advances the line counter only when it meets a line end.
int16_t pdf_read_int();
int32_t pdf_read_long();
void pdf_skip_line();
const DeviceHandle& device_handle();
// The name the record was loaded under (upper-cased); empty when none.
const std::string& device_record_name();
// The macrocell of that number, for the generic-array preparation that
// changes term count, first row, TRST row and output storage; null when none.
MacrocellRecord* device_macrocell(int16_t number);
// The output-bank group of tag 4010; null when the device has none.
OutputBankGroup* device_output_banks();

int16_t device_pins();
int16_t device_rows();
int16_t device_row_fuses();
int16_t device_fuse_count();
bool device_has(int16_t bit);  // bit 1: the device has a fuse map
int16_t device_highest_number();
int16_t device_option(int16_t mask);
int16_t device_option_word1();
int16_t device_option_word2();
int16_t device_polarity_sense();
bool pin_class_free(int16_t mask);
int16_t device_sg_fuse(int16_t which);  // 245 SG0, 250 SG1

int16_t next_vcc(int16_t after);
int16_t next_gnd(int16_t after);
bool is_vcc(int16_t pin);
bool is_gnd(int16_t pin);
int16_t next_fourth(int16_t after);
bool is_fourth(int16_t pin);
int16_t next_ordered(int16_t after);
int16_t next_turbo_row(int16_t after);
int16_t next_in_list5(int16_t after);
int16_t list6_before(int16_t value);

// The pin lists list_has can search.
enum class DevicePinList { Vcc, Gnd, Fourth, List5, List6, List7 };
int16_t list_has(int16_t value, DevicePinList list);

int16_t pair_second(int16_t pin);
void pair_set_second(int16_t pin, int16_t column);
int16_t next_shared_pair(int16_t from, int16_t* a, int16_t* b);
int16_t macrocell_pair(int16_t pin, int16_t* a, int16_t* b);
bool macrocell_has_flag_b(int16_t pin);
bool device_record_is(const char* name);
bool device_record_is_19N6();
int16_t sharing_list(int16_t code, int16_t pin, int16_t number);

// The numbered device properties. pin > 0: a macrocell property of pin's
// macrocell (0 when it has none); pin -1: the open-collector pin of index
// extra; pin -2: device-wide codes (260, 265, 355, 360, 365, 380); code -2:
// the selector-table operation pin with argument extra.
int16_t device_property(int16_t code, int16_t pin, int16_t extra = 0);

// Bank fuse groups (special item 16).
bool output_bank_exists(int16_t kind);
bool bank_fuse_add(int16_t kind, int16_t number, int16_t pin);
bool bank_group_claim(int16_t kind, int16_t number, int16_t pin);
bool bank_group_owned_by(int16_t kind, int16_t number, int16_t pin);
bool bank_group_of_owner(int16_t* kind, int16_t* number, int16_t pin);
int16_t bank_group_member(int16_t kind, int16_t number, bool more);
int16_t bank_group_owner(int16_t kind, int16_t number);
bool bank_find_member(int16_t* pin, int16_t* kind, int16_t* number);
