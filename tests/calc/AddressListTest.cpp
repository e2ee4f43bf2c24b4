// SPDX-License-Identifier: MIT
#include "AddressList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ipblocks {
namespace {

IpAddress Address(const char* text) {
    const auto address = ParseIpAddress(text);
    EXPECT_TRUE(address) << text;
    return address.value_or(IpAddress{});
}

std::vector<std::string> Walked(AddressWalk walk) {
    std::vector<std::string> texts;
    while (!walk.Done() && texts.size() < 1000) texts.emplace_back(walk.Next());
    return texts;
}

TEST(AddressWalk, GivesEachAddressInOrderAndStopsAtTheLast) {
    using Texts = std::vector<std::string>;
    const struct {
        const char *first, *last;
        Texts texts;
    } cases[] = {
        {"1.2.3.4", "1.2.3.4", {"1.2.3.4"}},
        // The octets before the last written again where they change.
        {"10.0.0.254", "10.0.1.1", {"10.0.0.254", "10.0.0.255", "10.0.1.0", "10.0.1.1"}},
        {"9.255.255.255", "10.0.0.0", {"9.255.255.255", "10.0.0.0"}},
        {"10.0.0.9", "10.0.0.11", {"10.0.0.9", "10.0.0.10", "10.0.0.11"}},
        // The top of each family: no wrap to the bottom.
        {"255.255.255.254", "255.255.255.255", {"255.255.255.254", "255.255.255.255"}},
        {"ffff:ffff:ffff:ffff:ffff:ffff:ffff:fffe",
         "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff",
         {"ffff:ffff:ffff:ffff:ffff:ffff:ffff:fffe", "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"}},
        // Across IPv6's two halves, and into the dotted forms WriteIpAddress uses.
        {"::ffff:ffff:ffff:ffff",
         "::1:0:0:0:1",
         {"::ffff:ffff:ffff:ffff", "0:0:0:1::", "::1:0:0:0:1"}},
        {"::fffe", "::1:0", {"::fffe", "::ffff", "::0.1.0.0"}},
        {"::", "::1", {"::", "::1"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Walked(AddressWalk(Address(c.first), Address(c.last))), c.texts) << c.first;
}

// The walk writes IPv4 from the address before; every text must be the one
// WriteIpAddress gives the address on its own.
TEST(AddressWalk, WritesWhatWriteIpAddressWrites) {
    const IpAddress first = Address("0.0.255.250");
    AddressWalk walk(first, Address("0.2.0.9"));
    IpAddress address = first;
    std::size_t count = 0;
    while (!walk.Done()) {
        ASSERT_EQ(walk.Next(), FormatIpAddress(address)) << count;
        ++address.low;
        ++count;
    }
    EXPECT_EQ(count, 0x20009u - 0xfffau + 1);
}

TEST(AddressWalk, SeeksFromTheFirst) {
    using Texts = std::vector<std::string>;
    const struct {
        const char *first, *last;
        std::uint64_t index;
        Texts texts;
    } cases[] = {
        {"0.0.0.0", "255.255.255.255", 0xfffffffe, {"255.255.255.254", "255.255.255.255"}},
        {"10.0.0.250", "10.0.1.2", 7, {"10.0.1.1", "10.0.1.2"}},
        {"10.0.0.0", "10.0.0.3", 4, {}},
        {"10.0.0.0", "10.0.0.3", 0xffffffffffffffff, {}},
        {"::",
         "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff",
         0xffffffffffffffff,
         {"::ffff:ffff:ffff:ffff", "0:0:0:1::", "::1:0:0:0:1"}},  // and on: three shown
        {"::2", "::1:0:0:0:1", 0xfffffffffffffffe, {"0:0:0:1::", "::1:0:0:0:1"}},
    };
    for (const auto& c : cases) {
        AddressWalk walk(Address(c.first), Address(c.last));
        (void)walk.Next();
        walk.Seek(c.index);
        Texts texts;
        while (!walk.Done() && texts.size() < 3) texts.emplace_back(walk.Next());
        EXPECT_EQ(texts, c.texts) << c.first << " " << c.index;
    }
}

TEST(CountAddresses, CountsExactlyInDecimalAndIn64BitsWhereItFits) {
    const struct {
        const char *first, *last;
        std::optional<std::uint64_t> count;
        const char* decimal;
    } cases[] = {
        {"1.2.3.4", "1.2.3.4", 1, "1"},
        {"10.0.0.0", "10.255.255.255", 16777216, "16777216"},
        {"0.0.0.0", "255.255.255.255", 4294967296, "4294967296"},
        {"::", "::ffff:ffff:ffff:fffe", 0xffffffffffffffff, "18446744073709551615"},
        {"::", "::ffff:ffff:ffff:ffff", std::nullopt, "18446744073709551616"},
        {"::1", "8000::", std::nullopt, "170141183460469231731687303715884105728"},
        {"::", "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", std::nullopt,
         "340282366920938463463374607431768211456"},
        {"::2", "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", std::nullopt,
         "340282366920938463463374607431768211454"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CountAddresses(Address(c.first), Address(c.last)), c.count) << c.first;
        EXPECT_EQ(DecimalAddressCount(Address(c.first), Address(c.last)), c.decimal) << c.first;
    }
}

}  // namespace
}  // namespace ipblocks
