// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ipblocks::cli {

enum class Format { Table, Json, Tsv };

struct Options {
    Format format = Format::Table;
    bool help = false;
    bool version = false;
    std::vector<std::string_view> texts;  // "-" or none: standard input
};

struct UsageError {
    std::string message;  // one line, without the program's name
};

// Options come before "--"; anything after it, and any argument that does not
// begin with "-" (or is "-" alone), is a text.
[[nodiscard]] std::variant<Options, UsageError> ParseOptions(int argc, const char* const* argv);

}  // namespace ipblocks::cli
