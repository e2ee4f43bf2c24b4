// SPDX-License-Identifier: MIT
#pragma once

#include <QHostAddress>
#include <QUrl>

namespace ipblocks::plugins {

// Whether `address` is this machine or a network of its own: an address of
// one of the machine's interfaces as they are now (a VPN or a dock may have
// just added one), or one that is not globally reachable (loopback,
// unspecified, private, shared, link-local, documentation, multicast, ...),
// IPv4 inside IPv6 included.
[[nodiscard]] bool IsLocalIp(const QHostAddress& address);

// Whether `url` leads to a local address: one written in it (in canonical
// form, as the engine writes addresses), `localhost` and names under it,
// and the names that /etc/hosts or the machine's own name give a local
// address.
[[nodiscard]] bool IsLocalAddress(const QUrl& url);

}  // namespace ipblocks::plugins
