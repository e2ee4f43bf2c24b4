// SPDX-License-Identifier: MIT
#include "RangeSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <random>
#include <string>
#include <vector>

// The expected blocks and counts below are Python's ipaddress's
// (collapse_addresses, address_exclude, num_addresses), written as inet_ntop
// writes addresses (::ffff:10.0.0.1 where Python writes ::ffff:a00:1).

namespace ipblocks {
namespace {

// An address, a block or a range "A-B", as the tables write them.
void AddText(RangeSet& set, std::string_view text) {
    if (text.find('-') != std::string_view::npos) {
        const auto range = ParseRange(text);
        ASSERT_TRUE(std::holds_alternative<AddressRange>(range)) << text;
        set.Add(std::get<AddressRange>(range).first, std::get<AddressRange>(range).last);
    } else if (text.find('/') != std::string_view::npos) {
        const auto block = ParseCidrBlock(text);
        ASSERT_TRUE(std::holds_alternative<CidrBlock>(block)) << text;
        set.Add(std::get<CidrBlock>(block));
    } else {
        const auto address = ParseIpAddress(text);
        ASSERT_TRUE(address) << text;
        set.Add(*address, *address);
    }
}

RangeSet SetOf(const std::vector<std::string>& texts) {
    RangeSet set;
    for (const std::string& text : texts) AddText(set, text);
    return set;
}

std::string BlocksText(const RangeSet& set) {
    std::string text;
    for (const CidrBlock& block : set.Blocks())
        text += (text.empty() ? "" : " ") + FormatCidr(block);
    return text;
}

constexpr const char* kAllIpv6 = "340282366920938463463374607431768211456";  // 2^128

TEST(RangeSet, UnionIsTheFewestBlocksInOrder) {
    struct Case {
        std::vector<std::string> added;
        std::string blocks;
        std::string count;
    };
    const Case cases[] = {
        {{}, "", "0"},
        {{"0.0.0.0/0"}, "0.0.0.0/0", "4294967296"},
        {{"::/0"}, "::/0", kAllIpv6},
        {{"10.0.0.0/25", "10.0.0.128/25"}, "10.0.0.0/24", "256"},  // adjacent
        {{"10.0.0.0/24", "10.0.0.128-10.0.1.5"}, "10.0.0.0/24 10.0.1.0/30 10.0.1.4/31", "262"},
        {{"10.0.0.8-10.0.0.20", "10.0.0.0-10.0.0.9"},
         "10.0.0.0/28 10.0.0.16/30 10.0.0.20/32",
         "21"},
        {{"10.0.0.3", "10.0.0.1", "10.0.0.2", "10.0.0.4"},
         "10.0.0.1/32 10.0.0.2/31 10.0.0.4/32",
         "4"},
        {{"10.0.0.77/24", "10.0.0.0/24"}, "10.0.0.0/24", "256"},  // host bits, repeated
        // The top address, after which +1 wraps: nothing touches past it.
        {{"255.255.255.255", "255.255.255.254"}, "255.255.255.254/31", "2"},
        {{"255.255.255.0/24", "0.0.0.0-255.255.254.255"}, "0.0.0.0/0", "4294967296"},
        {{"255.255.255.255", "0.0.0.0"}, "0.0.0.0/32 255.255.255.255/32", "2"},
        {{"255.255.255.0/24", "255.255.255.128/25"}, "255.255.255.0/24", "256"},
        {{"ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", "ffff:ffff:ffff:ffff:ffff:ffff:ffff:fffe"},
         "ffff:ffff:ffff:ffff:ffff:ffff:ffff:fffe/127",
         "2"},
        {{"8000::/1", "::-7fff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"}, "::/0", kAllIpv6},
        // Across the halves of an IPv6 number.
        {{"::ffff:ffff:ffff:ffff - 0:0:0:1::"}, "::ffff:ffff:ffff:ffff/128 0:0:0:1::/128", "2"},
        // Families apart, IPv4 first; a mapped address is IPv6's.
        {{"2001:db8::/33", "10.0.0.1", "2001:db8:8000::/33"},
         "10.0.0.1/32 2001:db8::/32",
         "79228162514264337593543950337"},
        {{"::ffff:10.0.0.1", "10.0.0.1"}, "10.0.0.1/32 ::ffff:10.0.0.1/128", "2"},
        {{"0.0.0.0/0", "::/0"}, "0.0.0.0/0 ::/0", "340282366920938463463374607436063178752"},
    };
    for (const Case& c : cases) {
        const RangeSet set = SetOf(c.added);
        EXPECT_EQ(BlocksText(set), c.blocks) << ::testing::PrintToString(c.added);
        EXPECT_EQ(FormatDecimal(set.Count()), c.count) << ::testing::PrintToString(c.added);
        EXPECT_EQ(set.Empty(), c.blocks.empty()) << ::testing::PrintToString(c.added);
    }
}

TEST(RangeSet, SubtractAndIntersectSweepBothSets) {
    struct Case {
        std::vector<std::string> a, b;
        std::string difference;  // "" for none; "N blocks" where there are many
        std::string differenceCount;
        std::string intersection;
    };
    const Case cases[] = {
        {{"10.0.0.0/8"}, {}, "10.0.0.0/8", "16777216", ""},                         // nothing
        {{"10.0.0.0/8"}, {"0.0.0.0/0"}, "", "0", "10.0.0.0/8"},                     // everything
        {{}, {"10.0.0.0/8"}, "", "0", ""},                                          // from none
        {{"0.0.0.0/0", "::/0"}, {"0.0.0.0/0", "::/0"}, "", "0", "0.0.0.0/0 ::/0"},  // itself
        {{"::/0"}, {"::/1"}, "8000::/1", "170141183460469231731687303715884105728", "::/1"},
        {{"10.0.0.0/8"}, {"10::/16"}, "10.0.0.0/8", "16777216", ""},  // the other family
        {{"10.0.0.0/8", "2001:db8::/32"},
         {"10.0.0.0/9", "2001:db8::/33"},
         "10.128.0.0/9 2001:db8:8000::/33",
         "39614081257132168796780363776",
         "10.0.0.0/9 2001:db8::/33"},
        // One range of b across two of a, and one that only touches.
        {{"10.0.0.0/24", "10.0.2.0/24"},
         {"10.0.0.128-10.0.2.127"},
         "10.0.0.0/25 10.0.2.128/25",
         "256",
         "10.0.0.128/25 10.0.2.0/25"},
        {{"10.0.0.0/24"}, {"10.0.1.0/24", "9.255.255.255"}, "10.0.0.0/24", "256", ""},
        {{"10.0.0.0/24"},
         {"10.0.0.5"},
         "10.0.0.0/30 10.0.0.4/32 10.0.0.6/31 10.0.0.8/29 10.0.0.16/28 10.0.0.32/27 "
         "10.0.0.64/26 10.0.0.128/25",
         "255",
         "10.0.0.5/32"},
        // Several holes in one range, at its first and last address too.
        {{"10.0.0.0/24"},
         {"10.0.0.0/30", "10.0.0.64/26", "10.0.0.255"},
         "10.0.0.4/30 10.0.0.8/29 10.0.0.16/28 10.0.0.32/27 10.0.0.128/26 10.0.0.192/27 "
         "10.0.0.224/28 10.0.0.240/29 10.0.0.248/30 10.0.0.252/31 10.0.0.254/32",
         "187",
         "10.0.0.0/30 10.0.0.64/26 10.0.0.255/32"},
        // The top address taken out: the hole's end is where +1 wraps.
        {{"0.0.0.0/0"}, {"255.255.255.255"}, "32 blocks", "4294967295", "255.255.255.255/32"},
        {{"::/0"},
         {"ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"},
         "128 blocks",
         "340282366920938463463374607431768211455",
         "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff/128"},
        {{"0.0.0.0/0"}, {"0.0.0.0"}, "32 blocks", "4294967295", "0.0.0.0/32"},
    };
    for (const Case& c : cases) {
        const auto name = ::testing::PrintToString(c.a) + " " + ::testing::PrintToString(c.b);
        RangeSet difference = SetOf(c.a);
        difference.Subtract(SetOf(c.b));
        if (c.difference.ends_with(" blocks")) {
            EXPECT_EQ(std::to_string(difference.Blocks().size()) + " blocks", c.difference) << name;
        } else {
            EXPECT_EQ(BlocksText(difference), c.difference) << name;
        }
        EXPECT_EQ(FormatDecimal(difference.Count()), c.differenceCount) << name;
        RangeSet intersection = SetOf(c.a);
        intersection.Intersect(SetOf(c.b));
        EXPECT_EQ(BlocksText(intersection), c.intersection) << name;
    }
}

TEST(RangeSet, CountsEachFamilyApart) {
    const RangeSet set = SetOf({"10.0.0.0/8", "::/0", "192.168.0.0/16", "10.1.0.0/16"});
    EXPECT_EQ(FormatDecimal(set.Count(false)), "16842752");
    EXPECT_EQ(FormatDecimal(set.Count(true)), kAllIpv6);
    EXPECT_EQ(FormatDecimal(set.Count()), "340282366920938463463374607431785054208");
}

TEST(FormatDecimal, WritesEveryCountExactly) {
    constexpr std::uint64_t kOnes = ~std::uint64_t{0};
    const std::pair<AddressCount, const char*> cases[] = {
        {{0, 0, 0}, "0"},
        {{0, 1, 0}, "1"},
        {{0, 999'999'999, 0}, "999999999"},
        {{0, 1'000'000'000, 0}, "1000000000"},
        {{0, 1'000'000'000'000'000'000, 0}, "1000000000000000000"},
        {{0, kOnes, 0}, "18446744073709551615"},
        {{1, 0, 0}, "18446744073709551616"},
        {{kOnes, kOnes, 0}, "340282366920938463463374607431768211455"},
        {{0, 0, 1}, kAllIpv6},
        {{kOnes, kOnes, 1}, "680564733841876926926749214863536422911"},  // 2^129 - 1
        {{0, 0, 3}, "1020847100762815390390123822295304634368"},         // ::/0 in three zones
        {{kOnes, kOnes, ~0u}, "1461501637330902918203684832716283019655932542975"},  // 2^160 - 1
    };
    for (const auto& [count, text] : cases) EXPECT_EQ(FormatDecimal(count), text) << text;
}

TEST(AddressCount, AddsWithCarriesAcrossEachHalf) {
    constexpr std::uint64_t kOnes = ~std::uint64_t{0};
    AddressCount count{0, kOnes, 0};
    count += {0, 1, 0};
    EXPECT_EQ(count, (AddressCount{1, 0, 0}));
    count = {kOnes, kOnes, 0};
    count += {0, 1, 0};
    EXPECT_EQ(count, (AddressCount{0, 0, 1}));
    count = {kOnes, 0, 0};
    count += {1, 0, 0};
    EXPECT_EQ(count, (AddressCount{0, 0, 1}));
    count = {1, 1, 0};  // the low half's carry wraps the high half
    count += {kOnes, kOnes, 0};
    EXPECT_EQ(count, (AddressCount{1, 0, 1}));
    count += {0, 0, 2};
    EXPECT_EQ(count, (AddressCount{1, 0, 3}));
}

// Random sets over a few small windows of the address space, the ends of
// each family and the seam between an IPv6 number's halves among them,
// against a bitset of the same addresses: union, difference, intersection,
// the blocks (CoverAddresses of each run) and the count.
struct Window {
    IpAddress first;  // of 64 addresses
};
const Window kWindows[] = {
    {{false, 0, 0}},
    {{false, 0, 0x0A000000}},
    {{false, 0, 0xFFFFFFC0}},
    {{true, 0, 0}},
    {{true, 0, ~std::uint64_t{0} - 31}},  // ::ffff:ffff:ffff:ffe0, up to 0:0:0:1::1f
    {{true, ~std::uint64_t{0}, ~std::uint64_t{0} - 63}},
};
constexpr std::size_t kWindowSize = 64;
constexpr std::size_t kBits = std::size(kWindows) * kWindowSize;
using Model = std::bitset<kBits>;

IpAddress AddressAt(std::size_t bit) {
    IpAddress address = kWindows[bit / kWindowSize].first;
    const std::uint64_t offset = bit % kWindowSize;
    if (address.low + offset < address.low) ++address.high;
    address.low += offset;
    return address;
}

void AddRandom(std::mt19937& random, RangeSet& set, Model& model) {
    const std::size_t window = random() % std::size(kWindows);
    std::size_t a = random() % kWindowSize, b = random() % kWindowSize;
    if (a > b) std::swap(a, b);
    if (random() % 3 == 0) b = a;  // one address
    for (std::size_t i = a; i <= b; ++i) model.set(window * kWindowSize + i);
    set.Add(AddressAt(window * kWindowSize + a), AddressAt(window * kWindowSize + b));
}

std::vector<CidrBlock> BlocksOf(const Model& model) {
    std::vector<CidrBlock> blocks;
    for (std::size_t i = 0; i < kBits;) {
        if (!model.test(i)) {
            ++i;
            continue;
        }
        // A run ends at a window's end: the windows are far apart.
        std::size_t last = i;
        while (last + 1 < kBits && model.test(last + 1) && (last + 1) % kWindowSize != 0) ++last;
        for (const CidrBlock& block : CoverAddresses(AddressAt(i), AddressAt(last)))
            blocks.push_back(block);
        i = last + 1;
    }
    return blocks;
}

TEST(RangeSet, AgreesWithABitsetOfEveryAddress) {
    std::mt19937 random(20270104);
    for (int round = 0; round < 300; ++round) {
        RangeSet a, b;
        Model modelA, modelB;
        for (std::size_t i = random() % 8; i > 0; --i) AddRandom(random, a, modelA);
        for (std::size_t i = random() % 8; i > 0; --i) AddRandom(random, b, modelB);
        ASSERT_EQ(a.Blocks(), BlocksOf(modelA)) << "round " << round;
        ASSERT_EQ(FormatDecimal(a.Count()), std::to_string(modelA.count())) << "round " << round;
        RangeSet difference = a, intersection = a, both = a;
        difference.Subtract(b);
        intersection.Intersect(b);
        both.Add(b);
        ASSERT_EQ(difference.Blocks(), BlocksOf(modelA & ~modelB)) << "round " << round;
        ASSERT_EQ(intersection.Blocks(), BlocksOf(modelA & modelB)) << "round " << round;
        ASSERT_EQ(both.Blocks(), BlocksOf(modelA | modelB)) << "round " << round;
    }
}

// Past the point where ranges held are merged as they come: the result is
// the same as one merge at the end, and so is what was held in between.
TEST(RangeSet, MergesAsItGoesWithoutLosingARange) {
    std::vector<std::uint32_t> addresses(300'000);
    for (std::uint32_t i = 0; i < addresses.size(); ++i) addresses[i] = 0x0A000000 + 2 * i;
    std::shuffle(addresses.begin(), addresses.end(), std::mt19937(7));
    RangeSet set;
    for (const std::uint32_t address : addresses) {
        set.Add({false, 0, address}, {false, 0, address});
        set.Add({false, 0, address}, {false, 0, address});  // each twice
    }
    EXPECT_EQ(set.Ranges().size(), addresses.size());
    EXPECT_EQ(FormatDecimal(set.Count()), "300000");
    // The gaps filled: one range, 10.0.0.0 to 10.9.39.191.
    for (const std::uint32_t address : addresses)
        set.Add({false, 0, address + 1}, {false, 0, address + 1});
    EXPECT_EQ(BlocksText(set), BlocksText(SetOf({"10.0.0.0-10.9.39.191"})));
}

// Many ranges over the whole IPv4 space (a batch that large is sorted by
// its bits), against a plain sort and sweep in 64-bit numbers.
TEST(RangeSet, SortsABigBatchAcrossTheWholeSpace) {
    std::mt19937 random(20270105);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> added;
    RangeSet set;
    for (int i = 0; i < 50'000; ++i) {
        const std::uint64_t first = random();
        const std::uint64_t last =
            std::min<std::uint64_t>(first + (random() & 0xFFFFF), 0xFFFFFFFF);
        added.emplace_back(first, last);
        set.Add({false, 0, first}, {false, 0, last});
    }
    std::sort(added.begin(), added.end());
    std::vector<std::pair<std::uint64_t, std::uint64_t>> merged;
    for (const auto& range : added) {
        if (!merged.empty() && range.first <= merged.back().second + 1) {
            merged.back().second = std::max(merged.back().second, range.second);
        } else {
            merged.push_back(range);
        }
    }
    const std::vector<AddressRange> ranges = set.Ranges();
    ASSERT_EQ(ranges.size(), merged.size());
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        ASSERT_EQ(ranges[i].first.low, merged[i].first) << i;
        ASSERT_EQ(ranges[i].last.low, merged[i].second) << i;
    }
}

}  // namespace
}  // namespace ipblocks
