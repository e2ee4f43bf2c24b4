// SPDX-License-Identifier: MIT
#include "Options.h"

namespace ipblocks::cli {

std::variant<Options, UsageError> ParseOptions(int argc, const char* const* argv) {
    Options options;
    bool formatChosen = false;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            options.texts.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--json" || arg == "--tsv") {
            const Format format = arg == "--json" ? Format::Json : Format::Tsv;
            if (formatChosen && options.format != format) {
                return UsageError{"--json and --tsv cannot be used together"};
            }
            options.format = format;
            formatChosen = true;
        } else if (arg == "--block" || arg == "--range") {
            const Mode mode = arg == "--block" ? Mode::Block : Mode::Range;
            if (options.mode != Mode::Rows && options.mode != mode) {
                return UsageError{"--block and --range cannot be used together"};
            }
            options.mode = mode;
        } else if (arg == "--cidr") {
            options.cidr = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else {
            return UsageError{"unknown option '" + std::string(arg) + "'"};
        }
    }
    if (options.cidr && options.mode != Mode::Rows) {
        return UsageError{
            "--cidr adds columns to the rows; --block and --range print CIDR "
            "text anyway"};
    }
    return options;
}

}  // namespace ipblocks::cli
