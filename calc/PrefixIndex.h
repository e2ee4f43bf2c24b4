// SPDX-License-Identifier: MIT
#pragma once

// The longest block of a list that holds an address, as a route table is
// searched. The blocks are cut once into disjoint spans of addresses, each
// owned by the longest block that holds it, so that a lookup is one binary
// search, however many prefix lengths the list holds.

#include <cstdint>
#include <vector>

#include "Cidr.h"
#include "Uint128.h"

namespace ipblocks {

class PrefixIndex {
public:
    // A block of the list, IPv4 or IPv6, whatever its host bits hold;
    // a block added twice counts once.
    void Add(const CidrBlock& block);
    // Cuts what was added into spans: after the last Add(), before the
    // first Longest(). Another Add() needs another Build().
    void Build();

    [[nodiscard]] bool Empty() const { return blocks_.empty(); }
    // The longest block added that holds `address`, written as its network;
    // nullptr when none does. IPv4 and IPv6 are apart: ::ffff:10.0.0.1 is
    // not in 10.0.0.0/8.
    [[nodiscard]] const CidrBlock* Longest(const IpAddress& address) const;

private:
    // Disjoint spans in order, their starts apart to be searched on their
    // own, and the index of the block that owns each.
    template <class Number>
    struct Spans {
        std::vector<Number> starts, ends;
        std::vector<std::uint32_t> owners;
    };
    template <class Number>
    void Cut(Spans<Number>& spans, std::size_t begin, std::size_t end);

    std::vector<CidrBlock> blocks_;
    Spans<std::uint32_t> spans4_;
    Spans<Uint128> spans6_;
};

}  // namespace ipblocks
