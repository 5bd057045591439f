// Helpers of the device-side tests: a temporary product root holding a
// message file with the device side's numbers and a device description.
#pragma once

#include <string>
#include <vector>

#include "fusegen/device.h"
#include "fusegen/sfuse.h"
#include "lib/messages.h"
#include "lib/profile.h"
#include "tests/support/temp_root.h"

namespace device_test {

inline const char* kMessages =
    "2040 Writing JEDEC file %s\n"
    "4040 |> FATAL  Out of memory.\n"
    "4220 |> FATAL  Cannot write file %s.\n"
    "4260 |> FATAL  Special fuse %d out of sequence in the device description.\n"
    "5020 |> FATAL  Fuse cell %d,%d outside the fuse array.\n";

// One device block of a description file: the lines from its header line to
// its special line, then the special section.
struct PdfBlock {
    std::string name;
    int fuse_count = 0;
    int flags = 1;
    std::vector<std::string> head;
    std::vector<std::string> special;
};

// A description file; directory_count overrides N when not negative.
inline std::string pdf_text(const std::vector<PdfBlock>& blocks, int directory_count = -1) {
    std::vector<std::string> lines;
    lines.push_back(std::to_string(directory_count < 0 ? blocks.size() : directory_count));
    int line = 1 + static_cast<int>(blocks.size()) + 1;
    std::vector<std::string> body;
    for (const auto& b : blocks) {
        int header = line;
        int special = header + static_cast<int>(b.head.size()) - 1;
        lines.push_back(b.name + " " + std::to_string(header) + " " + std::to_string(special) + " " +
                        std::to_string(b.fuse_count) + " " + std::to_string(b.flags));
        for (const auto& l : b.head) body.push_back(l);
        for (const auto& l : b.special) body.push_back(l);
        line += static_cast<int>(b.head.size() + b.special.size());
    }
    lines.push_back("");
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    for (const auto& l : body) text += l + "\r\n";
    return text;
}

// A small device: 8 pins, 4 rows of 8 fuses; inputs 1, 2, 3 and the
// feedback of pin 6; macrocell 6 combinatorial with an enable row, 7 registered.
inline PdfBlock small_device(const std::string& name = "T4") {
    PdfBlock b;
    b.name = name;
    b.fuse_count = 32;
    b.head = {"8 4 8", "4", "1 1", "2 3", "3 5", "6 7", "2", "6 7", "1 4", "2 5 8", "1", "2", "288 257", "1", "0",
              "note line, skipped"};
    b.special = {"0", "0 0", "2 2 1 6 1 1", "1 4 2 7 1", "0", "0", "0", "0", "0", "1 1", "-9"};
    return b;
}

struct Env {
    vantor_test::TempProductRoot root;
    Env() {
        msg_reset_for_test();
        program_profile_set(VantorProgram::Fusegen);
        root.write_data("FUSEGEN.MSG", kMessages);
        msg_open_input("FUSEGEN.MSG");
    }
    ~Env() {
        free_device();
        sfuse_free();
        msg_reset_for_test();
    }
    int16_t load(const std::string& pdf, std::string name) {
        root.write_data("PALPDF.PDF", pdf);
        return load_device(name);
    }
    void use_product_description() {
        root.copy_data(std::string(VANTOR_TEST_SOURCE_DIR) + "/dat/PALPDF.PDF", "PALPDF.PDF");
    }
};

}  // namespace device_test
