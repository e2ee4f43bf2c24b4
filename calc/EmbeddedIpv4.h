// SPDX-License-Identifier: MIT
#pragma once

// IPv4 addresses written inside IPv6 ones, by the forms that carry one
// where anyone can read it back.

#include "Cidr.h"

#include <cstddef>

namespace ipblocks {

// At most two: Teredo carries its server's address and its client's.
struct EmbeddedIpv4 {
    IpAddress addresses[2];
    std::size_t count = 0;

    [[nodiscard]] const IpAddress* begin() const { return addresses; }
    [[nodiscard]] const IpAddress* end() const { return addresses + count; }
};

// The IPv4 addresses that the IPv6 `address` carries, by these forms (bits
// counted from the left, 0 to 127):
// - IPv4-mapped ::ffff:0:0/96 and SIIT's IPv4-translated ::ffff:0:0:0/96
//   (RFC 4291, 2765): bits 96-127;
// - IPv4-compatible ::/96 (RFC 4291, deprecated): bits 96-127, except for ::
//   and ::1, which are IPv6's own unspecified and loopback addresses;
// - NAT64's well-known prefix 64:ff9b::/96 (RFC 6052): bits 96-127;
// - NAT64's local-use prefix 64:ff9b:1::/48 (RFC 8215), as RFC 6052 writes
//   an IPv4 address after a /48 prefix: bits 48-63 and 72-87, around the
//   u-octet (bits 64-71);
// - 6to4 2002::/16 (RFC 3056): bits 16-47;
// - Teredo 2001::/32 (RFC 4380): the server's address in bits 32-63, then the
//   client's, bits 96-127 with every bit inverted.
// None for an IPv4 address or any other IPv6 one. Each address found is
// given as an IPv4 IpAddress, whatever it is; the forms are read by their
// prefixes only (a u-octet that is not zero, as RFC 6052 asks, is read all
// the same).
[[nodiscard]] EmbeddedIpv4 EmbeddedIpv4Addresses(const IpAddress& address);

}  // namespace ipblocks
