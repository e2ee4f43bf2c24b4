// SPDX-License-Identifier: MIT
// Banner servers that misbehave must not slow the window down.
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "BadServer.h"
#include "IpAddress.h"
#include "UiTestSupport.h"
#include "WebBrowser.h"

namespace ipblocks::test {

namespace {

constexpr int kEngineTimeoutMs = 30000;

}  // namespace

class BannerRobustnessTest : public QObject {
    Q_OBJECT

private slots:
    void theWindowKeepsAnswering_data() {
        QTest::addColumn<BadServer::Behaviour>("behaviour");
        QTest::newRow("never answers") << BadServer::Behaviour::NeverAnswers;
        QTest::newRow("trickles a byte a second") << BadServer::Behaviour::Trickles;
        QTest::newRow("sends 50 MB") << BadServer::Behaviour::SendsFiftyMegabytes;
        QTest::newRow("sends garbage") << BadServer::Behaviour::SendsGarbage;
        QTest::newRow("closes mid-response") << BadServer::Behaviour::ClosesMidResponse;
    }

    void theWindowKeepsAnswering() {
        QFETCH(BadServer::Behaviour, behaviour);
        BadServer server(behaviour);
        BoxCatcher boxes;
        auto* form = new ui::TfmIpaddress(server.Host());
        QPointer<ui::TfmIpaddress> alive(form);
        auto* strip = form->findChild<platform::WebBrowser*>(QStringLiteral("WebBrowser"));
        QSignalSpy started(strip, &platform::WebBrowser::EngineStarted);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        COMPARE_ON_EVENT_LOOP(started.count(), 1, kEngineTimeoutMs);
        VERIFY_ON_EVENT_LOOP(server.Requests() > 0, kEngineTimeoutMs,
                             QStringLiteral("the engine never asked the server"));
        // The engine's own start is over a moment after its first request,
        // with no sign of its end: a delay of its own is not the server's.
        RunEventLoopFor(300);

        // The figure is printed; the check only catches a window that waits on
        // the banner (seconds, against a trickle or a silent server), so that
        // a busy machine cannot fail it.
        const qint64 delay = LongestEventLoopDelay(3000);
        qInfo("longest event loop delay: %lld ms", delay);
        QVERIFY2(delay < 500, qPrintable(QStringLiteral("event loop held up %1 ms").arg(delay)));

        QTest::keyClicks(form->findChild<QLineEdit*>(QStringLiteral("IpaddressEdit")),
                         QStringLiteral("10.0.0.200"));
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
        QCOMPARE(form->findChild<QTreeWidget*>(QStringLiteral("ListView"))->topLevelItemCount(), 9);
        QVERIFY(boxes.Boxes().isEmpty());

        QElapsedTimer closing;
        closing.start();
        // Closing frees the window at once, whatever the banner is doing; as
        // the main window that ends the program (see the main window tests).
        QVERIFY(form->close());
        VERIFY_ON_EVENT_LOOP(alive.isNull(), 2000, QStringLiteral("the window is not freed"));
        qInfo("window closed and freed in %lld ms", closing.elapsed());
    }
};

}  // namespace ipblocks::test

IPBLOCKS_TEST_MAIN(ipblocks::test::BannerRobustnessTest)
#include "BannerRobustnessTest.moc"
