// SPDX-License-Identifier: MIT
// The block and range readers on any text, and what holds of their answers:
// a block's network, usable addresses and count agree with its prefix and
// read back the same; a range's blocks are aligned, follow each other without
// a gap from its first address to its last, and no two could be one. Every
// IPv4 address written is also written by inet_ntop, and must read the same;
// a block's subnets, reverse zone and type hold together, and so do the
// zone ids the readers find.
#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

#include "AddressRegistry.h"
#include "Cidr.h"

namespace {

using ipblocks::CidrBlock;
using ipblocks::IpAddress;
using ipblocks::Less;

void Require(bool holds) {
    if (!holds) std::abort();
}

// The address after `a`, within its family.
IpAddress Next(IpAddress a) {
    if (++a.low == 0) ++a.high;
    if (!a.v6) a.low &= 0xFFFFFFFF;
    return a;
}

// Our IPv4 writer against the C library's.
void CheckWritten(const IpAddress& address) {
    if (address.v6) return;
    std::array<unsigned char, 4> bytes{};
    for (std::size_t i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(address.low >> (24 - 8 * i));
    std::array<char, INET_ADDRSTRLEN> theirs{};
    Require(inet_ntop(AF_INET, bytes.data(), theirs.data(), theirs.size()) != nullptr);
    Require(ipblocks::FormatIpAddress(address) == theirs.data());
}

void CheckBlock(const CidrBlock& block) {
    const ipblocks::BlockFacts facts = ipblocks::DescribeBlock(block);
    for (const IpAddress& address :
         {block.address, facts.network, facts.mask, facts.firstUsable, facts.lastUsable})
        CheckWritten(address);
    if (facts.broadcast) CheckWritten(*facts.broadcast);
    // The first and last subnet one bit longer are the block's two halves.
    const int bits = block.address.Bits();
    if (block.prefixLength < bits) {
        const CidrBlock low = ipblocks::Subnet(block, block.prefixLength + 1, 0);
        const CidrBlock high = ipblocks::Subnet(block, block.prefixLength + 1, 1);
        Require(low.address == facts.network);
        Require(ipblocks::LastAddress(high) == ipblocks::LastAddress(block));
        Require(Next(ipblocks::LastAddress(low)) == high.address);
    }
    // The zone is made of the network's whole octets or nibbles.
    const std::string zone = ipblocks::ReverseZone(block);
    const std::size_t labels =
        static_cast<std::size_t>(block.prefixLength / (block.address.v6 ? 4 : 8));
    Require(static_cast<std::size_t>(std::count(zone.begin(), zone.end(), '.')) == labels + 1);
    // A block's type is held by every block inside it.
    if (const auto* entry = ipblocks::FindSpecialPurpose(block)) {
        Require(entry->block.prefixLength <= block.prefixLength);
        Require(ipblocks::FindSpecialPurpose({facts.lastUsable, bits}) != nullptr);
    }
    Require(!Less(facts.firstUsable, facts.network));
    Require(!Less(facts.lastUsable, facts.firstUsable));
    Require(facts.prefixLength == block.prefixLength);
    Require(facts.isNetwork == (facts.network == block.address));
    Require(facts.broadcast.has_value() == (!block.address.v6 && block.prefixLength <= 30));
    // Written as CIDR text, it reads back as its network.
    const auto again = ipblocks::ParseCidrBlock(ipblocks::FormatCidr(block));
    Require(std::holds_alternative<CidrBlock>(again));
    Require(std::get<CidrBlock>(again) == (CidrBlock{facts.network, block.prefixLength}));
    const int hostBits = block.address.Bits() - block.prefixLength;
    Require(hostBits >= 64 || facts.addresses == std::to_string(std::uint64_t{1} << hostBits));
}

void CheckRange(const std::vector<CidrBlock>& blocks) {
    Require(!blocks.empty());
    const auto lastOf = [](const CidrBlock& block) {
        return ipblocks::DescribeBlock(block).broadcast.value_or(
            ipblocks::DescribeBlock(block).lastUsable);
    };
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        CheckWritten(blocks[i].address);
        const ipblocks::BlockFacts facts = ipblocks::DescribeBlock(blocks[i]);
        Require(facts.isNetwork);  // aligned
        if (i + 1 < blocks.size()) {
            Require(Next(lastOf(blocks[i])) == blocks[i + 1].address);
            // Two halves of one larger aligned block would be one block.
            const CidrBlock& next = blocks[i + 1];
            if (next.prefixLength == blocks[i].prefixLength && blocks[i].prefixLength > 0) {
                const auto merged =
                    ipblocks::DescribeBlock({blocks[i].address, blocks[i].prefixLength - 1});
                Require(!merged.isNetwork);
            }
        }
    }
}

// A zone id is IPv6's alone, holds no '/' or blank, and the zone-aware
// readers read a zone-free text as the others do.
void CheckZones(std::string_view text) {
    const auto zoneHolds = [](std::string_view zone, const IpAddress& address) {
        return zone.empty() || (address.v6 && zone.size() <= ipblocks::kLongestZone &&
                                zone.find_first_of("/ \t") == std::string_view::npos);
    };
    const auto block = ipblocks::ParseCidrBlock(text);
    const auto zoned = ipblocks::ParseZonedBlock(text);
    if (const auto* plain = std::get_if<CidrBlock>(&block)) {
        const auto* read = std::get_if<ipblocks::ZonedBlock>(&zoned);
        Require(read && read->zone.empty() && read->block == *plain);
    } else if (const auto* read = std::get_if<ipblocks::ZonedBlock>(&zoned)) {
        Require(!read->zone.empty() && zoneHolds(read->zone, read->block.address));
        CheckBlock(read->block);
    }
    const auto address = ipblocks::ParseZonedAddress(text);
    if (const auto* read = std::get_if<ipblocks::ZonedAddress>(&address)) {
        Require(zoneHolds(read->zone, read->address));
        Require(read->zone.empty() == ipblocks::ParseIpAddress(text).has_value());
    }
    if (const auto range = ipblocks::ParseRange(text);
        std::holds_alternative<ipblocks::AddressRange>(range)) {
        const auto& read = std::get<ipblocks::AddressRange>(range);
        Require(zoneHolds(read.zone, read.first) && read.first.v6 == read.last.v6 &&
                !Less(read.last, read.first));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (const auto address = ipblocks::ParseIpAddress(text)) CheckWritten(*address);
    // Any four bytes as an IPv4 address: every one of them is written.
    if (size >= 4) {
        std::uint32_t value = 0;
        std::memcpy(&value, data, 4);
        CheckWritten({false, 0, value});
    }
    if (const auto block = ipblocks::ParseCidrBlock(text); std::holds_alternative<CidrBlock>(block))
        CheckBlock(std::get<CidrBlock>(block));
    CheckZones(text);
    if (const auto range = ipblocks::CoverRange(text);
        std::holds_alternative<std::vector<CidrBlock>>(range)) {
        CheckRange(std::get<std::vector<CidrBlock>>(range));
    }
    return 0;
}
