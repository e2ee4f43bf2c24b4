// SPDX-License-Identifier: MIT
#pragma once

// --aggregate: the union of every address, block and range read
// (Aggregate.cpp holds the mode).

#include <array>
#include <map>
#include <string>
#include <string_view>

#include "Cidr.h"
#include "RangeSet.h"
#include "Record.h"
#include "modes/Common.h"

namespace ipblocks::cli {

// Addresses of both families, those of each IPv6 zone apart: addresses in
// different zones are different networks (RFC 4007), and a zone's name is
// held once.
class ZonedSet {
public:
    void Add(const IpAddress& first, const IpAddress& last, std::string_view zone);
    // visit(block, zone) for each of the fewest blocks that cover exactly
    // what is held: IPv4 first, then IPv6 without a zone id, then each
    // zone's in byte order, each in order.
    template <class Visit>
    void ForEachBlock(Visit&& visit) const;

private:
    RangeSet plain_;  // no zone
    std::map<std::string, RangeSet, std::less<>> zones_;
};

template <class Visit>
void ZonedSet::ForEachBlock(Visit&& visit) const {
    plain_.ForEachBlock([&](const CidrBlock& block) { visit(block, std::string_view()); });
    for (const auto& zoned : zones_) {
        const std::string_view zone = zoned.first;  // a lambda cannot take a binding (clang 14)
        zoned.second.ForEachBlock([&](const CidrBlock& block) { visit(block, zone); });
    }
}

// --aggregate: the fewest blocks that cover exactly the union of every
// address, block and range added, in ZonedSet's order. Ranges are kept
// merged as they come, so memory follows the distinct ranges, not the
// lines.
class Aggregator {
public:
    // False, with the reason in `message`, when the text is none of these.
    bool Add(std::string_view text, std::string& message);
    // Calls write(record) for each block of the set, in order.
    template <class Write>
    void Finish(Write&& write);
    [[nodiscard]] static const Layout& layout();

private:
    [[nodiscard]] Record Make(const CidrBlock& block, std::string_view zone);

    ZonedSet set_;
    std::array<Cell, 3> cells_{};
    std::array<char, kLongestZonedCidr> cidr_{};
    AddressText network_;
};

template <class Write>
void Aggregator::Finish(Write&& write) {
    set_.ForEachBlock(
        [&](const CidrBlock& block, std::string_view zone) { write(Make(block, zone)); });
}

}  // namespace ipblocks::cli
