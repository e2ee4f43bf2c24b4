// SPDX-License-Identifier: MIT
#include "Options.h"

namespace ipblocks::cli {

namespace {

std::string_view NameOf(Mode mode) {
    switch (mode) {
        case Mode::Block:
            return "--block";
        case Mode::Range:
            return "--range";
        case Mode::Aggregate:
            return "--aggregate";
        case Mode::Split:
            return "--split";
        case Mode::In:
            return "--in";
        default:
            return "";
    }
}

// "-v", "-c", "-vc" or "-cv", as grep bundles its letters.
bool IsGrepLetters(std::string_view arg) {
    return arg.size() >= 2 && arg.size() <= 3 && arg[0] == '-' &&
           arg.find_first_not_of("vc", 1) == std::string_view::npos;
}

bool EndsWithComma(std::string_view text) {
    const std::size_t last = text.find_last_not_of(" \t");
    return last != std::string_view::npos && text[last] == ',';
}

}  // namespace

std::variant<Options, UsageError> ParseOptions(int argc, const char* const* argv) {
    Options options;
    bool formatChosen = false;
    bool optionsEnded = false;
    std::string_view filterOption;  // the first -v, -c or --first as typed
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
        } else if (arg == "--invert" || arg == "--count" || IsGrepLetters(arg)) {
            if (filterOption.empty()) filterOption = arg;
            const bool letters = IsGrepLetters(arg);
            options.invert = options.invert || arg == "--invert" ||
                             (letters && arg.find('v') != std::string_view::npos);
            options.count = options.count || arg == "--count" ||
                            (letters && arg.find('c') != std::string_view::npos);
        } else if (arg == "--block" || arg == "--range" || arg == "--aggregate" ||
                   arg.starts_with("--split") || arg.starts_with("--in")) {
            const std::size_t equals = arg.find('=');
            const std::string_view name = arg.substr(0, equals);
            const Mode mode = name == "--block"       ? Mode::Block
                              : name == "--range"     ? Mode::Range
                              : name == "--aggregate" ? Mode::Aggregate
                              : name == "--split"     ? Mode::Split
                              : name == "--in"        ? Mode::In
                                                      : Mode::Rows;
            if (mode == Mode::Rows ||
                (equals != std::string_view::npos && mode != Mode::Split && mode != Mode::In)) {
                return UsageError{"unknown option '" + std::string(arg) + "'"};
            }
            if (options.mode != Mode::Rows && options.mode != mode) {
                return UsageError{std::string(NameOf(options.mode)) + " and " + std::string(name) +
                                  " cannot be used together"};
            }
            options.mode = mode;
            if (mode == Mode::Split || mode == Mode::In) {
                std::string_view value;
                if (equals != std::string_view::npos) {
                    value = arg.substr(equals + 1);
                } else if (i + 1 < argc) {
                    value = argv[++i];
                } else {
                    return UsageError{std::string(name) + " needs " +
                                      (mode == Mode::Split ? "a prefix length" : "a LIST")};
                }
                if (mode == Mode::In) {
                    options.inList = value;
                    // Typed unquoted, "a, b" comes as two arguments.
                    while (EndsWithComma(options.inList) && i + 1 < argc && argv[i + 1][0] != '-')
                        options.inList.append(" ").append(argv[++i]);
                } else {
                    int length = -1;
                    if (!value.empty() && value.size() <= 3 &&
                        value.find_first_not_of("0123456789") == std::string_view::npos) {
                        length = 0;
                        for (char c : value) length = length * 10 + (c - '0');
                    }
                    if (length < 0 || length > 128) {
                        return UsageError{"--split needs a prefix length from 0 to 128, not '" +
                                          std::string(value) + "'"};
                    }
                    options.splitLength = length;
                }
            }
        } else if (arg == "--first") {
            if (filterOption.empty()) filterOption = arg;
            options.firstOnly = true;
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
    if (!filterOption.empty() && options.mode != Mode::In) {
        return UsageError{"'" + std::string(filterOption) + "' goes with --in only"};
    }
    if (options.cidr && options.mode != Mode::Rows) {
        return UsageError{"--cidr adds columns to the rows; " + std::string(NameOf(options.mode)) +
                          " prints CIDR text anyway"};
    }
    return options;
}

}  // namespace ipblocks::cli
