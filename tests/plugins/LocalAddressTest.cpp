// SPDX-License-Identifier: MIT
// Which addresses a banner from the network may not reach: every spelling of
// this machine and of local networks, and nothing beyond them.
#include <QHostInfo>
#include <QtTest>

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
