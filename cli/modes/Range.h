// SPDX-License-Identifier: MIT
#pragma once

// --range: the producer of its records (Range.cpp holds the mode).

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "Cidr.h"
#include "Record.h"
#include "modes/Common.h"

namespace ipblocks::cli {

// --range: the fewest blocks that cover a range.
class RangeProducer {
public:
    [[nodiscard]] static const Layout& layout();
    [[nodiscard]] Record Make(std::string_view input);

private:
    static void GetBlock(void* context, std::size_t i, Cell* cells);
    static void GetZonedBlock(void* context, std::size_t i, Cell* cells);

    std::vector<CidrBlock> blocks_;
    std::string_view zone_;  // in the input
    std::array<char, kLongestZonedCidr> text_{};
    std::string message_;
};

}  // namespace ipblocks::cli
