// SPDX-License-Identifier: MIT
#include "LocalAddress.h"

#include <QFile>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QSet>
#include <algorithm>
#include <utility>

#include "AddressRegistry.h"
#include "EmbeddedIpv4.h"

namespace ipblocks::plugins {

namespace {

IpAddress ToIpAddress(const QHostAddress& plain) {
    IpAddress address;
    if (plain.protocol() == QAbstractSocket::IPv4Protocol) {
        address.low = plain.toIPv4Address();
    } else {
        const Q_IPV6ADDR bytes = plain.toIPv6Address();
        address.v6 = true;
        for (int i = 0; i < 8; ++i) {
            address.high = address.high << 8 | static_cast<std::uint64_t>(bytes[i]);
            address.low = address.low << 8 | static_cast<std::uint64_t>(bytes[i + 8]);
        }
    }
    return address;
}

// Not globally reachable, by the IANA special-purpose registries (`plain` is
// never IPv4-mapped).
bool IsSpecialPurpose(const QHostAddress& plain) {
    // Site-local, deprecated but still routed inside some sites: the
    // registries no longer list it.
    static const QHostAddress kSiteLocal(QStringLiteral("fec0::"));
    return !IsGloballyReachable(ToIpAddress(plain)) || plain.isInSubnet(kSiteLocal, 10);
}

// Tests serve a banner from an address on this machine's loopback device
// that stands for a host on the network (tests/with-test-address.sh).
const QHostAddress& TestNetworkHost() {
    static const QHostAddress host(qEnvironmentVariable("IPBLOCKS_TEST_NETWORK_HOST"));
    return host;
}

// The machine's own name, and the names that /etc/hosts gives a local
// address, in lower case.
QSet<QString> ReadLocalNames() {
    QSet<QString> names = {QHostInfo::localHostName().toLower()};
    QFile hosts(QStringLiteral("/etc/hosts"));
    if (!hosts.open(QIODevice::ReadOnly)) return names;
    while (!hosts.atEnd()) {
        const QString line = QString::fromLatin1(hosts.readLine()).section(QLatin1Char('#'), 0, 0);
        const QStringList fields = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() < 2 || !IsLocalIp(QHostAddress(fields[0]))) continue;
        for (qsizetype i = 1; i < fields.size(); ++i) names.insert(fields[i].toLower());
    }
    return names;
}

}  // namespace

bool IsLocalIp(const QHostAddress& address) {
    // An IPv4-mapped address (::ffff:127.0.0.1) is the IPv4 one: the system
    // connects to that.
    bool isIpv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIpv4);
    const QHostAddress plain = isIpv4 ? QHostAddress(ipv4) : QHostAddress(address.toIPv6Address());
    if (!TestNetworkHost().isNull() && plain.isEqual(TestNetworkHost())) return false;
    if (IsSpecialPurpose(plain)) return true;
    // A translator or a tunnel on the way (NAT64, 6to4, Teredo, ...) takes
    // the IPv6 address to the IPv4 one it carries.
    for (const IpAddress& inside : EmbeddedIpv4Addresses(ToIpAddress(plain))) {
        if (IsLocalIp(QHostAddress(static_cast<quint32>(inside.low)))) return true;
    }
    // Read each time: interfaces come and go.
    const QList<QHostAddress> own = QNetworkInterface::allAddresses();
    return std::any_of(own.cbegin(), own.cend(), [&plain](const QHostAddress& mine) {
        return plain.isEqual(mine, QHostAddress::TolerantConversion);
    });
}

bool IsLocalAddress(const QUrl& url) {
    QString host = url.host().toLower();
    if (host.endsWith(QLatin1Char('.'))) host.chop(1);  // the absolute form of the same name
    if (host.isEmpty()) return false;
    if (const QHostAddress address(host); !address.isNull()) return IsLocalIp(address);
    if (host == QLatin1String("localhost") || host.endsWith(QLatin1String(".localhost")))
        return true;
    static const QSet<QString> localNames = ReadLocalNames();
    return localNames.contains(host);
}

}  // namespace ipblocks::plugins
