// SPDX-License-Identifier: MIT
// The strip without its browser: turned off by the user, or with no plugin
// to load. This test is built in a folder of its own, where no plugin lies.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "IpAddress.h"
#include "UiTestSupport.h"
#include "WebBrowser.h"

namespace ipblocks::test {

namespace {

// Whether any library of the browser engine is mapped into this process.
bool EngineLibraryLoaded() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) qFatal("cannot read /proc/self/maps");
    return maps.readAll().contains("libQt6WebEngine");
}

}  // namespace

class BannerOffTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(config_.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_.path()));
        QVERIFY(QDir(config_.path()).mkpath(QStringLiteral("ipblocks")));
    }

    // IPBLOCKS_NO_BANNER as NO_COLOR is read: any value turns the banner off,
    // "0" too; set but empty, it is as if unset.
    void theStripSaysWhyItHasNoPage_data() {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("variableSet");
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QString>("line");
        const QString off = platform::WebBrowser::TurnedOffText();
        const QString missing = platform::WebBrowser::NotInstalledText();
        const QByteArray shown("[Banner]\nShow=true\n"), hidden("[Banner]\nShow=false\n");
        QTest::newRow("no setting") << QByteArray() << false << QByteArray() << missing;
        QTest::newRow("shown by the setting") << shown << false << QByteArray() << missing;
        QTest::newRow("turned off by the setting") << hidden << false << QByteArray() << off;
        QTest::newRow("turned off by the variable")
            << QByteArray() << true << QByteArray("1") << off;
        QTest::newRow("turned off by the variable set to 0")
            << QByteArray() << true << QByteArray("0") << off;
        QTest::newRow("the variable wins over the setting")
            << shown << true << QByteArray("1") << off;
        QTest::newRow("an empty variable turns nothing off")
            << QByteArray() << true << QByteArray() << missing;
        QTest::newRow("an empty variable leaves the setting")
            << hidden << true << QByteArray() << off;
    }

    void theStripSaysWhyItHasNoPage() {
        QFETCH(QByteArray, settings);
        QFETCH(bool, variableSet);
        QFETCH(QByteArray, variable);
        QFETCH(QString, line);
        QFile file(QDir(config_.path()).filePath(QStringLiteral("ipblocks/ipblocks.conf")));
        if (settings.isEmpty()) {
            file.remove();
        } else {
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(settings);
            file.close();
        }
        if (variableSet) {
            QVERIFY(qputenv("IPBLOCKS_NO_BANNER", variable));
            QVERIFY(qEnvironmentVariableIsSet("IPBLOCKS_NO_BANNER"));
        } else {
            qunsetenv("IPBLOCKS_NO_BANNER");
        }

        ui::TfmIpaddress form(QStringLiteral("127.0.0.1:9"));
        auto* strip = form.findChild<platform::WebBrowser*>(QStringLiteral("WebBrowser"));
        QSignalSpy started(strip, &platform::WebBrowser::EngineStarted);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        COMPARE_ON_EVENT_LOOP(started.size(), 1, 5000);
        QCOMPARE(started.first().first().value<QWidget*>(), nullptr);

        const auto* shown = strip->findChild<QLabel*>(QStringLiteral("BannerLine"));
        QVERIFY(shown && shown->isVisible());
        QCOMPARE(shown->text(), line);
        QCOMPARE(strip->accessibleDescription(), line);
        // One quiet line across the strip, in the window's colours.
        QCOMPARE(shown->geometry(), strip->rect());
        QCOMPARE(shown->palette().color(shown->foregroundRole()),
                 form.palette().color(QPalette::WindowText));
        QCOMPARE(shown->palette().color(shown->backgroundRole()),
                 form.palette().color(QPalette::Window));
        QVERIFY(!EngineLibraryLoaded());
        // An address given now changes neither the line nor what a screen
        // reader is told.
        strip->Navigate(QStringLiteral("http://127.0.0.1:9/portbanner.asp"));
        QCOMPARE(strip->accessibleDescription(), line);
        QVERIFY(shown->isVisible());
    }

private:
    QTemporaryDir config_;
};

}  // namespace ipblocks::test

IPBLOCKS_TEST_MAIN(ipblocks::test::BannerOffTest)
#include "BannerOffTest.moc"
