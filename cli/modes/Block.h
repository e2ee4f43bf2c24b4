// SPDX-License-Identifier: MIT
#pragma once

// --block: the producer of its records (Block.cpp holds the mode).

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "Record.h"
#include "modes/Common.h"

namespace ipblocks::cli {

// --block: what a block holds, its type and reverse zone.
class BlockProducer {
public:
    [[nodiscard]] static const Layout& layout();
    [[nodiscard]] Record Make(std::string_view input);

private:
    std::array<Cell, 12> cells_{};
    AddressText network_, mask_, wildcard_, broadcast_, first_, last_;
    std::string cidrText_, addresses_, zone_, message_;
};

}  // namespace ipblocks::cli
