// SPDX-License-Identifier: MIT
// Where --in finds the addresses of a line: the rule on the forms logs
// write, and the fast reader held to the plain one (inet_pton) on seeded
// lines made to hit every edge of the two notations.
#include "AddressScan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using ipblocks::FormatIpAddress;
using ipblocks::cli::FastReader;
using ipblocks::cli::FoundAddress;
using ipblocks::cli::PlainReader;
using ipblocks::cli::ScanAddresses;

// Each address found: its text in the line, then its value as written back.
template <class Reader>
std::vector<std::string> Found(const std::string& line) {
    std::vector<std::string> found;
    ScanAddresses<Reader>(line, [&](const FoundAddress& address) {
        found.push_back(line.substr(address.begin, address.end - address.begin) + "=" +
                        FormatIpAddress(address.address));
        return false;
    });
    return found;
}

TEST(AddressScan, FindsTheAddressesOfTheFormsLogsWrite) {
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"from 10.1.2.3 port 22", {"10.1.2.3=10.1.2.3"}},
        {"10.0.0.1:80 accepted", {"10.0.0.1=10.0.0.1"}},
        {"GET / from [2001:db8::5]:443", {"2001:db8::5=2001:db8::5"}},
        {"client_ip:2001:db8::2 user:bob", {"2001:db8::2=2001:db8::2"}},
        {"IP:2001:db8::3, addr:fe80::1", {"2001:db8::3=2001:db8::3", "fe80::1=fe80::1"}},
        {"relay=[IPv6:2001:db8::5]", {"2001:db8::5=2001:db8::5"}},
        {"2001:db8::5: connection reset", {"2001:db8::5=2001:db8::5"}},
        {"seen from 2001:db8::6.", {"2001:db8::6=2001:db8::6"}},
        {"seen from 10.0.0.7.", {"10.0.0.7=10.0.0.7"}},
        {"host.10.0.0.8 and cafe.10.0.0.9", {"10.0.0.8=10.0.0.8", "10.0.0.9=10.0.0.9"}},
        {"add:10.0.0.10, IPv6:::1", {"10.0.0.10=10.0.0.10", "::1=::1"}},
        {"10.0.0.11:10.0.0.12", {"10.0.0.11=10.0.0.11", "10.0.0.12=10.0.0.12"}},
        {"UP 2001:DB8::A", {"2001:DB8::A=2001:db8::a"}},
        {"zoned fe80::1%eth0 here", {"fe80::1=fe80::1"}},
        {"mapped ::ffff:10.0.0.1:8080", {"::ffff:10.0.0.1=::ffff:10.0.0.1"}},
        {"SRC=10.0.0.1 DST=192.0.2.1", {"10.0.0.1=10.0.0.1", "192.0.2.1=192.0.2.1"}},
        {"listening on :: port 22", {"::=::"}},
        // 41 and 45 bytes, with a port after them.
        {"x [2001:0db8:0000:0000:0000:0000:0000:0001]:443 y",
         {"2001:0db8:0000:0000:0000:0000:0000:0001=2001:db8::1"}},
        {"x 0000:0000:0000:0000:0000::255.255.255.255:443",
         {"0000:0000:0000:0000:0000::255.255.255.255=::255.255.255.255"}},
        {"[ffff:ffff:ffff:ffff:ffff:ffff:255.255.255.255]:1",
         {"ffff:ffff:ffff:ffff:ffff:ffff:255.255.255.255=ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"}},
        // No address: glued to a word or a digit, a piece of a longer chain
        // of fields (an OID, a MAC address, the IPv4 in "::ffff:1.2"), or
        // too short of one.
        {"v1.2.3.4 build 1.2.3.456 and 10.0.0.1abc x10.0.0.2", {}},
        {"std::vector at 10:21:07, HTTP/1.1, 2001:db8::5g", {}},
        {"oid 1.3.6.1.4.1.9.9.43 ip 10.0.0.1.5 ::ffff:1.2", {}},
        {"MAC=00:16:3e:12:34:56:00:16:3e:65:43:21:08:00 SRC=", {}},
        {"1::2::3", {"1::2=1::2"}},
    };
    for (const auto& [line, want] : cases) {
        EXPECT_EQ(Found<FastReader>(line), want) << line;
        EXPECT_EQ(Found<PlainReader>(line), want) << line;
    }
}

// A seeded line of address-like pieces: real addresses in every notation
// (compressed, in full with leading zeros, upper case, IPv4 inside),
// broken ones, and the bytes that end, glue or split them.
std::string MakeLine(std::mt19937& random) {
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    static const char* const kGlue[] = {" ", ":", ".", "::",    "[", "]", "%eth0", "x",  "_", "a",
                                        "F", "5", "0", "IPv6:", "=", "/", ",",     "\r", "-", "g"};
    std::string line;
    for (int piece = pick(6) + 1; piece > 0; --piece) {
        line += kGlue[pick(20)];
        switch (pick(4)) {
            case 0: {  // IPv4, some fields out of range or with a leading zero
                for (int field = 0; field < 3 + pick(2); ++field) {
                    if (field > 0) line += '.';
                    const int kind = pick(10);
                    line += kind == 0   ? std::to_string(256 + pick(800))
                            : kind == 1 ? "0" + std::to_string(pick(10))
                                        : std::to_string(pick(256));
                }
                break;
            }
            case 1:
            case 2: {  // IPv6 groups, a "::" somewhere, IPv4 at the end at times
                const int groups = pick(10);
                const int gap = pick(groups + 2) - 1;
                for (int group = 0; group < groups; ++group) {
                    if (group == gap)
                        line += "::";
                    else if (group > 0)
                        line += ':';
                    static const char kHex[] = "0123456789abcdefABCDEF";
                    for (int digit = pick(5) + (pick(8) == 0 ? 1 : 0); digit >= 0; --digit)
                        line += kHex[pick(22)];
                }
                if (gap == groups) line += "::";
                if (pick(4) == 0) {
                    line += ':' + std::to_string(pick(300)) + '.' + std::to_string(pick(256)) +
                            '.' + std::to_string(pick(256)) + '.' + std::to_string(pick(256));
                }
                break;
            }
            default:
                line += kGlue[pick(20)];
        }
    }
    return line;
}

TEST(AddressScan, FastReaderAgreesWithInetPton) {
    std::mt19937 random(20270104);
    std::size_t lines = 0, addresses = 0;
    for (; lines < 200000; ++lines) {
        const std::string line = MakeLine(random);
        const auto fast = Found<FastReader>(line);
        ASSERT_EQ(fast, Found<PlainReader>(line)) << '"' << line << '"';
        addresses += fast.size();
    }
    // The lines are made to hold addresses, not only to miss them.
    EXPECT_GT(addresses, lines / 4);
}

}  // namespace
