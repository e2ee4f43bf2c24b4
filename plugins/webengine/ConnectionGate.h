// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

namespace ipblocks::plugins {

// The one way out of the banner's engine: an HTTP proxy of the program's own
// on 127.0.0.1, through which the engine sends every connection it makes
// (plain requests, and CONNECT for TLS and WebSockets). The gate resolves
// names itself and connects only to addresses that are not local (see
// LocalAddress.h) as they are at that moment, so what a request names and
// where it goes cannot differ: no spelling, channel or redirect gets past
// it. It serves only this process's own sockets, runs in a thread of its
// own, and holds a bounded amount of data for each connection.
namespace ConnectionGate {

// Starts the gate, once per process. Its port, or 0 when it could not listen.
quint16 Start();

// Whether the gate may connect to local addresses: a banner served from one
// (a banner server of one's own) may reach them.
void SetLocalAllowed(bool allowed);

}  // namespace ConnectionGate

}  // namespace ipblocks::plugins
