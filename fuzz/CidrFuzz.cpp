// SPDX-License-Identifier: MIT
// The block and range readers on any text, and what holds of their answers:
// a block's network, usable addresses and count agree with its prefix and
// read back the same; a range's blocks are aligned, follow each other without
// a gap from its first address to its last, and no two could be one.
#include <cstdlib>
#include <string>

#include "Cidr.h"

namespace {

using ipblocks::CidrBlock;
using ipblocks::IpAddress;

void Require(bool holds) {
    if (!holds) std::abort();
}

bool Less(const IpAddress& a, const IpAddress& b) {
    return a.high != b.high ? a.high < b.high : a.low < b.low;
}

// The address after `a`, within its family.
IpAddress Next(IpAddress a) {
    if (++a.low == 0) ++a.high;
    if (!a.v6) a.low &= 0xFFFFFFFF;
    return a;
}

void CheckBlock(const CidrBlock& block) {
    const ipblocks::BlockFacts facts = ipblocks::DescribeBlock(block);
    Require(!Less(facts.firstUsable, facts.network));
    Require(!Less(facts.lastUsable, facts.firstUsable));
    Require(facts.prefixLength == block.prefixLength);
    Require(facts.isNetwork == (facts.network == block.address));
    Require(facts.broadcast.has_value() == !block.address.v6);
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (const auto block = ipblocks::ParseCidrBlock(text); std::holds_alternative<CidrBlock>(block))
        CheckBlock(std::get<CidrBlock>(block));
    if (const auto range = ipblocks::CoverRange(text);
        std::holds_alternative<std::vector<CidrBlock>>(range)) {
        CheckRange(std::get<std::vector<CidrBlock>>(range));
    }
    return 0;
}
