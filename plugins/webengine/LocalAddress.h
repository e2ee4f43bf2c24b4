// SPDX-License-Identifier: MIT
#pragma once

#include <QHostAddress>
#include <QUrl>

namespace ipblocks::plugins {

// Whether `address` is this machine or a network of its own: an address of
// one of the machine's interfaces as they are now (a VPN or a dock may have
// just added one), or one that is not globally reachable (loopback,
// unspecified, private, shared, link-local, documentation, multicast, ...),
// and an IPv6 address that carries a local IPv4 one (IPv4-mapped, NAT64,
// 6to4, Teredo, ...: EmbeddedIpv4Addresses).
[[nodiscard]] bool IsLocalIp(const QHostAddress& address);

// Whether `url` leads to a local address: one written in it (in canonical
// form, as the engine writes addresses), `localhost` and names under it,
// and the names that /etc/hosts or the machine's own name give a local
// address.
[[nodiscard]] bool IsLocalAddress(const QUrl& url);

}  // namespace ipblocks::plugins
