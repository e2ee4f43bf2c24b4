// SPDX-License-Identifier: MIT
// The browser engine's resolver (Qt WebEngine 6.8; Chromium's since about
// version 120) begins every lookup, even of the gate's 127.0.0.1, by
// connecting a UDP socket to a public address of Google's DNS,
// 2001:4860:4860::8888, to learn whether IPv6 reaches the internet. The
// connection sends nothing, but it is one to an address the program never
// asked for, and no switch, feature or setting of the engine leaves it out.
// This program answers that one itself, as a machine without a route there
// would (the engine then looks up no IPv6 addresses, and needs none: all it
// fetches goes to the gate); every other connect() goes on to the C library.
// The engine runs in this process, and the program's own definition of
// connect() is the one that its libraries call (see CMakeLists.txt).
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace {

bool IsEnginesIpv6Probe(int socket, const sockaddr* address, socklen_t length) {
    if (!address || length < sizeof(sockaddr_in6) || address->sa_family != AF_INET6) return false;
    static constexpr unsigned char kProbed[16] = {0x20, 0x01, 0x48, 0x60, 0x48, 0x60, 0,    0,
                                                  0,    0,    0,    0,    0,    0,    0x88, 0x88};
    sockaddr_in6 ipv6;
    std::memcpy(&ipv6, address, sizeof ipv6);
    if (std::memcmp(&ipv6.sin6_addr, kProbed, sizeof kProbed) != 0) return false;
    int type = 0;
    socklen_t size = sizeof type;
    return ::getsockopt(socket, SOL_SOCKET, SO_TYPE, &type, &size) == 0 && type == SOCK_DGRAM;
}

}  // namespace

extern "C" int connect(int socket, const sockaddr* address, socklen_t length) {
    if (IsEnginesIpv6Probe(socket, address, length)) {
        errno = ENETUNREACH;
        return -1;
    }
    using Connect = int (*)(int, const sockaddr*, socklen_t);
    static const auto next = reinterpret_cast<Connect>(::dlsym(RTLD_NEXT, "connect"));
    return next(socket, address, length);
}
