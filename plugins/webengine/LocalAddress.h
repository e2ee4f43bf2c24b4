// SPDX-License-Identifier: MIT
#pragma once

#include <QUrl>

namespace ipblocks::plugins {

// Whether `url` leads to this machine or to a network of its own: a
// loopback, unspecified, link-local or private address (IPv4, IPv6, or IPv4
// inside IPv6), `localhost` and names under it, and the names that
// /etc/hosts or the machine's own name give such an address. Addresses are
// read as the engine writes them, in canonical form.
[[nodiscard]] bool IsLocalAddress(const QUrl& url);

}  // namespace ipblocks::plugins
