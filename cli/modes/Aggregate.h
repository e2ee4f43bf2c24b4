// SPDX-License-Identifier: MIT
#pragma once

// --aggregate, and what --except and --common share with it: the union of
// every address, block and range read, and its count (Aggregate.cpp holds
// the mode).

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
    // Takes out of each zone the addresses `other` holds in that zone, and
    // those it holds without a zone, which name no link and so stand for
    // the address in any zone (as a block of --in's LIST does).
    void Subtract(const ZonedSet& other);
    // Keeps of each zone only what `other` holds in that zone or without
    // a zone, by the same rule.
    void Intersect(const ZonedSet& other);
    // The addresses held of one family, IPv6's in every zone counted.
    [[nodiscard]] AddressCount Count(bool v6) const;
    // visit(block, zone) for each of the fewest blocks that cover exactly
    // what is held: IPv4 first, then IPv6 without a zone id, then each
    // zone's in byte order, each in order.
    template <class Visit>
    void ForEachBlock(Visit&& visit) const;
    // visit(first, last, zone) for each maximal range held, in the same order.
    template <class Visit>
    void ForEachRange(Visit&& visit) const;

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

template <class Visit>
void ZonedSet::ForEachRange(Visit&& visit) const {
    for (const AddressRange& range : plain_.Ranges()) visit(range.first, range.last, range.zone);
    for (const auto& [zone, set] : zones_) {
        for (const AddressRange& range : set.Ranges())
            visit(range.first, range.last, std::string_view(zone));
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
    // What was added, for the modes that go on from the union.
    [[nodiscard]] ZonedSet& set() { return set_; }
    // Calls write(record) for each block of the set, in order.
    template <class Write>
    void Finish(Write&& write);
    // Calls visit(first, last, zone) for each range of the set, in the same
    // order: the zone empty for none, held by the aggregator.
    template <class Visit>
    void ForEachRange(Visit&& visit) {
        set_.ForEachRange(visit);
    }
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

// --count of a set: how many addresses it holds of IPv4, of IPv6 and in
// all, each an exact decimal (2^128 is no JSON-safe number).
class CountProducer {
public:
    [[nodiscard]] static const Layout& layout();
    [[nodiscard]] Record Make(const ZonedSet& set);

private:
    std::string ipv4_, ipv6_, total_;
    std::array<Cell, 3> cells_{};
};

class Sink;
// What a mode of sets writes at the end: the blocks of `aggregator`'s set,
// or with `count` the CountProducer record of it.
void WriteSet(Aggregator& aggregator, bool count, Sink& sink);

}  // namespace ipblocks::cli
