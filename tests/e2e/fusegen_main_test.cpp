// FUSEGEN end to end: real tree files assembled by the built program under
// a temporary product root; the JEDEC files are decoded by jedutil and the
// decoded equations compared with the design's, output by output.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/fusegen_design.h"
#include "tests/support/temp_root.h"

using fusegen_test::PalDesign;
using vantor_test::TempDir;
using vantor_test::TempProductRoot;

namespace {

std::string exe_dir() {
    const char* dir = std::getenv("VANTOR_EXE");
    return dir ? dir : VANTOR_TEST_ROOT "/exe";
}

// Runs a program from an argument vector in a directory; stdout and stderr
// go to the named file. Returns the exit code.
int run(const std::string& directory, const std::vector<std::string>& args, const std::string& output_file) {
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(directory.c_str()) != 0) _exit(126);
        int fd = open(output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
        }
        int null_in = open("/dev/null", O_RDONLY);
        if (null_in >= 0) dup2(null_in, 0);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string find_program(const std::string& name) {
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/usr/games", "/bin"}) {
        std::string path = std::string(dir) + "/" + name;
        if (access(path.c_str(), X_OK) == 0) return path;
    }
    return "";
}

// One decoded equation: its products, each a set of literals.
using Products = std::set<std::set<std::string>>;

std::set<std::string> split_literals(const std::string& product) {
    std::set<std::string> literals;
    std::istringstream in(product);
    std::string word;
    while (in >> word)
        if (word != "&") literals.insert(word);
    return literals;
}

Products parse_products(const std::string& right) {
    Products products;
    std::string part;
    std::istringstream in(right);
    while (std::getline(in, part, '+')) {
        auto literals = split_literals(part);
        if (!literals.empty()) products.insert(literals);
    }
    return products;
}

// The equations section of jedutil's view: "LEFT OP RIGHT" with
// continuation lines that begin with blanks.
std::map<std::string, Products> parse_view(const std::string& text) {
    std::map<std::string, Products> equations;
    std::istringstream in(text);
    std::string line, left, right;
    bool inside = false;
    auto flush = [&] {
        if (!left.empty()) equations[left] = parse_products(right);
        left.clear();
        right.clear();
    };
    while (std::getline(in, line)) {
        if (line.rfind("Equations:", 0) == 0) {
            inside = true;
            continue;
        }
        if (!inside) continue;
        if (line.empty()) {
            flush();
            continue;
        }
        if (line[0] == ' ') {
            right += " " + line;
            continue;
        }
        flush();
        size_t op = line.find(":= ");
        size_t width = 3;
        if (op == std::string::npos) {
            op = line.find("= ");
            width = 2;
        }
        if (op == std::string::npos) {
            op = line.find_last_of('=');
            width = 1;
        }
        if (op == std::string::npos) continue;
        left = line.substr(0, op);
        while (!left.empty() && left.back() == ' ') left.pop_back();
        left += line.compare(op, 2, ":=") == 0 ? " :=" : " =";
        right = line.substr(op + width);
    }
    flush();
    return equations;
}

struct Assembly {
    int exit_code = -1;
    std::string log;
    std::string listing;
    std::string jedec;
    bool jedec_exists = false;
    std::string decoded;
};

class FusegenRun {
public:
    FusegenRun() {
        for (const char* name : {"FUSEGEN.MSG", "PALPDF.PDF", "parse.msg"})
            root_.copy_data(std::string(VANTOR_TEST_SOURCE_DIR) + "/dat/" + name, name);
    }

    Assembly assemble(const PalDesign& design, const std::string& jedutil_device,
                      std::vector<std::string> extra_args = {}) {
        work_.write(design.name + ".TRE", fusegen_test::tree_file_text(design));
        std::vector<std::string> args = {exe_dir() + "/fusegen", design.name + ".TRE", "-log"};
        args.insert(args.end(), extra_args.begin(), extra_args.end());
        Assembly result;
        result.exit_code = run(work_.path(), args, work_.file("screen.txt"));
        result.log = work_.read("FUSEGEN.LOG");
        result.listing = work_.read(design.name + ".XPT");
        result.jedec_exists = access(work_.file(design.name + ".JED").c_str(), F_OK) == 0;
        result.jedec = work_.read(design.name + ".JED");
        if (result.jedec_exists && !jedutil_device.empty()) {
            std::string jedutil = find_program("jedutil");
            if (!jedutil.empty()) {
                run(work_.path(), {jedutil, "-view", design.name + ".JED", jedutil_device}, work_.file("view.txt"));
                result.decoded = work_.read("view.txt");
            }
        }
        return result;
    }

    const TempDir& work() const { return work_; }

private:
    TempProductRoot root_;
    TempDir work_;
};

// Pin lists of the two package sizes: every pin named, supplies in place.
std::vector<std::string> pins20(std::map<int, std::string> named) {
    std::vector<std::string> pins(20, "NC");
    pins[9] = "GND";
    pins[19] = "VCC";
    for (auto& [pin, name] : named) pins[pin - 1] = name;
    return pins;
}
std::vector<std::string> pins24(std::map<int, std::string> named) {
    std::vector<std::string> pins(24, "NC");
    pins[11] = "GND";
    pins[23] = "VCC";
    for (auto& [pin, name] : named) pins[pin - 1] = name;
    return pins;
}

struct DeviceCase {
    const char* what;
    const char* device;  // jedutil's name
    PalDesign design;
    // The decoded equations expected, in jedutil's notation.
    std::vector<std::string> expected;
};

void expect_decodes_to(const Assembly& a, const DeviceCase& c) {
    ASSERT_EQ(a.exit_code, 0) << c.what << "\n" << a.log;
    ASSERT_TRUE(a.jedec_exists) << c.what;
    ASSERT_FALSE(a.decoded.empty()) << c.what << ": jedutil gave nothing";
    auto decoded = parse_view(a.decoded);
    for (const auto& text : c.expected) {
        auto wanted = parse_view("Equations:\n" + text + "\n");
        ASSERT_EQ(wanted.size(), 1u) << text;
        const auto& [left, products] = *wanted.begin();
        auto found = decoded.find(left);
        ASSERT_NE(found, decoded.end()) << c.what << ": no " << left << " in\n" << a.decoded;
        EXPECT_EQ(found->second, products) << c.what << ": " << left << " in\n" << a.decoded;
    }
}

std::vector<DeviceCase> device_cases() {
    std::vector<DeviceCase> cases;
    {
        PalDesign d;
        d.name = "L8";
        d.device_number = 118;
        d.pins = pins20({{1, "A"}, {2, "B"}, {3, "C"}, {4, "/D"}, {5, "OEN"}, {19, "X"}, {18, "/Y"}, {17, "Z"},
                         {16, "W"}});
        d.equations = {"/X = A * /B + C", "Y = A * B * D", "/Z = Y * C", "/W = B",
                       "W.TRST = OEN",  "Z.TRST = /A"};
        cases.push_back({"PAL16L8: active-low outputs, a product with an active-low input, feedback, enables",
                         "PAL16L8",
                         d,
                         {"/o19 = i1 & /i2 + i3", "o19.oe = vcc", "/o18 = i1 & i2 & /i4", "/o17 = /o18 & i3",
                          "/o16 = i2", "o16.oe = i5", "o17.oe = /i1"}});
    }
    {
        PalDesign d;
        d.name = "R4";
        d.device_number = 120;
        d.pins = pins20({{1, "CLK"}, {2, "EN"}, {3, "CLR"}, {4, "OEC"}, {11, "/OE"}, {14, "Q0"}, {15, "Q1"},
                         {18, "CARRY"}, {19, "/BUSY"}});
        d.equations = {"/Q0 := CLR + /EN * /Q0 + EN * Q0", "/Q1 := CLR + EN * Q0 * Q1 + /EN * /Q1 + /Q0 * /Q1",
                       "/CARRY = EN * Q0 * Q1", "CARRY.TRST = OEC", "BUSY = EN"};
        cases.push_back({"PAL16R4: registered counter with registered feedback, combinatorial outputs",
                         "PAL16R4",
                         d,
                         {"/rf14 := i3 + /i2 & /rf14 + i2 & rf14",
                          "/rf15 := i3 + i2 & rf14 & rf15 + /i2 & /rf15 + /rf14 & /rf15", "/o18 = i2 & rf14 & rf15",
                          "o18.oe = i4", "/o19 = i2", "o19.oe = vcc"}});
    }
    return cases;
}

TEST(FusegenMain, AssemblesEachDeviceToTheDesignsEquations) {
    for (const auto& c : device_cases()) {
        FusegenRun run;
        Assembly a = run.assemble(c.design, c.device);
        expect_decodes_to(a, c);
    }
}

}  // namespace
