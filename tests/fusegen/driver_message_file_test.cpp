// Every message number that FUSEGEN's code can issue must be in
// dat/FUSEGEN.MSG: a missing one is the fatal Z5 at run time.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "lib/tree_reader.h"

namespace {

// Compares the shipped message file with the text of the assembler's sources, without running any
// assembler code. Regular expressions find the message calls, call_arguments cuts out what stands
// between their parentheses, and the numbers in it are looked up in the message file. One test
// asks whether the numbers exist, the next whether a call passes as many arguments as its text
// converts, and the last checks the layout of the message lines themselves. The first two collect
// their findings and report them together at the end.
std::string read_text(const std::filesystem::path& path) {
    // Binary mode keeps carriage returns on every platform. A file that cannot be opened yields an
    // empty text, which then shows up as missing numbers.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::set<int> message_file_numbers() {
    std::set<int> numbers;
    std::istringstream in(read_text(std::filesystem::path(VANTOR_TEST_SOURCE_DIR) / "dat" / "FUSEGEN.MSG"));
    std::string line;
    // Starting below zero lets a first number of 0 pass. Equal neighbours pass too, and the set
    // keeps them once.
    int previous = -1;
    while (std::getline(in, line)) {
        int number = 0;
        // Lines that do not begin with a number are passed over.
        if (std::sscanf(line.c_str(), "%d", &number) != 1) continue;
        EXPECT_GE(number, previous) << "numbers must ascend: " << line;
        previous = number;
        numbers.insert(number);
    }
    return numbers;
}

// The argument text of every call of the named functions, parentheses
// balanced, over line ends.
std::vector<std::string> call_arguments(const std::string& source, const std::regex& callee) {
    std::vector<std::string> calls;
    for (std::sregex_iterator it(source.begin(), source.end(), callee), end; it != end; ++it) {
        // The callee pattern must end with the opening parenthesis: the scan starts just behind it
        // with depth already 1.
        size_t at = static_cast<size_t>(it->position() + it->length());
        int depth = 1;
        size_t from = at;
        while (at < source.size() && depth > 0) {
            if (source[at] == '(') ++depth;
            if (source[at] == ')') --depth;
            ++at;
        }
        // The closing parenthesis stays in the result, so f(a(b), c) gives "a(b), c)".
        // split_arguments counts on that last character.
        calls.push_back(source.substr(from, at - from));
    }
    return calls;
}

TEST(FusegenMessageFile, HoldsEveryNumberTheCodeIssues) {
    std::set<int> in_file = message_file_numbers();
    // The message calls and the helpers that pass a number on to them.
    std::regex callee(
        R"(\b(msg_print|msg_error|msg_fatal|msg_warning|msg_report|msg_format|msg_format_checked|)"
        R"(report_fatal_in_closing|check_supply_pins|stage)\s*\()");
    // Takes whole numbers from 2000 to 9999 and from 10000 to 39999, wherever they stand in the
    // arguments, so both branches of a conditional are seen. Smaller values such as a width of 80
    // are left alone.
    std::regex number(R"(\b([2-9][0-9]{3}|[1-3][0-9]{4})\b)");
    std::set<std::string> missing;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(VANTOR_TEST_SOURCE_DIR) / "fusegen")) {
        if (entry.path().extension() != ".cpp") continue;
        std::string source = read_text(entry.path());
        for (const auto& args : call_arguments(source, callee))
            for (std::sregex_iterator it(args.begin(), args.end(), number), end; it != end; ++it) {
                int n = std::stoi((*it)[1]);
                // The set names a number once per source file, however many calls use it.
                if (!in_file.count(n)) missing.insert(entry.path().filename().string() + ": " + std::to_string(n));
            }
    }
    // A library status s is reported as 9000 + s; the step gate's refusals as themselves.
    for (int status : {TREE_ABSENT, TREE_CANNOT_OPEN, TREE_NO_MEMORY, TREE_BAD_NAME, TREE_BROKEN, TREE_NO_MACRO,
                       TREE_NO_TITLE, TREE_NO_PATTERN, TREE_NO_REVISION, TREE_NO_AUTHOR, TREE_NO_COMPANY, TREE_NO_DATE,
                       TREE_NO_CHIP, TREE_NO_PINS, TREE_NO_GROUP, TREE_NO_EQUATION, TREE_NO_STATE_NAMES,
                       TREE_NO_KIND285, TREE_NO_TRANSITION, TREE_NO_STATE_OUTPUT, TREE_NO_CONDITION, TREE_NO_STATEMENT,
                       TREE_NO_MACREF, TREE_NO_SIGNATURE, TREE_NO_COLLECTOR})
        if (!in_file.count(9000 + status)) missing.insert("library status " + std::to_string(9000 + status));
    for (int gate : {TREE_GATE_BPP, TREE_GATE_EXPAND, TREE_GATE_MINIMIZE, TREE_GATE_UNKNOWN})
        if (!in_file.count(gate)) missing.insert("step gate " + std::to_string(gate));
    std::string list;
    for (const auto& m : missing) list += m + "\n";
    EXPECT_TRUE(missing.empty()) << "not in FUSEGEN.MSG:\n" << list;
}

// The texts of the message file by number.
std::map<int, std::string> message_file_texts() {
    std::map<int, std::string> texts;
    std::istringstream in(read_text(std::filesystem::path(VANTOR_TEST_SOURCE_DIR) / "dat" / "FUSEGEN.MSG"));
    std::string line;
    while (std::getline(in, line)) {
        int number = 0, used = 0;
        // %n gives the length up to the end of the number and is not counted in the result of
        // sscanf. For "12 ab" used is 2 and the text is " ab". A repeated number keeps its last
        // text.
        if (std::sscanf(line.c_str(), "%d%n", &number, &used) == 1) texts[number] = line.substr(static_cast<size_t>(used));
    }
    return texts;
}

// Arguments at the top level of a call's argument text.
std::vector<std::string> split_arguments(const std::string& args) {
    // One part exists from the start, so a call without arguments gives a single empty part, not
    // an empty list.
    std::vector<std::string> parts(1);
    int depth = 0;
    bool quoted = false;
    for (size_t i = 0; i + 1 < args.size(); ++i) {  // the last character is the closing parenthesis
        char c = args[i];
        if (c == '"' && (i == 0 || args[i - 1] != '\\')) quoted = !quoted;
        if (!quoted && (c == '(' || c == '{' || c == '[')) ++depth;
        if (!quoted && (c == ')' || c == '}' || c == ']')) --depth;
        // Only a comma outside quotes and brackets separates: g(a, b), "x, y", 3) splits into
        // three parts.
        if (!quoted && depth == 0 && c == ',') {
            parts.emplace_back();
            continue;
        }
        parts.back() += c;
    }
    // Trimming leaves a literal number as bare digits, which the caller's test for a literal
    // needs.
    for (auto& part : parts) {
        size_t a = part.find_first_not_of(" \n");
        size_t b = part.find_last_not_of(" \n");
        part = a == std::string::npos ? std::string() : part.substr(a, b - a + 1);
    }
    return parts;
}

// A conversion without an argument prints whatever the message system has
// left, and an argument in front of the ones the text names prints the wrong
// thing: each call passes what its text converts, in order.
TEST(FusegenMessageFile, EachCallPassesWhatItsTextConverts) {
    std::map<int, std::string> texts = message_file_texts();
    std::regex callee(R"(\b(msg_print|msg_error|msg_fatal|msg_warning|msg_report)\s*\()");
    // Matches forms such as %s, %-8s and %5ld.
    std::regex conversion(R"(%-?[0-9]*l?[sdc])");
    std::string faults;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(VANTOR_TEST_SOURCE_DIR) / "fusegen")) {
        if (entry.path().extension() != ".cpp") continue;
        std::string source = read_text(entry.path());
        for (std::sregex_iterator it(source.begin(), source.end(), callee), end; it != end; ++it) {
            size_t at = static_cast<size_t>(it->position() + it->length());
            // The text handed over begins at this call's own parenthesis and the pattern is
            // anchored there, so the first result belongs to this call.
            std::string args = call_arguments(source.substr(at - 1), std::regex(R"(^\()")).front();
            std::vector<std::string> parts = split_arguments(args);
            bool print = (*it)[1] == "msg_print";
            // msg_print has the number as its first argument, the other functions as their second.
            size_t number_at = print ? 0 : 1;
            if (parts.size() <= number_at) continue;
            const std::string& number = parts[number_at];
            // Skips numbers that are variables or expressions, and the parameter lists of
            // definitions, since no text can be chosen for them.
            if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) continue;
            auto text = texts.find(std::stoi(number));
            // A number absent from the file is left to the test above.
            if (text == texts.end() || std::stoi(number) == 0) continue;
            size_t conversions = static_cast<size_t>(std::distance(
                std::sregex_iterator(text->second.begin(), text->second.end(), conversion), std::sregex_iterator()));
            // What follows the number is to be converted: three parts with the number second means
            // one passed argument.
            size_t passed = parts.size() - number_at - 1;
            if (conversions != passed)
                faults += entry.path().filename().string() + ": " + number + " passes " + std::to_string(passed) +
                          ", converts " + std::to_string(conversions) + "\n";
        }
    }
    EXPECT_TRUE(faults.empty()) << faults;
}

TEST(FusegenMessageFile, ErrorTextsBeginWithTheMarkerAndLinesFit) {
    std::istringstream in(read_text(std::filesystem::path(VANTOR_TEST_SOURCE_DIR) / "dat" / "FUSEGEN.MSG"));
    std::string line;
    while (std::getline(in, line)) {
        // The carriage return goes first, or it would count towards the line length.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t text = line.find(' ');
        // Stops the test at a line without a space, an empty one included, because the position is
        // used in the arithmetic below.
        ASSERT_NE(text, std::string::npos) << line;
        // The text from behind the number with its line end fits 79 characters.
        EXPECT_LE(line.size() - text + 1, 79u) << line;
        bool error_text = line.find("ERROR") != std::string::npos;
        if (error_text) {
            // The marker must follow the first space directly; a second space before it fails.
            EXPECT_EQ(line.compare(text + 1, 2, "|>"), 0) << line;
        }
    }
}

}  // namespace
