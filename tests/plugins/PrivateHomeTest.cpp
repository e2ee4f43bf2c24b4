// SPDX-License-Identifier: MIT
// The banner engine's own home. CTest starts this with HOME set,
// XDG_CONFIG_HOME set, and the other XDG folders unset.
#include <QDir>
#include <QStandardPaths>
#include <QTest>

#include "PrivateHome.h"

namespace ipblocks::test {

class PrivateHomeTest : public QObject {
    Q_OBJECT

private slots:
    // The engine's home moves; every folder the rest of the program (and Qt)
    // finds from HOME stays where it was, set or not.
    void theFoldersStayWhereTheyWere() {
        const QString userHome = qEnvironmentVariable("HOME");
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        QVERIFY(!userHome.isEmpty() && !config.isEmpty());
        QVERIFY(qEnvironmentVariableIsEmpty("XDG_CACHE_HOME"));

        const QString home = plugins::MoveToPrivateHome();
        QVERIFY(!home.isEmpty());
        QVERIFY(home != userHome);
        QCOMPARE(qEnvironmentVariable("HOME"), home);
        QCOMPARE(QFileInfo(home).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                 QFile::Permissions());

        QCOMPARE(qEnvironmentVariable("XDG_CONFIG_HOME"), config);
        QCOMPARE(qEnvironmentVariable("XDG_CACHE_HOME"), userHome + "/.cache");
        QCOMPARE(qEnvironmentVariable("XDG_DATA_HOME"), userHome + "/.local/share");
        QCOMPARE(qEnvironmentVariable("XDG_STATE_HOME"), userHome + "/.local/state");
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation),
                 userHome + "/.cache");
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation), config);

        // Asked again, the same home.
        QCOMPARE(plugins::MoveToPrivateHome(), home);
    }
};

}  // namespace ipblocks::test

QTEST_GUILESS_MAIN(ipblocks::test::PrivateHomeTest)
#include "PrivateHomeTest.moc"
