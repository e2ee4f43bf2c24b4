// SPDX-License-Identifier: MIT
#include "PrefixIndex.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace ipblocks {
namespace {

CidrBlock BlockOf(const char* text) {
    const auto parsed = ParseCidrBlock(text);
    EXPECT_TRUE(std::holds_alternative<CidrBlock>(parsed)) << text;
    return std::holds_alternative<CidrBlock>(parsed) ? std::get<CidrBlock>(parsed) : CidrBlock{};
}

std::string LongestText(const PrefixIndex& index, const char* address) {
    const auto parsed = ParseIpAddress(address);
    EXPECT_TRUE(parsed) << address;
    const CidrBlock* block = parsed ? index.Longest(*parsed) : nullptr;
    return block ? FormatCidr(*block) : "-";
}

TEST(PrefixIndex, FindsTheLongestBlockThatHoldsAnAddress) {
    PrefixIndex index;
    for (const char* block :
         {"10.0.0.0/8", "10.1.0.0/16", "10.1.2.0/24", "10.1.2.128/25", "10.1.2.77/24", "0.0.0.0/0",
          "255.255.255.255/32", "2001:db8::/32", "2001:db8:1::/48", "::/0",
          "ffff:ffff:ffff:ffff:ffff:ffff:ffff:fff0/124", "192.168.0.0/31"})
        index.Add(BlockOf(block));
    index.Build();
    const std::pair<const char*, const char*> cases[] = {
        {"10.1.2.3", "10.1.2.0/24"},
        {"10.1.2.200", "10.1.2.128/25"},
        {"10.1.3.0", "10.1.0.0/16"},  // after a nested block ends, its holder's again
        {"10.1.255.255", "10.1.0.0/16"},
        {"10.2.0.0", "10.0.0.0/8"},
        {"11.0.0.0", "0.0.0.0/0"},
        {"0.0.0.0", "0.0.0.0/0"},
        {"255.255.255.254", "0.0.0.0/0"},
        {"255.255.255.255", "255.255.255.255/32"},  // the top address
        {"192.168.0.1", "192.168.0.0/31"},
        {"192.168.0.2", "0.0.0.0/0"},
        {"2001:db8:1:2::5", "2001:db8:1::/48"},
        {"2001:db8:2::", "2001:db8::/32"},
        {"2001:db9::", "::/0"},
        {"ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", "ffff:ffff:ffff:ffff:ffff:ffff:ffff:fff0/124"},
        {"::ffff:10.1.2.3", "::/0"},  // a mapped address is IPv6's here
    };
    for (const auto& [address, longest] : cases)
        EXPECT_EQ(LongestText(index, address), longest) << address;
}

TEST(PrefixIndex, HoldsNothingOutsideItsBlocks) {
    PrefixIndex index;
    EXPECT_TRUE(index.Empty());
    index.Build();
    EXPECT_EQ(LongestText(index, "10.0.0.1"), "-");
    index.Add(BlockOf("10.0.0.0/24"));
    index.Add(BlockOf("fe80::/10"));
    index.Build();
    EXPECT_FALSE(index.Empty());
    for (const char* address : {"9.255.255.255", "10.0.1.0", "0.0.0.0", "255.255.255.255",
                                "fe7f:ffff:ffff:ffff:ffff:ffff:ffff:ffff", "fec0::", "::"})
        EXPECT_EQ(LongestText(index, address), "-") << address;
}

// Random nested blocks near both ends of each family, against a search of
// every block for the longest that holds each address.
TEST(PrefixIndex, AgreesWithASearchOfEveryBlock) {
    std::mt19937_64 random(20270104);
    const auto near = [&](bool v6) {
        // An address within 2^12 of an end or the middle of the family.
        const std::uint64_t offset = random() & 0xFFF;
        const int where = static_cast<int>(random() % 3);
        if (!v6) {
            const std::uint64_t base = where == 0 ? 0 : where == 1 ? 0x80000000 : 0xFFFFF000;
            return IpAddress{false, 0, base + offset};
        }
        const std::uint64_t high = where == 0 ? 0 : where == 1 ? 0x8000000000000000 : ~0ULL;
        return IpAddress{true, high, where == 2 ? ~0ULL - offset : offset};
    };
    for (int round = 0; round < 50; ++round) {
        PrefixIndex index;
        std::vector<CidrBlock> blocks;
        for (int i = 0; i < 40; ++i) {
            const bool v6 = random() % 2 == 1;
            const int bits = v6 ? 128 : 32;
            // Mostly long blocks, so that they nest and leave gaps.
            const int length = bits - static_cast<int>(random() % 14);
            blocks.push_back({NetworkAddress({near(v6), length}), length});
            index.Add(blocks.back());
        }
        if (round % 5 == 0) index.Add(BlockOf(round % 10 == 0 ? "0.0.0.0/0" : "::/0"));
        if (round % 5 == 0) blocks.push_back(BlockOf(round % 10 == 0 ? "0.0.0.0/0" : "::/0"));
        index.Build();
        for (int i = 0; i < 400; ++i) {
            const IpAddress address = near(random() % 2 == 1);
            const CidrBlock* expected = nullptr;
            for (const CidrBlock& block : blocks) {
                if (block.address.v6 != address.v6 ||
                    NetworkAddress({address, block.prefixLength}) != block.address)
                    continue;
                if (!expected || block.prefixLength > expected->prefixLength) expected = &block;
            }
            const CidrBlock* found = index.Longest(address);
            ASSERT_EQ(found ? FormatCidr(*found) : "-", expected ? FormatCidr(*expected) : "-")
                << FormatIpAddress(address) << " in round " << round;
        }
    }
}

}  // namespace
}  // namespace ipblocks
