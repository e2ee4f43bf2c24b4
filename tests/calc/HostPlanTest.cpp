// SPDX-License-Identifier: MIT
#include "HostPlan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ipblocks {
namespace {

TEST(PrefixForHosts, TakesTheSmallestBlockWhoseUsableAddressesHoldThem) {
    const struct {
        std::uint64_t hosts;
        bool v6;
        std::optional<int> prefix;
    } cases[] = {
        {0, false, std::nullopt},
        {1, false, 32},  // RFC 3021: a /32's one address is a host's
        {2, false, 31},  // and both of a /31's
        {3, false, 29},  // a /30 has two hosts beside its network and broadcast
        {6, false, 29},
        {7, false, 28},
        {62, false, 26},
        {63, false, 25},
        {100, false, 25},
        {126, false, 25},
        {127, false, 24},
        {4294967294, false, 0},
        {4294967295, false, std::nullopt},
        {0, true, std::nullopt},
        {1, true, 128},
        {2, true, 127},
        {3, true, 126},
        {4, true, 126},
        {5, true, 125},
        {0xffffffffffffffff, true, 64},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrefixForHosts(c.hosts, c.v6), c.prefix) << c.hosts << (c.v6 ? " IPv6" : "");
}

TEST(ParseHostCounts, ReadsCommaSeparatedCountsAndQuotesTheOneThatIsNone) {
    using Counts = std::vector<std::uint64_t>;
    const std::pair<const char*, std::variant<Counts, const char*>> cases[] = {
        {"100,50,20", Counts{100, 50, 20}},
        {" 100, 50 ,\t20 ", Counts{100, 50, 20}},
        {"7", Counts{7}},
        {"18446744073709551615", Counts{0xffffffffffffffff}},
        {"18446744073709551616", "'18446744073709551616'"},
        {"99999999999999999999", "'99999999999999999999'"},
        {"100,0,20", "'0'"},
        {"100,,20", "''"},
        {"100,", "''"},
        {"", "''"},
        {"100,-5", "'-5'"},
        {"1e3", "'1e3'"},
        {"100 50", "'100 50'"},
    };
    for (const auto& [text, want] : cases) {
        const auto got = ParseHostCounts(text);
        if (const auto* counts = std::get_if<Counts>(&want)) {
            ASSERT_TRUE(std::holds_alternative<Counts>(got)) << text;
            EXPECT_EQ(std::get<Counts>(got), *counts) << text;
        } else {
            ASSERT_TRUE(std::holds_alternative<CidrError>(got)) << text;
            EXPECT_EQ(std::get<CidrError>(got).message,
                      std::string(std::get<const char*>(want)) +
                          " is no count of hosts: give whole numbers from 1, such as 100,50,20")
                << text;
        }
    }
}

// "BLOCK HOSTS" per subnet, then "rest BLOCK" per leftover block; or the error.
std::vector<std::string> Planned(const char* text, std::vector<std::uint64_t> hosts) {
    const auto block = ParseCidrBlock(text);
    if (!std::holds_alternative<CidrBlock>(block)) return {"not a block"};
    const auto plan = PlanSubnets(std::get<CidrBlock>(block), hosts);
    if (const auto* error = std::get_if<CidrError>(&plan)) return {"error: " + error->message};
    std::vector<std::string> lines;
    for (const PlannedSubnet& subnet : std::get<HostPlan>(plan).subnets)
        lines.push_back(FormatCidr(subnet.block) + " " + std::to_string(subnet.hosts));
    for (const CidrBlock& rest : std::get<HostPlan>(plan).leftover)
        lines.push_back("rest " + FormatCidr(rest));
    return lines;
}

TEST(PlanSubnets, PlacesTheLargestFirstAndCoversTheRest) {
    using Lines = std::vector<std::string>;
    const struct {
        const char* block;
        std::vector<std::uint64_t> hosts;
        Lines lines;
    } cases[] = {
        {"192.168.0.0/24",
         {100, 50, 20},
         {"192.168.0.0/25 100", "192.168.0.128/26 50", "192.168.0.192/27 20",
          "rest 192.168.0.224/27"}},
        // Given in any order, planned largest first; equal counts keep theirs.
        {"192.168.0.77/24",
         {20, 100, 50},
         {"192.168.0.0/25 100", "192.168.0.128/26 50", "192.168.0.192/27 20",
          "rest 192.168.0.224/27"}},
        {"10.0.0.0/24",
         {2, 1, 2},
         {"10.0.0.0/31 2", "10.0.0.2/31 2", "10.0.0.4/32 1", "rest 10.0.0.5/32", "rest 10.0.0.6/31",
          "rest 10.0.0.8/29", "rest 10.0.0.16/28", "rest 10.0.0.32/27", "rest 10.0.0.64/26",
          "rest 10.0.0.128/25"}},
        // Filled to the top of the address space: nothing left, no wrap.
        {"255.255.255.0/24",
         {62, 126, 62},
         {"255.255.255.0/25 126", "255.255.255.128/26 62", "255.255.255.192/26 62"}},
        {"0.0.0.0/0", {2147483646, 2147483646}, {"0.0.0.0/1 2147483646", "128.0.0.0/1 2147483646"}},
        {"10.0.0.7/32", {1}, {"10.0.0.7/32 1"}},
        {"10.0.0.0/30", {}, {"rest 10.0.0.0/30"}},
        {"2001:db8::/120",
         {2, 100},
         {"2001:db8::/121 100", "2001:db8::80/127 2", "rest 2001:db8::82/127",
          "rest 2001:db8::84/126", "rest 2001:db8::88/125", "rest 2001:db8::90/124",
          "rest 2001:db8::a0/123", "rest 2001:db8::c0/122"}},
        // The largest IPv6 count, a /64, at the top of the address space.
        {"ffff:ffff:ffff:fffe::/63",
         {0xffffffffffffffff, 0xffffffffffffffff},
         {"ffff:ffff:ffff:fffe::/64 18446744073709551615",
          "ffff:ffff:ffff:ffff::/64 18446744073709551615"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Planned(c.block, c.hosts), c.lines) << c.block;
}

TEST(PlanSubnets, NamesTheCountThatDoesNotFit) {
    const struct {
        const char* block;
        std::vector<std::uint64_t> hosts;
        const char* error;
    } cases[] = {
        {"10.0.0.0/24", {20, 0}, "a subnet for 0 hosts is none: give 1 or more"},
        {"0.0.0.0/0",
         {4294967295},
         "4294967295 hosts are more than any IPv4 block holds (4294967294 at most)"},
        {"10.0.0.0/24",
         {20, 300},
         "300 hosts need a /23 (512 addresses), more than 10.0.0.0/24 holds"},
        {"10.0.0.0/32", {2}, "2 hosts need a /31 (2 addresses), more than 10.0.0.0/32 holds"},
        {"10.0.0.0/24",
         {100, 100, 100},
         "no room for 100 hosts (a /25): the subnets take 384 addresses, and 10.0.0.0/24 holds "
         "256"},
        // The one that meets a full block, however the counts are ordered.
        {"10.0.0.0/24",
         {1, 100, 60, 60},
         "no room for 1 host (a /32): the subnets take 257 addresses, and 10.0.0.0/24 holds 256"},
        {"2001:db8::/120",
         {128, 128, 1},
         "no room for 1 host (a /128): the subnets take 257 addresses, and 2001:db8::/120 holds "
         "256"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Planned(c.block, c.hosts),
                  std::vector<std::string>{std::string("error: ") + c.error})
            << c.block;
}

}  // namespace
}  // namespace ipblocks
