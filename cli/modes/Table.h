// SPDX-License-Identifier: MIT
#pragma once

// The nine rows: the producer of their records (Table.cpp holds the mode).

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "BlockTable.h"
#include "Record.h"

namespace ipblocks::cli {

// The nine rows of a typed address. The rows' prefix length and CIDR text
// are there where the row's start is a real IPv4 address: in JSON always,
// in the table and TSV with `cidrColumns`.
class RowsProducer {
public:
    explicit RowsProducer(bool cidrColumns) : cidrColumns_(cidrColumns) {}
    [[nodiscard]] const Layout& layout() const;
    // `outcome` must outlive the record.
    [[nodiscard]] Record Make(std::string_view input,
                              const std::variant<Nothing, ConversionError, Blocks>& outcome);

private:
    static void GetRow(void* context, std::size_t i, Cell* cells);

    bool cidrColumns_;
    const Blocks* blocks_ = nullptr;
    std::string message_;
    std::array<char, 16> prefix_{};  // the prefix as inet_ntop writes it, when it is one
    std::size_t prefixSize_ = 0;
    bool realPrefix_ = false;
    std::array<char, 24> cidr_{};
};

}  // namespace ipblocks::cli
