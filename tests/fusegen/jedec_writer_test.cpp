// The JEDEC fuse map writer: layout, both checksums, faults, and the fuse
// numbering of the product's device descriptions as an independent decoder
// (jedutil) reads it.

#include <gtest/gtest.h>


#include <algorithm>
#include <map>
#include <sstream>

#include "fusegen/cell_matrix.h"
#include "fusegen/jedec_writer.h"
#include "lib/banner.h"
#include "platform/dos_file.h"
#include "tests/fusegen/device_fixture.h"
#include "tests/support/jedutil_view.h"

using device_test::Env;
using device_test::PdfBlock;
using device_test::pdf_text;

namespace {

// A job that writes OUT.JED of the temporary root from `fuses`.
JedecJob out_job(Env& env, const CellMatrix* fuses) {
    JedecJob job;
    job.file_name = env.root.root() + "/OUT.JED";
    job.stream = dos_fopen(job.file_name, "w");
    job.fuses = fuses;
    return job;
}

// Runs a job that must end in a fatal report; what the screen showed.
std::string fatal_screen(JedecJob& job) {
    testing::internal::CaptureStdout();
    bool fatal = false;
    try {
        write_jedec(job);
    } catch (const MsgFatalJump&) {
        fatal = true;
    }
    std::string screen = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(fatal);
    return screen;
}

// Writes the fuse map of `fuses` for the loaded device into a file of the
// temporary root and returns the file's bytes.
std::string write_file(Env& env, const CellMatrix* fuses, const std::string& chip = "CHIP1",
                       const std::string& device = "T4") {
    std::string path = env.root.root() + "/OUT.JED";
    JedecJob job;
    job.stream = dos_fopen(path, "w");
    job.file_name = path;
    job.device_name = device;
    job.chip_name = chip;
    job.title = "Title";
    job.author = "Author";
    job.pattern = "P1";
    job.company = "Co";
    job.revision = "1";
    job.date = "1/1/92";
    job.fuses = fuses;
    testing::internal::CaptureStdout();
    write_jedec(job);
    testing::internal::GetCapturedStdout();
    std::fclose(job.stream);
    return vantor_test::read_file(path);
}

// The transmission part: STX through ETX, as it stands in the file.
std::string transmission(const std::string& file) {
    size_t stx = file.find('\x02');
    size_t etx = file.find('\x03');
    if (stx == std::string::npos || etx == std::string::npos) return {};
    return file.substr(stx, etx - stx + 1);
}

// Every fuse digit of the L fields by its address.
std::map<long, char> l_field_fuses(const std::string& t) {
    std::map<long, char> fuse;
    size_t pos = 0;
    while ((pos = t.find("\nL", pos)) != std::string::npos) {
        size_t end = t.find('*', pos);
        std::istringstream in(t.substr(pos + 2, end - pos - 2));
        long address;
        in >> address;
        char c;
        while (in >> c) fuse[address++] = c;
        pos = end;
    }
    return fuse;
}

// Both checksums computed from the file's bytes, the way a programmer does.
void expect_checksums_hold(const std::string& file, const std::string& what = "") {
    std::string t = transmission(file);
    ASSERT_FALSE(t.empty()) << what;
    unsigned sum = 0;
    for (unsigned char c : t) sum += c;
    std::string after = file.substr(file.find('\x03') + 1);
    char expected[8];
    std::snprintf(expected, sizeof expected, "%04X\r\n", sum & 0xFFFF);
    EXPECT_EQ(after, expected) << what;
    // Fuse checksum over the L fields.
    const std::map<long, char> fuse = l_field_fuses(t);
    unsigned checksum = 0;
    for (const auto& [address, c] : fuse)
        if (c == '1') checksum += 1u << (address % 8);
    size_t cpos = t.rfind("\nC");
    ASSERT_NE(cpos, std::string::npos) << what;
    char field[8];
    std::snprintf(field, sizeof field, "%04X", checksum & 0xFFFF);
    EXPECT_EQ(t.substr(cpos + 2, 4), field) << what;
}

std::string head_text() {
    return "\r\n" + [] {
        std::string b = banner_text("PAL ASSEMBLER"), out;
        for (char c : b) {
            if (c == '\n') out += '\r';
            out += c;
        }
        return out;
    }() + "\r\n" +
           "TITLE   :Title                    AUTHOR :Author                   \r\n"
           "PATTERN :P1                       COMPANY:Co                       \r\n"
           "REVISION:1                        DATE   :1/1/92                   \r\n"
           "\r\n";
}

// Expected equations ("/o19 =" to "i2 + /i3") as the shared decoder parser
// reads jedutil's view, so both sides compare alike.
std::map<std::string, vantor_test::Products> as_view(const std::map<std::string, std::string>& equations) {
    std::string text = "Equations:\n";
    for (const auto& [left, right] : equations) text += left + " " + right + "\n\n";
    return vantor_test::parse_view(text);
}

// jedutil's view of a JEDEC text, parsed.
std::map<std::string, vantor_test::Products> decoded_view(const std::string& jedec, const std::string& device,
                                                          std::string* screen) {
    vantor_test::TempDir dir;
    dir.write("DEV.JED", jedec);
    *screen = vantor_test::jedutil_view(dir.file("DEV.JED"), device);
    return vantor_test::parse_view(*screen);
}

PdfBlock wide_device(int columns, int rows) {
    PdfBlock b;
    b.name = "W";
    b.fuse_count = columns * rows;
    b.head = {"8 " + std::to_string(rows) + " " + std::to_string(columns), "1", "1 1", "0", "", "1 4", "1 8", "1", "0",
              "", "0", ""};
    b.special = {"0", "0 0", "0", "0", "0", "0", "0", "-9"};
    return b;
}

}  // namespace

TEST(JedecWriter, SmallDeviceWholeFile) {
    Env env;
    ASSERT_EQ(env.load(pdf_text({device_test::small_device()}), "T4"), DEVICE_LOADED);
    CellMatrix* fuses = matrix_create(4, 8, 'X', "X- 0");
    matrix_set(fuses, 1, 2, '-');
    matrix_set_row(fuses, 3, '-');
    std::string file = write_file(env, fuses);
    matrix_free(fuses);
    std::string body =
        "\x02\r\n"
        "PALT4\r\n"
        "CHIP1*\r\n"
        "QP8*\r\n"
        "QF32*\r\n"
        "G0*F0*\r\n"
        "L0000 01000000*\r\n"
        "L0008 00000000*\r\n"
        "L0016 11111111*\r\n"
        "L0024 00000000*\r\n"
        "C0101*\r\n"
        "\x03";
    unsigned sum = 0;
    for (unsigned char c : body) sum += c;
    char tail[8];
    std::snprintf(tail, sizeof tail, "%04X\r\n", sum & 0xFFFF);
    EXPECT_EQ(file, head_text() + body + tail);
    expect_checksums_hold(file);
}

TEST(JedecWriter, AllIntactArrayHasFuseChecksumZero) {
    Env env;
    ASSERT_EQ(env.load(pdf_text({device_test::small_device()}), "T4"), DEVICE_LOADED);
    CellMatrix* fuses = matrix_create(4, 8, 'X', "X- 0");
    std::string file = write_file(env, fuses);
    matrix_free(fuses);
    EXPECT_NE(file.find("L0024 00000000*\r\nC0000*\r\n\x03"), std::string::npos);
}

TEST(JedecWriter, FuseAddressesAndRowWraps) {
    struct Case {
        int columns, rows;
        const char* expect;
    };
    const Case cases[] = {
        // 32 fuses a row, 64 rows: no wraps, addresses 0000 to 2016.
        {32, 64, "\r\nL2016 00000000000000000000000000000000*\r\nC"},
        // 66 fuses a row: 64 digits, a line end, seven blanks, two digits.
        {66, 2, "\r\nL0066 0000000000000000000000000000000000000000000000000000000000000000\r\n       00*\r\n"},
        // 130 fuses a row: one wrap only, the second line holds 66.
        {130, 2, "\r\n       000000000000000000000000000000000000000000000000000000000000000000*\r\nL0130 "},
        // Addresses of five digits.
        {40, 260, "\r\nL10360 "},
    };
    for (const auto& c : cases) {
        Env env;
        ASSERT_EQ(env.load(pdf_text({wide_device(c.columns, c.rows)}), "W"), DEVICE_LOADED) << c.columns;
        CellMatrix* fuses = matrix_create(static_cast<int16_t>(c.rows), static_cast<int16_t>(c.columns), 'X', "X- 0");
        std::string file = write_file(env, fuses, "C", "W");
        matrix_free(fuses);
        EXPECT_NE(file.find(c.expect), std::string::npos) << c.columns << "\n" << file;
        expect_checksums_hold(file);
    }
}

// Rows of widths that end inside a byte of cells (so that rows start at
// every bit of a checksum byte), of a real device's width, and wide enough
// to wrap, with every letter of the alphabet in them, in arrays large
// enough to fill the writer's buffer more than once.
TEST(JedecWriter, EveryCellAndBothChecksumsHoldForAnyRowWidth) {
    struct Case {
        int columns, rows;
    };
    const Case cases[] = {{5, 120}, {7, 9}, {44, 132}, {66, 40}, {130, 5}};
    const char letters[] = "X- 0";
    for (const auto& c : cases) {
        Env env;
        ASSERT_EQ(env.load(pdf_text({wide_device(c.columns, c.rows)}), "W"), DEVICE_LOADED) << c.columns;
        CellMatrix* fuses = matrix_create(static_cast<int16_t>(c.rows), static_cast<int16_t>(c.columns), 'X', "X- 0");
        for (int16_t r = 1; r <= c.rows; ++r)
            for (int16_t col = 1; col <= c.columns; ++col)
                matrix_set(fuses, r, col, letters[(r * 7 + col * 3 + r * col) % 11 % 4]);
        std::string file = write_file(env, fuses, "C", "W");
        const std::map<long, char> fuse = l_field_fuses(transmission(file));
        ASSERT_EQ(fuse.size(), static_cast<size_t>(c.columns * c.rows)) << c.columns;
        for (const auto& [address, digit] : fuse) {
            const char cell = matrix_get(fuses, static_cast<int16_t>(address / c.columns + 1),
                                         static_cast<int16_t>(address % c.columns + 1));
            ASSERT_EQ(digit, cell == 'X' ? '0' : '1') << c.columns << " fuse " << address;
        }
        matrix_free(fuses);
        expect_checksums_hold(file, std::to_string(c.columns));
    }
}

// A device with more rows than the matrix: the rows before the fault are in
// the file as they were written.
TEST(JedecWriter, RowsBeforeACellFaultAreWritten) {
    Env env;
    ASSERT_EQ(env.load(pdf_text({device_test::small_device()}), "T4"), DEVICE_LOADED);
    CellMatrix* fuses = matrix_create(2, 8, 'X', "X- 0");
    matrix_set(fuses, 2, 8, '-');
    JedecJob job = out_job(env, fuses);
    const std::string path = job.file_name;
    std::string screen = fatal_screen(job);
    EXPECT_NE(screen.find("Fuse cell 3,1 outside the fuse array"), std::string::npos) << screen;
    std::fclose(job.stream);
    matrix_free(fuses);
    const std::string file = vantor_test::read_file(path);
    EXPECT_EQ(file.substr(file.find("G0*F0*")), "G0*F0*\r\nL0000 00000000*\r\nL0008 00000001*\r\n");
}

TEST(JedecWriter, SpecialFusesFollowTheArray) {
    Env env;
    PdfBlock b = device_test::small_device();
    b.special[10] = "1200 32 6 -1 1220 33 6 34 7 -1 1540 35 5 -1 -9";
    b.fuse_count = 40;
    ASSERT_EQ(env.load(pdf_text({b}), "T4"), DEVICE_LOADED);
    CellMatrix* fuses = matrix_create(4, 8, 'X', "X- 0");
    sfuse_init();
    sfuse_use_kind(64);
    sfuse_add(35, "X-X-X", 0);
    sfuse_use_kind(0);
    sfuse_add(32, "-", 6);
    sfuse_use_kind(2);
    sfuse_add(34, "X", 7);
    sfuse_add(33, "-", 6);
    std::string file = write_file(env, fuses);
    matrix_free(fuses);
    EXPECT_NE(file.find("L0024 00000000*\r\nL0032 11001010*\r\nL0040 *\r\nC"), std::string::npos) << file;
    expect_checksums_hold(file);
}

TEST(JedecWriter, SpecialFusesOfPartOfAGroupCloseTheGroup) {
    Env env;
    PdfBlock b = device_test::small_device();
    b.special[10] = "1200 32 6 33 7 -1 -9";
    b.fuse_count = 34;
    ASSERT_EQ(env.load(pdf_text({b}), "T4"), DEVICE_LOADED);
    CellMatrix* fuses = matrix_create(4, 8, 'X', "X- 0");
    sfuse_init();
    sfuse_use_kind(0);
    sfuse_add(33, "X", 7);
    sfuse_add(32, "-", 6);
    std::string file = write_file(env, fuses);
    matrix_free(fuses);
    EXPECT_NE(file.find("L0032 10*\r\nC"), std::string::npos) << file;
}

TEST(JedecWriter, StoreThatDoesNotFollowTheArrayIsFatal) {
    struct Case {
        const char* what;
        int fuse;
        const char* cells;
    };
    const Case cases[] = {
        {"gap after the array", 33, "X"},
        {"too few fuses for the fuse count", 32, "X"},
        {"too many fuses", 32, "XXX"},
    };
    for (const auto& c : cases) {
        Env env;
        PdfBlock b = device_test::small_device();
        b.special[10] = "1200 32 6 33 7 -1 -9";
        b.fuse_count = 34;
        ASSERT_EQ(env.load(pdf_text({b}), "T4"), DEVICE_LOADED);
        CellMatrix* fuses = matrix_create(4, 8, 'X', "X- 0");
        sfuse_init();
        sfuse_use_kind(0);
        sfuse_add(static_cast<int16_t>(c.fuse), c.cells, 6);
        JedecJob job = out_job(env, fuses);
        const std::string path = job.file_name;
        std::string screen = fatal_screen(job);
        EXPECT_NE(screen.find("out of sequence"), std::string::npos) << c.what;
        std::fclose(job.stream);
        // Nothing of the transmission was written.
        EXPECT_EQ(vantor_test::read_file(path).find('\x02'), std::string::npos) << c.what;
        matrix_free(fuses);
    }
}

TEST(JedecWriter, DesignTextCannotInjectFields) {
    Env env;
    ASSERT_EQ(env.load(pdf_text({device_test::small_device()}), "T4"), DEVICE_LOADED);
    CellMatrix* fuses = matrix_create(4, 8, 'X', "X- 0");
    std::string file = write_file(env, fuses, "BAD*QF9*L0000 1*\x03\x02 CHIP", "T*4");
    matrix_free(fuses);
    std::string t = transmission(file);
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(std::count(file.begin(), file.end(), '\x02'), 1);
    EXPECT_EQ(std::count(file.begin(), file.end(), '\x03'), 1);
    // The first "*" after STX ends the chip line; QF appears once.
    EXPECT_NE(t.find("PALT 4\r\nBAD QF9 L0000 1    CHIP*\r\nQP8*"), std::string::npos) << t;
    // Field by field: the note, then QP and QF as the writer put them, and no
    // field of the chip text's making.
    std::vector<std::string> fields;
    std::istringstream in(t.substr(1));
    std::string field;
    while (std::getline(in, field, '*')) {
        field.erase(0, field.find_first_not_of("\r\n "));
        fields.push_back(field);
    }
    ASSERT_GE(fields.size(), 4u);
    EXPECT_EQ(fields[1], "QP8");
    EXPECT_EQ(fields[2], "QF32");
    EXPECT_EQ(std::count_if(fields.begin(), fields.end(), [](const std::string& f) { return f.rfind("QF", 0) == 0; }), 1);
    EXPECT_EQ(std::count_if(fields.begin(), fields.end(), [](const std::string& f) { return f.rfind("L0000", 0) == 0; }), 1);
    expect_checksums_hold(file);
}

TEST(JedecWriter, HeadItemsCannotOpenTheTransmission) {
    Env env;
    ASSERT_EQ(env.load(pdf_text({device_test::small_device()}), "T4"), DEVICE_LOADED);
    CellMatrix* fuses = matrix_create(4, 8, 'X', "X- 0");
    std::string path = env.root.root() + "/OUT.JED";
    JedecJob job;
    job.stream = dos_fopen(path, "w");
    job.file_name = path;
    job.device_name = "T4";
    job.chip_name = "C";
    job.title = "A\x02QF1*\x03";
    job.fuses = fuses;
    testing::internal::CaptureStdout();
    write_jedec(job);
    testing::internal::GetCapturedStdout();
    std::fclose(job.stream);
    matrix_free(fuses);
    std::string file = vantor_test::read_file(path);
    EXPECT_EQ(std::count(file.begin(), file.end(), '\x02'), 1);
    EXPECT_NE(file.find("TITLE   :A QF1*                   AUTHOR"), std::string::npos);
    expect_checksums_hold(file);
}

TEST(JedecWriter, WriteFailureIsFatal4220) {
    Env env;
    ASSERT_EQ(env.load(pdf_text({device_test::small_device()}), "T4"), DEVICE_LOADED);
    CellMatrix* fuses = matrix_create(4, 8, 'X', "X- 0");
    JedecJob job;
    job.stream = std::fopen("/dev/full", "w");
    ASSERT_NE(job.stream, nullptr);
    job.file_name = "FULL.JED";
    job.fuses = fuses;
    testing::internal::CaptureStdout();
    EXPECT_THROW(write_jedec(job), MsgFatalJump);
    std::string screen = testing::internal::GetCapturedStdout();
    EXPECT_NE(screen.find("Cannot write file FULL.JED"), std::string::npos);
    EXPECT_EQ(msg_worst_status(), 3);
    std::fclose(job.stream);
    matrix_free(fuses);
}

TEST(JedecWriter, PrimitiveFormats) {
    char hex[5];
    hex4(0x1ABCD, hex);
    EXPECT_STREQ(hex, "ABCD");
    hex4(10, hex);
    EXPECT_STREQ(hex, "000A");
    checksums_reset();
    for (int16_t v : {1, 0, 1, 0, 0, 0, 0, 1, 1}) fuse_checksum_add(v);
    EXPECT_EQ(fuse_checksum(), 0x85 + 0x01);
}

// The key check of the fuse numbering in PALPDF.PDF: for each device a
// hand-filled fuse array (every output enabled, three product terms per
// output, each naming one input column true or complemented, so that the
// terms of all outputs together touch every input column) is written and
// decoded by jedutil, which must name the output and input pins the device
// description says.
TEST(JedecWriter, JedutilDecodesTheProductDevicesAsDescribed) {
    const char* devices[] = {"16L8", "16R4", "16R6", "16R8", "20L8", "20R4", "20R6", "20R8"};
    for (const char* device : devices) {
        SCOPED_TRACE(device);
        Env env;
        env.use_product_description();
        std::string name = device;
        ASSERT_EQ(load_device(name), DEVICE_LOADED);
        ASSERT_TRUE(device_has(1));
        std::vector<int16_t> outputs;
        for (int16_t pin = 1; pin <= device_highest_number(); ++pin)
            if (device_property(115, pin)) outputs.push_back(pin);
        ASSERT_EQ(outputs.size(), 8u);
        std::vector<std::pair<int16_t, int16_t>> inputs;  // (column, pin)
        for (int16_t pin = 1; pin <= device_pins(); ++pin)
            if (pair_second(pin)) inputs.push_back({pair_second(pin), pin});
        std::sort(inputs.begin(), inputs.end());
        ASSERT_EQ(static_cast<int>(inputs.size()) * 2, device_row_fuses());
        auto jedutil_name = [](int16_t pin) {
            if (!device_property(115, pin)) return "i" + std::to_string(pin);
            return (device_property(60, pin) ? "rf" : "o") + std::to_string(pin);
        };
        CellMatrix* fuses = matrix_create(device_rows(), device_row_fuses(), 'X', "X- 0");
        std::map<std::string, std::string> expected;
        size_t next_input = 0;
        for (int16_t out : outputs) {
            bool registered = device_property(60, out) != 0;
            EXPECT_EQ(device_property(55, out), registered ? 0 : 1);
            ASSERT_GE(device_property(40, out), 3);
            if (device_property(35, out)) matrix_set_row(fuses, device_property(35, out), '-');
            std::string rhs;
            for (int term = 0; term < 3; ++term) {
                auto [column, pin] = inputs[next_input++ % inputs.size()];
                int16_t row = static_cast<int16_t>(device_property(5, out) + term);
                matrix_set_row(fuses, row, '-');
                bool complemented = term == 1;
                matrix_set(fuses, row, static_cast<int16_t>(column + (complemented ? 1 : 0)), 'X');
                rhs += (rhs.empty() ? "" : " + ") + std::string(complemented ? "/" : "") + jedutil_name(pin);
            }
            std::string o = jedutil_name(out);
            expected["/" + o + (registered ? " :=" : " =")] = rhs;
            expected[o + ".oe ="] = registered ? "OE" : "vcc";
        }
        std::string path = env.root.root() + "/DEV.JED";
        std::string file = write_file(env, fuses, "JEDTEST", device);
        matrix_free(fuses);
        expect_checksums_hold(file, device);
        std::string screen;
        EXPECT_EQ(decoded_view(file, std::string("PAL") + device, &screen), as_view(expected)) << screen;
    }
}

namespace {

// One output of a hand-made architecture for the generic-array and 22V10
// records: registered or not, active high or low.
struct OutputChoice {
    bool registered;
    bool active_high;
};

// Fills the fuse array and the special-fuse store the way the assembler's
// fuse generation would for the given choices, writes the .JED and returns
// what jedutil decodes next to what the choices mean in jedutil's terms.
void expect_architecture_decodes(const std::string& record, const std::string& jedutil_device, int mode) {
    SCOPED_TRACE(record);
    Env env;
    env.use_product_description();
    std::string name = record;
    ASSERT_EQ(load_device(name), DEVICE_LOADED);
    std::vector<int16_t> outputs;  // the pseudo-pin of the global rows is no output
    for (int16_t pin = 1; pin <= device_pins(); ++pin)
        if (device_property(115, pin)) outputs.push_back(pin);
    std::map<int16_t, OutputChoice> choice;
    for (size_t k = 0; k < outputs.size(); ++k) {
        bool can_register = mode == 1 || mode == 0;  // 0: the 22V10
        // Neighbours differ in both, so fuse numbers exchanged between
        // neighbouring outputs show in the decode.
        choice[outputs[k]] = {can_register && k % 2 == 0, k % 2 == 0};
        // The generic-array preparation of mode 1 for registered outputs.
        if (mode == 1 && choice[outputs[k]].registered) {
            MacrocellRecord* m = device_macrocell(outputs[k]);
            m->term_count += 1;
            m->first_row -= 1;
            m->trst_row = 0;
            m->output_storage = 1;
        }
    }
    macrocell_rows_changed();
    std::vector<std::pair<int16_t, int16_t>> inputs;
    for (int16_t pin = 1; pin <= device_pins(); ++pin)
        if (pair_second(pin)) inputs.push_back({pair_second(pin), pin});
    std::sort(inputs.begin(), inputs.end());
    auto jedutil_name = [&](int16_t pin) {
        auto it = choice.find(pin);
        if (it == choice.end()) return "i" + std::to_string(pin);
        return (it->second.registered ? "rf" : "o") + std::to_string(pin);
    };
    CellMatrix* fuses = matrix_create(device_rows(), device_row_fuses(), 'X', "X- 0");
    sfuse_init();
    std::map<std::string, std::string> expected;
    size_t next_input = 0;
    for (int16_t out : outputs) {
        const OutputChoice& c = choice[out];
        if (device_property(35, out)) matrix_set_row(fuses, device_property(35, out), '-');
        std::string rhs;
        for (int term = 0; term < 3; ++term) {
            auto [column, pin] = inputs[next_input++ % inputs.size()];
            int16_t row = static_cast<int16_t>(device_property(5, out) + term);
            matrix_set_row(fuses, row, '-');
            bool complemented = term == 1;
            matrix_set(fuses, row, static_cast<int16_t>(column + (complemented ? 1 : 0)), 'X');
            rhs += (rhs.empty() ? "" : " + ") + std::string(complemented ? "/" : "") + jedutil_name(pin);
        }
        std::string o = jedutil_name(out);
        expected[(c.active_high ? "" : "/") + o + (c.registered ? " :=" : " =")] = rhs;
        expected[o + ".oe ="] = c.registered && mode == 1 ? "OE" : "vcc";
        char key[8];
        std::snprintf(key, sizeof key, "%02d", out);
        sfuse_use_kind(0);
        sfuse_add(device_property(90, out), c.active_high ? "-" : "X", out);
        if (device_property(100, out)) {
            sfuse_use_kind(1);
            sfuse_add(device_property(100, out), c.registered ? "X" : "-", out);
        }
        if (device_property(240, out)) {
            sfuse_use_kind(60);
            sfuse_add(device_property(240, out), (c.registered || mode == 2) ? "X" : "-", out);
        }
        if (device_property(255, out)) {
            sfuse_use_kind(63);
            sfuse_add(device_property(255, out), "--------", out);
        }
    }
    if (device_property(265, -2)) {
        sfuse_use_kind(64);
        sfuse_add(device_property(260, -2), std::string(device_property(265, -2), 'X').c_str(), 0);
    }
    if (device_sg_fuse(245)) {
        sfuse_use_kind(61);
        sfuse_add(device_sg_fuse(245), mode == 1 ? "X" : "-", 0);
        sfuse_use_kind(62);
        sfuse_add(device_sg_fuse(250), mode == 2 ? "X" : "-", 0);
    }
    std::string file = write_file(env, fuses, "JEDTEST", record);
    matrix_free(fuses);
    expect_checksums_hold(file, record);
    std::string screen;
    EXPECT_EQ(decoded_view(file, jedutil_device, &screen), as_view(expected)) << screen;
}

}  // namespace

// The generic-array records, mode by mode, and the 22V10: the architecture
// fuses of each record (XOR, AC1, PTD, SYN, AC0, signature; S0 and S1) stand
// where jedutil reads them, and every mode's input columns are the public ones.
TEST(JedecWriter, JedutilDecodesTheArchitectureRecords) {
    for (int mode = 1; mode <= 3; ++mode) {
        expect_architecture_decodes("16V8_" + std::to_string(mode), "GAL16V8", mode);
        expect_architecture_decodes("20V8_" + std::to_string(mode), "GAL20V8", mode);
    }
    expect_architecture_decodes("22V10", "PAL22V10", 0);
}
