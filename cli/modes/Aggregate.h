// SPDX-License-Identifier: MIT
#pragma once

// --aggregate: the union of what it is given (Aggregate.cpp holds the mode).

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Cidr.h"
#include "Record.h"
#include "modes/Common.h"

namespace ipblocks::cli {

// --aggregate: the fewest blocks that cover exactly the union of every
// address, block and range added, IPv4 first, then IPv6 without a zone id,
// then IPv6 of each zone in byte order, each in order. Addresses in
// different zones are different networks (RFC 4007): each zone is merged
// apart, its name held once. Ranges are kept merged as they come, so memory
// follows the distinct ranges, not the lines.
class Aggregator {
public:
    // False, with the reason in `message`, when the text is none of these.
    bool Add(std::string_view text, std::string& message);
    // Calls write(record) for each block of the union, in order.
    template <class Write>
    void Finish(Write&& write);
    // Calls visit(first, last, zone) for each range of the union, in the
    // same order: the zone empty for none, held by the aggregator.
    template <class Visit>
    void ForEachRange(Visit&& visit);
    [[nodiscard]] static const Layout& layout();

private:
    struct Range4 {
        std::uint32_t first, last;
    };
    struct Range6 {
        IpAddress first, last;
    };
    struct Ranges6 {
        std::vector<Range6> ranges;
        std::size_t merged = 0;
    };
    void Compact4();
    static void Compact6(Ranges6& list);
    static void Add6(Ranges6& list, const IpAddress& first, const IpAddress& last);
    [[nodiscard]] Record Make(const CidrBlock& block);
    [[nodiscard]] Record Make(const CidrBlock& block, std::string_view zone);

    std::vector<Range4> v4_;
    std::size_t v4Merged_ = 0;
    Ranges6 v6_;
    std::map<std::string, Ranges6, std::less<>> zones_;
    std::array<Cell, 3> cells_{};
    std::array<char, kLongestZonedCidr> cidr_{};
    AddressText network_;
};

template <class Visit>
void Aggregator::ForEachRange(Visit&& visit) {
    Compact4();
    for (const Range4& range : v4_)
        visit(IpAddress{false, 0, range.first}, IpAddress{false, 0, range.last},
              std::string_view{});
    Compact6(v6_);
    for (const Range6& range : v6_.ranges) visit(range.first, range.last, std::string_view{});
    for (auto& [zone, list] : zones_) {
        Compact6(list);
        for (const Range6& range : list.ranges)
            visit(range.first, range.last, std::string_view(zone));
    }
}

template <class Write>
void Aggregator::Finish(Write&& write) {
    ForEachRange([&](const IpAddress& first, const IpAddress& last, std::string_view zone) {
        for (const CidrBlock& block : CoverAddresses(first, last))
            write(zone.empty() ? Make(block) : Make(block, zone));
    });
}

}  // namespace ipblocks::cli
