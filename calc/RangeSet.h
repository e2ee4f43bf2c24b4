// SPDX-License-Identifier: MIT
#pragma once

// Sets of addresses, IPv4 and IPv6 apart, held as disjoint ranges in order:
// their union, difference and intersection, the fewest blocks that cover
// one exactly, and how many addresses it holds. Work is done per range,
// never per address: a set of ::/0 costs what a set of 10.0.0.1 does.

#include <cstdint>
#include <string>
#include <vector>

#include "Cidr.h"
#include "Uint128.h"

namespace ipblocks {

// A number of addresses, exactly: every IPv4 address and every IPv6 one
// (2^32 + 2^128) needs 129 bits, and IPv6 in several zones (RFC 4007) more
// again, so 128 bits and a count of 2^128s. No floating point: a count of
// 2^128 is written out to its last digit.
struct AddressCount {
    std::uint64_t high = 0;  // with `low`, the count modulo 2^128
    std::uint64_t low = 0;
    std::uint32_t carries = 0;  // times 2^128

    // The sum; it must be below 2^160, as the counts of fewer than 2^32
    // sets are.
    AddressCount& operator+=(const AddressCount& other);
    friend bool operator==(const AddressCount&, const AddressCount&) = default;
};

// The count in decimal, without leading zeros: "0", "4294967296",
// "340282366920938463463374607431768211456" (::/0).
[[nodiscard]] std::string FormatDecimal(const AddressCount& count);

// A set of IPv4 and IPv6 addresses. Ranges may be added in any order,
// overlapping, touching or repeated; they are merged as they come, so memory
// follows the distinct ranges held (up to four times that between merges),
// not the ranges added. IPv4 and IPv6 are apart: 10.0.0.1 and ::ffff:10.0.0.1
// are different addresses. The readers merge what was added first, so a set
// is not to be read from two threads at once.
class RangeSet {
public:
    // The addresses first to last: one family, first <= last.
    void Add(const IpAddress& first, const IpAddress& last);
    // The block's addresses, whatever its host bits hold.
    void Add(const CidrBlock& block);
    // Every address of `other` too.
    void Add(const RangeSet& other);

    // The addresses that are not in `other`: the set minus `other`.
    void Subtract(const RangeSet& other);
    // The addresses that are in `other` too.
    void Intersect(const RangeSet& other);

    [[nodiscard]] bool Empty() const;
    // How many addresses it holds of one family, and of both.
    [[nodiscard]] AddressCount Count(bool v6) const;
    [[nodiscard]] AddressCount Count() const;

    // The maximal ranges it holds: IPv4 first, then IPv6, each ascending;
    // no two touch or overlap. AddressRange::zone is empty.
    [[nodiscard]] std::vector<AddressRange> Ranges() const;
    // The fewest blocks that together hold exactly the set, in the order of
    // Ranges(), each written as its network: what CoverAddresses makes of
    // each range.
    [[nodiscard]] std::vector<CidrBlock> Blocks() const;
    // The same blocks one at a time, without holding them: visit(block) for
    // each, in order.
    template <class Visit>
    void ForEachBlock(Visit&& visit) const {
        VisitBlocks(&visit, [](void* context, const CidrBlock& block) {
            (*static_cast<Visit*>(context))(block);
        });
    }

private:
    struct Range4 {
        std::uint32_t first, last;
    };
    struct Range6 {
        Uint128 first, last;
    };
    template <class Range>
    struct RangeList {
        std::vector<Range> ranges;  // the first `merged` sorted and disjoint
        std::size_t merged = 0;
    };

    void Merge() const;
    void VisitBlocks(void* context, void (*visit)(void*, const CidrBlock&)) const;

    // Mutable: what was added is merged when the set is next read.
    mutable RangeList<Range4> v4_;
    mutable RangeList<Range6> v6_;
};

}  // namespace ipblocks
