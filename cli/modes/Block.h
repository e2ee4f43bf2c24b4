// SPDX-License-Identifier: MIT
#pragma once

// --block.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "AddressScan.h"
#include "BlockTable.h"
#include "Cidr.h"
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
