// SPDX-License-Identifier: MIT
#include "Cidr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ipblocks {
namespace {

std::string Text(const std::optional<IpAddress>& address) {
    return address ? FormatIpAddress(*address) : "-";
}

TEST(ParseIpAddress, ReadsWhatTheCLibraryReads) {
    const std::pair<const char*, const char*> cases[] = {
        {"0.0.0.0", "0.0.0.0"},
        {"255.255.255.255", "255.255.255.255"},
        {"2001:DB8::1", "2001:db8::1"},
        {"::", "::"},
        {"::ffff:10.0.0.1", "::ffff:10.0.0.1"},
        {"256.0.0.0", "-"},
        {"1.2.3", "-"},
        {" 1.2.3.4", "-"},
        {"1.2.3.4/8", "-"},
        {"", "-"},
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(Text(ParseIpAddress(text)), shown) << text;
}

// The same text from either build: the last 32 bits dotted where glibc's
// inet_ntop dots them (mapped, and compatible past ::ffff), whatever the
// platform's own writer does.
TEST(FormatIpAddress, WritesIpv4InsideIpv6AsGlibcDoes) {
    const std::pair<const char*, const char*> cases[] = {
        {"::ffff:0.0.0.0", "::ffff:0.0.0.0"},
        {"::ffff:10.0.0.1", "::ffff:10.0.0.1"},
        {"::ffff:ffff:ffff", "::ffff:255.255.255.255"},
        {"::10.0.0.1", "::10.0.0.1"},
        {"::0.1.0.0", "::0.1.0.0"},
        {"::0.0.1.0", "::100"},
        {"::1", "::1"},
        {"::ffff:0:0:0", "::ffff:0:0:0"},  // SIIT is not dotted
        {"1::ffff:10.0.0.1", "1::ffff:a00:1"},
        {"::1:ffff:10.0.0.1", "::1:ffff:a00:1"},
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(Text(ParseIpAddress(text)), shown) << text;
}

struct Facts {
    std::string network, mask, wildcard, broadcast, addresses, first, last;
    int prefixLength;
    bool isNetwork;
};

Facts Described(const char* text) {
    const auto parsed = ParseCidrBlock(text);
    if (const auto* error = std::get_if<CidrError>(&parsed)) {
        ADD_FAILURE() << text << ": " << error->message;
        return {};
    }
    const BlockFacts f = DescribeBlock(std::get<CidrBlock>(parsed));
    return {FormatIpAddress(f.network),
            FormatIpAddress(f.mask),
            f.wildcard ? FormatIpAddress(*f.wildcard) : "",
            f.broadcast ? FormatIpAddress(*f.broadcast) : "",
            f.addresses,
            FormatIpAddress(f.firstUsable),
            FormatIpAddress(f.lastUsable),
            f.prefixLength,
            f.isNetwork};
}

TEST(DescribeBlock, GivesNetworkMaskBroadcastCountAndUsableRange) {
    const struct {
        const char* text;
        Facts facts;
    } cases[] = {
        {"10.0.0.200/26",
         {"10.0.0.192", "255.255.255.192", "0.0.0.63", "10.0.0.255", "64", "10.0.0.193",
          "10.0.0.254", 26, false}},
        {"10.0.0.0/24",
         {"10.0.0.0", "255.255.255.0", "0.0.0.255", "10.0.0.255", "256", "10.0.0.1", "10.0.0.254",
          24, true}},
        {"10.0.0.1 255.255.255.192",
         {"10.0.0.0", "255.255.255.192", "0.0.0.63", "10.0.0.63", "64", "10.0.0.1", "10.0.0.62", 26,
          false}},
        {"10.0.0.1/255.255.255.192",
         {"10.0.0.0", "255.255.255.192", "0.0.0.63", "10.0.0.63", "64", "10.0.0.1", "10.0.0.62", 26,
          false}},
        // RFC 3021: both addresses of a /31 are hosts', and a /32's one; neither
        // has a broadcast address.
        {"192.0.2.1/31",
         {"192.0.2.0", "255.255.255.254", "0.0.0.1", "", "2", "192.0.2.0", "192.0.2.1", 31, false}},
        {"192.0.2.1/32",
         {"192.0.2.1", "255.255.255.255", "0.0.0.0", "", "1", "192.0.2.1", "192.0.2.1", 32, true}},
        {"255.255.255.255/0",
         {"0.0.0.0", "0.0.0.0", "255.255.255.255", "255.255.255.255", "4294967296", "0.0.0.1",
          "255.255.255.254", 0, false}},
        {" 2001:db8::1/64\t",
         {"2001:db8::", "ffff:ffff:ffff:ffff::", "", "", "18446744073709551616",
          "2001:db8::", "2001:db8::ffff:ffff:ffff:ffff", 64, false}},
        {"::/0",
         {"::", "::", "", "", "340282366920938463463374607431768211456",
          "::", "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", 0, true}},
        {"2001:db8::1/127",
         {"2001:db8::", "ffff:ffff:ffff:ffff:ffff:ffff:ffff:fffe", "", "", "2",
          "2001:db8::", "2001:db8::1", 127, false}},
    };
    for (const auto& [text, want] : cases) {
        const Facts got = Described(text);
        EXPECT_EQ(got.network, want.network) << text;
        EXPECT_EQ(got.mask, want.mask) << text;
        EXPECT_EQ(got.wildcard, want.wildcard) << text;
        EXPECT_EQ(got.broadcast, want.broadcast) << text;
        EXPECT_EQ(got.addresses, want.addresses) << text;
        EXPECT_EQ(got.first, want.first) << text;
        EXPECT_EQ(got.last, want.last) << text;
        EXPECT_EQ(got.prefixLength, want.prefixLength) << text;
        EXPECT_EQ(got.isNetwork, want.isNetwork) << text;
    }
}

TEST(ParseCidrBlock, SaysWhatIsWrong) {
    const std::pair<const char*, const char*> cases[] = {
        {"10.0.0.0/33", "'33' is no prefix length for IPv4 (0 to 32)"},
        {"::/129", "'129' is no prefix length for IPv6 (0 to 128)"},
        {"10.0.0.0/255.0.255.0", "'255.0.255.0' is no netmask: its ones must come first"},
        {"10.0.0.0/-1", "'-1' is no prefix length or IPv4 netmask"},
        {"10.0.0/24", "'10.0.0' is not an IPv4 or IPv6 address"},
        {"10.0.0.1",
         "no prefix length in '10.0.0.1': give ADDRESS/LENGTH, or an IPv4 "
         "ADDRESS/MASK or ADDRESS MASK"},
        {"::1 ffff::", "'ffff::' is no prefix length for IPv6 (0 to 128)"},
        {"", "'' is not an IPv4 or IPv6 address"},
    };
    for (const auto& [text, message] : cases) {
        const auto parsed = ParseCidrBlock(text);
        ASSERT_TRUE(std::holds_alternative<CidrError>(parsed)) << text;
        EXPECT_EQ(std::get<CidrError>(parsed).message, message) << text;
    }
}

std::vector<std::string> Cover(const char* text) {
    const auto covered = CoverRange(text);
    if (const auto* error = std::get_if<CidrError>(&covered)) return {"error: " + error->message};
    std::vector<std::string> blocks;
    for (const CidrBlock& block : std::get<std::vector<CidrBlock>>(covered))
        blocks.push_back(FormatCidr(block));
    return blocks;
}

TEST(CoverRange, GivesTheFewestBlocksInOrder) {
    using Blocks = std::vector<std::string>;
    EXPECT_EQ(Cover("10.0.0.1-10.0.0.20"), (Blocks{"10.0.0.1/32", "10.0.0.2/31", "10.0.0.4/30",
                                                   "10.0.0.8/29", "10.0.0.16/30", "10.0.0.20/32"}));
    EXPECT_EQ(Cover("10.0.0.1 - 10.0.0.20").size(), 6u);
    EXPECT_EQ(Cover("10.0.0.0-10.0.0.255"), (Blocks{"10.0.0.0/24"}));
    EXPECT_EQ(Cover("1.2.3.4-1.2.3.4"), (Blocks{"1.2.3.4/32"}));
    EXPECT_EQ(Cover("0.0.0.0-255.255.255.255"), (Blocks{"0.0.0.0/0"}));
    EXPECT_EQ(Cover("255.255.255.254-255.255.255.255"), (Blocks{"255.255.255.254/31"}));
    EXPECT_EQ(Cover(":: - ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"), (Blocks{"::/0"}));
    EXPECT_EQ(Cover("::1-::4"), (Blocks{"::1/128", "::2/127", "::4/128"}));
    EXPECT_EQ(Cover("10.0.0.2-10.0.0.1"),
              (Blocks{"error: the range ends before it begins: '10.0.0.2-10.0.0.1'"}));
    EXPECT_EQ(Cover("10.0.0.1-::1"),
              (Blocks{"error: the range mixes IPv4 and IPv6: '10.0.0.1-::1'"}));
    EXPECT_EQ(Cover("10.0.0.1"), (Blocks{"error: no range in '10.0.0.1': give FIRST-LAST"}));
    EXPECT_EQ(Cover("10.0.0.1-x"), (Blocks{"error: 'x' is not an IPv4 or IPv6 address"}));
}

// The zone id a range names, or the error.
std::string ZoneOf(const char* text) {
    const auto range = ParseRange(text);
    if (const auto* error = std::get_if<CidrError>(&range)) return "error: " + error->message;
    return std::string(std::get<AddressRange>(range).zone);
}

TEST(ParseRange, ReadsAZoneIdOnEitherEnd) {
    const std::pair<const char*, const char*> cases[] = {
        {"fe80::1%eth0-fe80::9", "eth0"},
        {"fe80::1 - fe80::9%eth0", "eth0"},
        {"fe80::1%eth0 - fe80::9%eth0", "eth0"},
        {"fe80::1-fe80::9", ""},
        // Dashes in a zone: the ends part where an address follows.
        {"fe80::1%br-lan-fe80::9", "br-lan"},
        {"fe80::1%br-lan - fe80::9%br-lan", "br-lan"},
        {"fe80::1%eth0-fe80::9%eth1",
         "error: the range's ends are in different zones: 'fe80::1%eth0-fe80::9%eth1'"},
        {"10.0.0.1-10.0.0.9%eth0", "error: a zone id ('%eth0') goes with an IPv6 address only"},
        {"fe80::1%-fe80::9", "error: '%' is followed by no zone id"},
        {"fe80::1%br-lan", "error: no range in 'fe80::1%br-lan': give FIRST-LAST"},
        {"fe80::1%eth0 x-fe80::9", "error: 'fe80::1%eth0 x' is not an IPv4 or IPv6 address"},
        {"x%eth0-fe80::9", "error: 'x%eth0' is not an IPv4 or IPv6 address"},
        {"%-%", "error: '%' is not an IPv4 or IPv6 address"},
    };
    for (const auto& [text, zone] : cases) EXPECT_EQ(ZoneOf(text), zone) << text;
}

TEST(ReverseZone, NamesTheZoneThatHoldsTheBlock) {
    const std::pair<const char*, const char*> cases[] = {
        {"10.1.2.0/24", "2.1.10.in-addr.arpa"},
        {"10.1.2.3/32", "3.2.1.10.in-addr.arpa"},
        {"10.0.0.0/8", "10.in-addr.arpa"},
        {"0.0.0.0/0", "in-addr.arpa"},
        // Not on an octet: the zone of the octet-aligned block that holds it.
        {"10.1.2.64/26", "2.1.10.in-addr.arpa"},
        {"10.1.16.0/20", "1.10.in-addr.arpa"},
        {"10.1.2.3/31", "2.1.10.in-addr.arpa"},
        {"2001:db8::/32", "8.b.d.0.1.0.0.2.ip6.arpa"},
        {"2001:db8:abcd::/46", "c.b.a.8.b.d.0.1.0.0.2.ip6.arpa"},
        {"::1/128", "1.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.ip6.arpa"},
        {"ffff:0:0:1:2::/68", "0.1.0.0.0.0.0.0.0.0.0.0.0.f.f.f.f.ip6.arpa"},
        {"::/0", "ip6.arpa"},
    };
    for (const auto& [text, zone] : cases) {
        const auto parsed = ParseCidrBlock(text);
        ASSERT_TRUE(std::holds_alternative<CidrBlock>(parsed)) << text;
        EXPECT_EQ(ReverseZone(std::get<CidrBlock>(parsed)), zone) << text;
    }
}

TEST(Subnet, CountsSubnetsFromTheNetwork) {
    const struct {
        const char* block;
        int prefixLength;
        std::uint64_t index;
        const char* subnet;
    } cases[] = {
        {"10.0.0.77/24", 26, 0, "10.0.0.0/26"},
        {"10.0.0.77/24", 26, 3, "10.0.0.192/26"},
        {"10.0.0.0/8", 32, 16777215, "10.255.255.255/32"},
        {"0.0.0.0/0", 1, 1, "128.0.0.0/1"},
        {"2001:db8::/32", 48, 65535, "2001:db8:ffff::/48"},
        {"2001:db8::/32", 96, 1, "2001:db8::1:0:0/96"},  // across the two halves
        {"2001:db8::/64", 128, 5, "2001:db8::5/128"},
        {"::/0", 64, 0xffffffffffffffff, "ffff:ffff:ffff:ffff::/64"},
        {"::/1", 65, 1, "::8000:0:0:0/65"},
        {"::/60", 66, 45, "::b:4000:0:0:0/66"},  // the index spans both halves
    };
    for (const auto& c : cases) {
        const auto parsed = ParseCidrBlock(c.block);
        ASSERT_TRUE(std::holds_alternative<CidrBlock>(parsed)) << c.block;
        EXPECT_EQ(FormatCidr(Subnet(std::get<CidrBlock>(parsed), c.prefixLength, c.index)),
                  c.subnet)
            << c.block << " " << c.prefixLength << " " << c.index;
    }
}

TEST(RowCidr, IsGivenForRealAddressesOnly) {
    EXPECT_EQ(RowCidr("192.168.1.8", 3), std::optional<std::string>("192.168.1.8/29"));
    EXPECT_EQ(RowCidr("192.168.1.0", 8), std::optional<std::string>("192.168.1.0/24"));
    EXPECT_EQ(RowCidr("192.168.1.10", 0), std::optional<std::string>("192.168.1.10/32"));
    for (const char* start : {"網.路.一.0", "192.168.1.-8", "192.168.1.256", "300.1.1.0", "a..b.0"})
        EXPECT_EQ(RowCidr(start, 3), std::nullopt) << start;
}

TEST(Less, OrdersIpv4BeforeIpv6AndEachByNumber) {
    const auto at = [](const char* text) { return *ParseIpAddress(text); };
    const struct {
        const char* a;
        const char* b;
        bool less;
    } cases[] = {
        {"255.255.255.255", "::", true},
        {"::", "0.0.0.0", false},
        {"1.2.3.4", "::ffff:1.2.3.4", true},
        {"9.0.0.0", "10.0.0.0", true},
        {"10.0.0.1", "10.0.0.0", false},
        {"10.0.0.0", "10.0.0.0", false},
        {"::1:0:0:0:0", "::ffff:ffff:ffff:ffff", false},  // the high half decides
        {"::ffff:ffff:ffff:ffff", "::1:0:0:0:0", true},
        {"2001:db8::1", "2001:db8::2", true},
    };
    for (const auto& [a, b, less] : cases) EXPECT_EQ(Less(at(a), at(b)), less) << a << " " << b;
}

}  // namespace
}  // namespace ipblocks
