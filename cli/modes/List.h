// SPDX-License-Identifier: MIT
#pragma once

// --list.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "AddressList.h"
#include "Cidr.h"
#include "Record.h"
#include "modes/Common.h"

namespace ipblocks::cli {

// --list: every address of an address, block or range (as --aggregate reads
// them), in order, made one at a time as they are written. A listing stops
// at kMostListed addresses, a /8: more is seldom meant, and a typo in a
// prefix length (2001:db8::/46 for /126) would write for years.
inline constexpr std::uint64_t kMostListed = std::uint64_t{1} << 24;
class ListProducer {
public:
    [[nodiscard]] static const Layout& layout();
    [[nodiscard]] Record Make(std::string_view input);

private:
    static void GetAddress(void* context, std::size_t i, Cell* cells);
    static void GetZonedAddress(void* context, std::size_t i, Cell* cells);
    [[nodiscard]] std::string_view Next(std::size_t i);

    AddressWalk walk_{{}, {}};
    std::size_t next_ = 0;   // the item walk_ gives next
    std::string_view zone_;  // in the input
    std::array<char, kLongestAddress + 1 + kLongestZone> zoned_{};
    std::string message_;
};

// --list --ranges: each range of the union of what was added (as
// --aggregate merges it), "FIRST - LAST", IPv6 zones apart.
class RangesProducer {
public:
    [[nodiscard]] static const Layout& layout();
    [[nodiscard]] Record Make(const IpAddress& first, const IpAddress& last, std::string_view zone);

private:
    std::array<Cell, 3> cells_{};
    AddressText first_, last_;
    std::string range_;
};

}  // namespace ipblocks::cli
