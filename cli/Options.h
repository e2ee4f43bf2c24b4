// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ipblocks::cli {

enum class Format { Table, Json, Tsv };

// An option of kOptionTable (OptionTable.h).
struct OptionSpec;

struct Options {
    Format format = Format::Table;
    // What each text is read as: the option whose row picked the mode
    // (--block, --in, ...); nullptr for the nine rows.
    const OptionSpec* mode = nullptr;
    bool cidr = false;       // the rows' prefix length and CIDR text as columns
    int splitLength = 0;     // --split N: a mode's number
    std::string inList;      // the LIST of --in, --except or --common
    bool invert = false;     // --in -v: the lines with no address inside
    bool count = false;      // -c: how many lines (--in) or addresses, not them
    bool firstOnly = false;  // --in --first: only a line's first address counts
    bool ranges = false;     // --list --ranges: the union's ranges, not each address
    std::string hostCounts;  // --hosts N,N, as typed: its mode reads it
    bool help = false;
    bool version = false;
    // The texts, or with --in the files to read; "-" or none: standard input.
    std::vector<std::string_view> texts;
};

struct UsageError {
    std::string message;  // one line, without the program's name
};

// The options are kOptionTable's (OptionTable.h): each picks a mode or a
// format or sets a flag. Options come before "--"; anything after it, and
// any argument that does not begin with "-" (or is "-" alone), is a text.
// --split, --in and --hosts take the next argument (or what follows "="); a
// LIST or host counts that end with a comma go on in the next argument
// ("--in 10.0.0.0/8, 192.168.0.0/16" as the shell splits it). Two modes
// cannot be used together; -v (bundled too) goes with --in only, -c with
// --in and the modes of sets, and alone counts as --aggregate reads;
// --ranges goes with --list.
[[nodiscard]] std::variant<Options, UsageError> ParseOptions(int argc, const char* const* argv);

// The help's list of options, one "  NAME  HELP" entry each, its later lines
// indented under the first; made from the option table.
[[nodiscard]] std::string OptionsHelp();

}  // namespace ipblocks::cli
