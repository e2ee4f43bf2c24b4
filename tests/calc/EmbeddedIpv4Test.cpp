// SPDX-License-Identifier: MIT
#include "EmbeddedIpv4.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ipblocks {
namespace {

std::vector<std::string> Embedded(const char* text) {
    const auto parsed = ParseIpAddress(text);
    if (!parsed) ADD_FAILURE() << text << " is no address";
    std::vector<std::string> found;
    for (const IpAddress& address : EmbeddedIpv4Addresses(parsed.value_or(IpAddress{}))) {
        EXPECT_FALSE(address.v6) << text;
        found.push_back(FormatIpAddress(address));
    }
    return found;
}

struct Case {
    const char* address;
    std::vector<std::string> embedded;
};

TEST(EmbeddedIpv4Addresses, ReadsEachFormWhereItsRfcWritesTheAddress) {
    const Case cases[] = {
        // IPv4-mapped, and SIIT's IPv4-translated one word further left.
        {"::ffff:127.0.0.1", {"127.0.0.1"}},
        {"::ffff:8.8.8.8", {"8.8.8.8"}},
        {"::ffff:0.0.0.0", {"0.0.0.0"}},
        {"::ffff:0:10.9.8.7", {"10.9.8.7"}},
        {"::ffff:0:c0a8:101", {"192.168.1.1"}},
        // IPv4-compatible, but for IPv6's own unspecified and loopback.
        {"::127.0.0.1", {"127.0.0.1"}},
        {"::0.0.0.2", {"0.0.0.2"}},
        {"::808:808", {"8.8.8.8"}},
        {"::", {}},
        {"::1", {}},
        // NAT64's well-known prefix: the last 32 bits.
        {"64:ff9b::7f00:1", {"127.0.0.1"}},
        {"64:ff9b::a9fe:707", {"169.254.7.7"}},
        {"64:ff9b::808:808", {"8.8.8.8"}},
        {"64:ff9b:0:0:1::7f00:1", {}},  // bits 64-95 not zero: not the /96
        // NAT64's local-use /48: bits 48-63, the u-octet, then bits 72-87.
        {"64:ff9b:1:7f00:0:100::", {"127.0.0.1"}},
        {"64:ff9b:1:a09:8:700::", {"10.9.8.7"}},
        {"64:ff9b:1:6464:1:100::", {"100.100.1.1"}},
        {"64:ff9b:1:808:8:8ff:ffff:ffff", {"8.8.8.8"}},  // the bits around it are not read
        {"64:ff9b:1:808:ff08:800::", {"8.8.8.8"}},       // nor the u-octet
        {"64:ff9b:2:7f00:1::", {}},
        // 6to4: bits 16-47, whatever the subnet and host.
        {"2002:7f00:1::", {"127.0.0.1"}},
        {"2002:c0a8:101:ffff:ffff:ffff:ffff:ffff", {"192.168.1.1"}},
        {"2002:808:808::1", {"8.8.8.8"}},
        {"2003:7f00:1::", {}},
        // Teredo: the server's address, then the client's inverted.
        {"2001:0:808:808:8000:ffff:80ff:fffe", {"8.8.8.8", "127.0.0.1"}},
        {"2001:0:7f00:1::f5f6:f7f8", {"127.0.0.1", "10.9.8.7"}},
        {"2001:0:4136:e378:8000:63bf:3fff:fdd2", {"65.54.227.120", "192.0.2.45"}},  // RFC 4380's
        {"2001:1::1", {}},
        // No IPv4 inside.
        {"2a01:4f8::7f00:1", {}},
        {"fe80::7f00:1", {}},
        {"::ffff:1:7f00:1", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Embedded(c.address), c.embedded) << c.address;
}

TEST(EmbeddedIpv4Addresses, AnIpv4AddressCarriesNone) {
    EXPECT_EQ(Embedded("127.0.0.1"), std::vector<std::string>{});
    EXPECT_EQ(Embedded("0.0.0.1"), std::vector<std::string>{});
}

}  // namespace
}  // namespace ipblocks
