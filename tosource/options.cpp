#include "tosource/options.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/dos_file.h"

namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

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

