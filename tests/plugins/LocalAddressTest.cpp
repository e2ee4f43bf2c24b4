// SPDX-License-Identifier: MIT
// Which addresses a banner from the network may not reach: every spelling of
// this machine and of local networks, and nothing beyond them.
#include <QHostInfo>
#include <QtTest>
#include <tuple>

#include "LocalAddress.h"

namespace ipblocks::test {

class LocalAddressTest : public QObject {
    Q_OBJECT

private slots:
    void isLocalAddress_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("local");
        const std::pair<const char*, bool> cases[] = {
            {"http://127.0.0.1:8080/", true},
            {"http://127.255.255.254/", true},
            {"http://127.1/", true},       // short forms, as a user types them
            {"http://2130706433/", true},  // 127.0.0.1 as one number
            {"http://0x7f.0.0.1/", true},
            {"http://0.0.0.0:631/", true},  // unspecified: this host
            {"http://0/", true},
            {"http://[::]:631/", true},
            {"http://[::1]/", true},
            {"http://[::ffff:7f00:1]/", true},  // IPv4 inside IPv6
            {"http://[::ffff:0:0]/", true},
            {"http://[::ffff:c0a8:101]/", true},
            {"http://10.1.2.3/", true},
            {"http://172.16.0.1/", true},
            {"http://172.31.255.255/", true},
            {"http://192.168.1.1/", true},
            {"http://169.254.169.254/", true},  // link-local, cloud metadata
            {"http://[fe80::1]/", true},
            {"http://[fe90::1]/", true},  // the whole of fe80::/10
            {"http://[febf::1]/", true},
            {"http://[fec0::1]/", true},   // site-local, deprecated
            {"http://100.64.0.1/", true},  // shared address space: carrier NAT, VPNs
            {"http://100.127.255.255/", true},
            {"http://192.0.2.1/", true},    // documentation
            {"http://198.18.0.1/", true},   // benchmarking
            {"http://224.0.0.251/", true},  // multicast
            {"http://255.255.255.255/", true},
            {"http://[2001:db8::1]/", true},
            {"http://[ff02::1]/", true},
            {"http://[fd12:3456::1]/", true},
            {"http://[fc00::1]/", true},
            {"http://localhost:8080/", true},
            {"http://LOCALHOST/", true},
            {"http://localhost./", true},
            {"http://printer.localhost/", true},
            {"ws://127.0.0.1/", true},
            {"http://172.32.0.1/", false},
            {"http://172.15.255.255/", false},
            {"http://100.128.0.1/", false},
            {"http://100.63.255.255/", false},
            {"http://8.8.8.8/", false},
            {"http://11.0.0.1/", false},
            {"http://[2a01:4f8::1]/", false},
            {"http://[::ffff:808:808]/", false},
            {"http://www.example.com/", false},
            {"http://localhost.example.com/", false},
            {"http://notlocalhost/", false},
            {"data:text/html,x", false},
        };
        for (const auto& [url, local] : cases)
            QTest::newRow(url) << QString::fromLatin1(url) << local;
    }

    void isLocalAddress() {
        QFETCH(QString, url);
        QFETCH(bool, local);
        QCOMPARE(plugins::IsLocalAddress(QUrl(url)), local);
    }

    // An IPv6 address that carries an IPv4 one is as local as the IPv4
    // address: a translator or a tunnel takes it there.
    void ipv4InsideIpv6_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("local");
        using Write = QString (*)(quint32);
        static const auto halves = [](quint32 v4) {
            return QStringLiteral("%1:%2").arg(v4 >> 16, 0, 16).arg(v4 & 0xFFFF, 0, 16);
        };
        // Each form, and whether it is local with a global IPv4 address
        // inside: only where the IPv6 registry says so itself.
        const std::tuple<const char*, Write, bool> forms[] = {
            {"IPv4-mapped", [](quint32 v4) { return QStringLiteral("::ffff:") + halves(v4); },
             false},
            {"IPv4-compatible", [](quint32 v4) { return QStringLiteral("::") + halves(v4); },
             false},
            {"SIIT", [](quint32 v4) { return QStringLiteral("::ffff:0:") + halves(v4); }, false},
            {"NAT64", [](quint32 v4) { return QStringLiteral("64:ff9b::") + halves(v4); }, false},
            {"local-use NAT64",
             [](quint32 v4) {
                 return QStringLiteral("64:ff9b:1:%1:%2:%3::")
                     .arg(v4 >> 16, 0, 16)
                     .arg(v4 >> 8 & 0xFF, 0, 16)
                     .arg((v4 & 0xFF) << 8, 0, 16);
             },
             true},  // not globally reachable by its own entry
            {"6to4", [](quint32 v4) { return QStringLiteral("2002:") + halves(v4) + "::1"; },
             false},
            {"Teredo server",
             [](quint32 v4) { return QStringLiteral("2001:0:") + halves(v4) + ":0:0:f7f7:f7f7"; },
             true},  // TEREDO is not globally reachable
            {"Teredo client",
             [](quint32 v4) { return QStringLiteral("2001:0:808:808:0:0:") + halves(~v4); }, true},
        };
        const std::pair<const char*, bool> inside[] = {
            {"127.0.0.1", true},   {"10.9.8.7", true}, {"192.168.1.1", true}, {"100.100.1.1", true},
            {"169.254.7.7", true}, {"0.0.0.0", true},  {"8.8.8.8", false},
        };
        for (const auto& [form, write, localAnyway] : forms) {
            for (const auto& [ipv4, local] : inside) {
                const QString address =
                    write(QHostAddress(QString::fromLatin1(ipv4)).toIPv4Address());
                QTest::addRow("%s %s: %s", form, ipv4, qPrintable(address))
                    << address << (local || localAnyway);
            }
        }
    }

    void ipv4InsideIpv6() {
        QFETCH(QString, address);
        QFETCH(bool, local);
        QVERIFY(!QHostAddress(address).isNull());
        QCOMPARE(plugins::IsLocalIp(QHostAddress(address)), local);
        QCOMPARE(plugins::IsLocalAddress(QUrl(QStringLiteral("http://[%1]:8080/").arg(address))),
                 local);
    }

    // The machine's own name stands for a local address (Debian gives it
    // 127.0.1.1 in /etc/hosts).
    void theMachinesOwnNameIsLocal() {
        const QString name = QHostInfo::localHostName();
        if (name.isEmpty()) QSKIP("this machine has no name");
        QVERIFY(plugins::IsLocalAddress(QUrl(QStringLiteral("http://%1:631/").arg(name))));
    }
};

}  // namespace ipblocks::test

QTEST_APPLESS_MAIN(ipblocks::test::LocalAddressTest)
#include "LocalAddressTest.moc"
