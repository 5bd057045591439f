#include "tosource/converter.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "lib/design_text.h"
#include "lib/messages.h"
#include "lib/tree_reader.h"
#include "platform/dos_file.h"
#include "tosource/equations_writer.h"
#include "tosource/header_writer.h"
#include "tosource/sim_state_writer.h"
#include "tosource/tosource_messages.h"

namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

void fault_to_fatal(SrcFault fault) {
    switch (fault) {
    case SrcFault::no_device_tables: msg_fatal(1, TS_MSG_NO_DEVICE_TABLES); break;
    case SrcFault::out_of_memory: msg_fatal(1, TS_MSG_NO_MEMORY); break;
    case SrcFault::cannot_print: msg_fatal(1, TS_MSG_CANNOT_CONVERT); break;
    }
    msg_fatal(1, TS_MSG_CANNOT_CONVERT);
}

// One part's GROUP, MACREF, SIGNATURE and COLLECTOR declarations, each only
// when the part's summary counts it.
void convert_declarations(int16_t groups, int16_t macrefs, int16_t signatures, int16_t collectors) {
    if (groups > 0) {
        src_fatal_code(tree_read_groups());
        write_groups();
        tree_release_groups();
    }
    if (macrefs > 0) {
        src_fatal_code(tree_read_macrefs());
        write_macref();
        tree_release_macrefs();
    }
    if (signatures > 0) {
        src_fatal_code(tree_read_signature());
        write_signature();
        tree_release_signature();
    }
    if (collectors > 0) {
        src_fatal_code(tree_read_collector());
        write_collector();
        tree_release_collector();
    }
}

void convert_state(bool one_item) {
    src_state().keyword_variant = 0;
    if (!one_item) {
        const int16_t status = tree_read_state();
        if (status == 0)
            src_write_state_section(SRC_STATE_HEADING);
        else
            src_fatal_code(status);
        return;
    }
    src_fatal_code(tree_read_state());
    bool written = false;
    const int16_t items = tree_state_item_count();
    for (int16_t i = 0; i < items; ++i) {
        if (tree_load_next_state_items() != 0) continue;
        src_write_state_section(written ? SRC_STATE_CONTINUATION : SRC_STATE_HEADING);
        written = true;
    }
    written = false;
    const int16_t conditions = tree_conditions_item_count();
    for (int16_t i = 0; i < conditions; ++i) {
        if (tree_load_next_conditions() != 0) continue;
        src_write_state_section(written ? SRC_STATE_CONTINUATION : SRC_CONDITIONS_HEADING);
        written = true;
    }
}

// The sections of one part in the order in which they stand in the file.
template <class Summary> void section_walk(const Summary& summary, bool one_item) {
    int16_t previous = 0;
    const int16_t count = std::min<int16_t>(summary.section_order_count, TREE_MAX_SECTION_ORDER);
    for (int16_t i = 0; i < count; ++i) {
        const int16_t code = summary.section_order_codes[static_cast<std::size_t>(i)];
        switch (code) {
        case 65: {
            src_state().keyword_variant = 0;
            const int16_t status = tree_read_equations();
            src_fatal_code(status);
            if (status == 0) src_write_equations();
            tree_release_equations();
            break;
        }
        case 71: {
            src_state().keyword_variant = 1;
            const int16_t status = tree_read_statements();
            if (status == 0) {
                src_write_simulation();
                tree_release_statements();
            } else {
                src_fatal_code(status);
            }
            break;
        }
        case 81:
            // The second of two STATE sections in a row begins two lines on,
            // behind the first one's sentinel.
            if (previous == 81) line_step(2);
            convert_state(one_item);
            break;
        default:
            break;
        }
        previous = code;
    }
}

}  // namespace

int16_t src_fatal_code(int16_t status) {
    switch (status) {
    case 1: case 5: case 6: case 7: case 8: case 9: case 10: case 12:
    case 14: case 15: case 16: case 17: case 18: case 19: case 20: case 21: case 22:
    case TS_INTERNAL_CODE:
        msg_fatal(1, TS_MSG_MISSING_ITEM);
        break;
    case 2: msg_fatal(1, TS_MSG_CANNOT_OPEN); break;
    case 3: msg_fatal(1, TS_MSG_NO_MEMORY); break;
    case 28: msg_fatal(1, TS_MSG_BAD_NAME); break;
    case 29: msg_fatal(1, TS_MSG_CANNOT_CONVERT); break;
    default: break;
    }
    return status;
}

void src_install_fault_handler() { src_set_fault_handler(fault_to_fatal); }

SrcOptions src_parse_options(const std::vector<std::string>& args) {
    SrcOptions options;
    bool log_decided = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool has_next = i + 1 < args.size();
        if (i == 0 && !arg.empty() && arg[0] != '-') {
            options.tree_name = arg;
        } else if (arg == "-vnx") {
            if (has_next)
                options.output_name = args[i + 1];
            else
                options.output_name_missing = true;
        } else if (arg == "-log") {
            if (!log_decided) options.log_name = has_next ? args[i + 1] : std::string("TOSOURCE.LOG");
            log_decided = true;
        } else if (arg == "-1eqn") {
            options.one_item = true;
        }
    }
    return options;
}

int16_t src_same_file(const std::string& a, const std::string& b) {
    namespace fs = std::filesystem;
    const fs::path pa = fs::path(dos_resolve_path(a)).lexically_normal();
    const fs::path pb = fs::path(dos_resolve_path(b)).lexically_normal();
    std::error_code ec;
    const fs::path ca = fs::weakly_canonical(pa, ec);
    const fs::path cb = ec ? pb : fs::weakly_canonical(pb, ec);
    if (!ec && lower(ca.string()) == lower(cb.string())) return 1;
    if (lower(pa.string()) == lower(pb.string())) return 1;
    if (fs::exists(pa, ec) && fs::exists(pb, ec) && fs::equivalent(pa, pb, ec)) return 1;
    return 0;
}

void src_open_messages(SrcRun& run, const std::vector<std::string>& args) {
    src_install_fault_handler();
    msg_open_input("TOSOURCE.MSG");
    run.options = src_parse_options(args);
    const std::string& log = run.options.log_name;
    // A log that would replace the tree file or the design text is not
    // opened: the refusal goes to the screen.
    if (!log.empty() && (src_same_file(log, run.options.tree_name) ||
                         (!run.options.output_name_missing && src_same_file(log, run.options.output_name)))) {
        msg_open_output(nullptr, "TOSOURCE");
        msg_fatal(1, TS_MSG_NAME_CLASH);
    }
    msg_open_output(log.empty() ? nullptr : log.c_str(), "TOSOURCE");
}

void src_choose_files(SrcRun& run) {
    const SrcOptions& options = run.options;
    if (options.output_name_missing) msg_fatal(1, TS_MSG_CANNOT_OPEN);
    tree_set_one_item_mode(options.one_item ? 1 : 0);
    msg_print(TS_MSG_NAMES, options.tree_name, options.output_name);
    if (src_same_file(options.output_name, options.tree_name)) msg_fatal(1, TS_MSG_NAME_CLASH);
    src_fatal_code(tree_set_file_name(options.tree_name.c_str()));
    run.output = dos_fopen(options.output_name, "w");
    if (!run.output) src_fatal_code(2);
    src_set_output(run.output);
    src_fatal_code(tree_scan(&run.summary));
}

void src_convert_design(const SrcRun& run) {
    const DesignSummary& summary = run.summary;
    const bool one_item = run.options.one_item;

    if (summary.header_lines > 0) {
        src_fatal_code(tree_read_header());
        write_header();
        tree_release_header();
    }

    const int16_t macros = std::min<int16_t>(summary.macro_count, TREE_MAX_MACROS);
    for (int16_t m = 0; m < macros; ++m) {
        const MacroSummary* macro = summary.macros[static_cast<std::size_t>(m)].get();
        if (!macro) src_fatal_code(TS_INTERNAL_CODE);
        if (macro->macro_line_lines > 0) {
            const int16_t status = tree_read_macro();
            if (status == 0) {
                write_macro();
                tree_release_macro_header();
            } else {
                src_fatal_code(status);
            }
        }
        convert_declarations(macro->group_count, macro->macref_count, macro->signature_count,
                             macro->collector_count);
        section_walk(*macro, one_item);
    }
    tree_release_macros();

    if (summary.chip_line_lines > 0) {
        src_fatal_code(tree_read_chip());
        write_chip();
    }
    if (summary.pin_lines > 0) {
        src_fatal_code(tree_read_pins());
        write_pin_lists();
        tree_release_chip_line();
        tree_release_pins();
    }
    convert_declarations(summary.group_count, summary.macref_count, summary.signature_count,
                         summary.collector_count);
    section_walk(summary, one_item);
}

void src_close_run(SrcRun& run) {
    try {
        msg_print_summary("TOSOURCE", run.options.tree_name);
        msg_close_output();
        msg_close_input();
    } catch (const MsgFatalJump&) {
    }
    if (run.output) {
        src_set_output(nullptr);
        std::fclose(run.output);
        run.output = nullptr;
    }
}

int src_exit_code() {
    switch (msg_worst_status()) {
    case 0: return 0;
    case 2: return 2;
    default: return 1;
    }
}
