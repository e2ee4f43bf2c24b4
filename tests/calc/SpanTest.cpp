// SPDX-License-Identifier: MIT
#include "Span.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace ipblocks {
namespace {

// What ReadSpan made of a text: "FIRST - LAST%ZONE", or "! MESSAGE".
std::string SpanOf(std::string_view text) {
    IpAddress first, last;
    std::string_view zone;
    std::string message;
    if (!ReadSpan(text, first, last, zone, message)) return "! " + message;
    std::string shown = FormatIpAddress(first) + " - " + FormatIpAddress(last);
    if (!zone.empty()) shown.append("%").append(zone);
    return shown;
}

TEST(ReadSpan, ReadsAnAddressABlockOrARangeWithItsZone) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"10.0.0.1", "10.0.0.1 - 10.0.0.1"},
        {"10.0.0.77/24", "10.0.0.0 - 10.0.0.255"},
        {"10.0.0.0 255.255.255.0", "10.0.0.0 - 10.0.0.255"},
        {"10.0.0.5 - 10.0.0.9", "10.0.0.5 - 10.0.0.9"},
        {"10.0.0.5-10.0.0.9", "10.0.0.5 - 10.0.0.9"},
        {"0.0.0.0/0", "0.0.0.0 - 255.255.255.255"},
        {"::/0", ":: - ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"},
        {"fe80::1%eth0", "fe80::1 - fe80::1%eth0"},
        // A dash in a zone id makes no range.
        {"fe80::1%br-lan/64", "fe80:: - fe80::ffff:ffff:ffff:ffff%br-lan"},
        {"fe80::1%br-lan - fe80::9", "fe80::1 - fe80::9%br-lan"},
        // Named whole, as typed: a text that only holds a dash or a slash.
        {"not-an-address", "! 'not-an-address' is not an address, block or range"},
        {"/var/log/auth.log", "! '/var/log/auth.log' is not an address, block or range"},
        {"x", "! 'x' is not an address, block or range"},
        // Where an address starts it, the block's or range's own fault.
        {"10.0.0.0/33", "! '33' is no prefix length for IPv4 (0 to 32)"},
        {"10.0.0.9 - 10.0.0.1", "! the range ends before it begins: '10.0.0.9 - 10.0.0.1'"},
        {"10.0.0.1 - ::1", "! the range mixes IPv4 and IPv6: '10.0.0.1 - ::1'"},
        {"10.0.0.1%eth0", "! a zone id ('%eth0') goes with an IPv6 address only"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(SpanOf(text), expected) << text;
}

TEST(WriteCidr, PutsTheZoneBeforeThePrefixLength) {
    const auto block = ParseCidrBlock("fe80::/64");
    ASSERT_TRUE(std::holds_alternative<CidrBlock>(block));
    std::array<char, kLongestZonedCidr> text{};
    const std::string zone(kLongestZone, 'z');  // the longest a zone id may be
    const std::size_t length = WriteCidr(std::get<CidrBlock>(block), zone, text.data());
    EXPECT_EQ(std::string_view(text.data(), length), "fe80::%" + zone + "/64");
    EXPECT_EQ(text[length], '\0');
    const std::size_t plain = WriteCidr(std::get<CidrBlock>(block), {}, text.data());
    EXPECT_EQ(std::string_view(text.data(), plain), "fe80::/64");
}

}  // namespace
}  // namespace ipblocks
