// SPDX-License-Identifier: MIT
#include "LocalAddress.h"

#include <QFile>
#include <QHostAddress>
#include <QHostInfo>
#include <QSet>
#include <utility>

namespace ipblocks::plugins {

namespace {

bool IsLocalIp(const QHostAddress& address) {
    static const std::pair<QHostAddress, int> kLocalNetworks[] = {
        {QHostAddress(QStringLiteral("0.0.0.0")), 8},       // "this network": 0.0.0.0 is this host
        {QHostAddress(QStringLiteral("10.0.0.0")), 8},      // private
        {QHostAddress(QStringLiteral("127.0.0.0")), 8},     // loopback
        {QHostAddress(QStringLiteral("169.254.0.0")), 16},  // link-local
        {QHostAddress(QStringLiteral("172.16.0.0")), 12},   // private
        {QHostAddress(QStringLiteral("192.168.0.0")), 16},  // private
        {QHostAddress(QStringLiteral("::")), 128},          // unspecified: this host
        {QHostAddress(QStringLiteral("::1")), 128},         // loopback
        {QHostAddress(QStringLiteral("fc00::")), 7},        // unique local
        {QHostAddress(QStringLiteral("fe80::")), 10},       // link-local
        {QHostAddress(QStringLiteral("fec0::")), 10},       // site-local, deprecated
    };
    // An IPv4 address inside IPv6 (::ffff:127.0.0.1) reaches the IPv4 one.
    bool isIpv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIpv4);
    const QHostAddress plain = isIpv4 ? QHostAddress(ipv4) : address;
    for (const auto& [network, length] : kLocalNetworks) {
        if (plain.isInSubnet(network, length)) return true;
    }
    return false;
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
