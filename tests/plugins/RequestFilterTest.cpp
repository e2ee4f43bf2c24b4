// SPDX-License-Identifier: MIT
// The filters in front of the gate: what the banner's profile lets a page
// request and where it lets its frames go. The engine refuses most of the
// schemes below on its own, which hides these rules from any page: here they
// are asked directly.
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include "BannerPage.h"
#include "BannerProfile.h"
#include "ConnectionGate.h"
#include "EngineTestSupport.h"

namespace ipblocks::test {

namespace {

const QUrl kNetworkBanner(QStringLiteral("http://8.8.8.8/portbanner.asp"));
const QUrl kLocalBanner(QStringLiteral("http://127.0.0.1:47811/portbanner.asp"));

// A server on 127.0.0.1 that answers each request with an empty page, and
// counts the connections it gets.
class LocalServer : public QTcpServer {
public:
    LocalServer() {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                ++connections_;
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    socket->readAll();
                    socket->write("HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    [[nodiscard]] int Connections() const { return connections_; }

private:
    int connections_ = 0;
};

// A banner page whose navigation question the test can ask itself.
class NavigationProbe : public plugins::BannerPage {
public:
    using BannerPage::BannerPage;
    bool Accepts(const QUrl& url) {
        return acceptNavigationRequest(url, NavigationTypeOther, true);
    }
};

}  // namespace

class RequestFilterTest : public QObject {
    Q_OBJECT

private slots:
    void init() { profile_.SetBannerAddress(kNetworkBanner); }

    // Requests may be for web addresses and for content the page already
    // has; frames may go to web addresses only. Nothing local, from a
    // banner of the network, whatever the scheme.
    void eachAddressGetsItsVerdict_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("request");
        QTest::addColumn<bool>("navigate");
        const auto row = [](const char* url, bool request, bool navigate) {
            QTest::newRow(url) << QString::fromLatin1(url) << request << navigate;
        };
        row("http://8.8.8.8/", true, true);
        row("https://maker.example/banner", true, true);
        row("data:text/html,<p>x", true, false);
        row("blob:http://8.8.8.8/0b9e4a8e-5c43-4a31-9b35-0f1c2e6f1a7d", true, false);
        row("http://127.0.0.1:8080/", false, false);
        row("https://[::1]/", false, false);
        row("http://localhost/", false, false);
        row("http://10.1.2.3/", false, false);
        row("file:///etc/passwd", false, false);
        row("file://8.8.8.8/share", false, false);
        row("qrc:/ipblocks/icon.png", false, false);
        row("chrome://gpu/", false, false);
        row("chrome-error://chromewebdata/", false, false);
        row("devtools://devtools/bundled/inspector.html", false, false);
        row("view-source:http://8.8.8.8/", false, false);
        row("about:blank", false, false);
        row("javascript:alert(1)", false, false);
        row("ftp://8.8.8.8/", false, false);
        row("ws://127.0.0.1:8080/", false, false);
        row("wss://[::1]/", false, false);
        // A banner needs no WebSocket: scripts' sockets are not web content.
        row("wss://8.8.8.8/", false, false);
        row("filesystem:http://8.8.8.8/temporary/x", false, false);
    }

    void eachAddressGetsItsVerdict() {
        QFETCH(QString, url);
        QFETCH(bool, request);
        QFETCH(bool, navigate);
        QCOMPARE(profile_.MayRequest(QUrl(url)), request);
        QCOMPARE(profile_.MayNavigate(QUrl(url)), navigate);
        // The page asks the profile before every navigation of every frame.
        QCOMPARE(page_.Accepts(QUrl(url)), navigate);
    }

    // A banner served from a local address (a banner server of one's own)
    // may reach local addresses; the schemes stay as they are. Set back to
    // a banner of the network, local addresses are refused again.
    void aLocalBannerMayReachLocalAddresses_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("request");
        QTest::addColumn<bool>("navigate");
        QTest::newRow("http") << QStringLiteral("http://127.0.0.1:8080/") << true << true;
        QTest::newRow("https") << QStringLiteral("https://[::1]/") << true << true;
        QTest::newRow("name") << QStringLiteral("http://localhost/") << true << true;
        QTest::newRow("data") << QStringLiteral("data:text/html,x") << true << false;
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false << false;
        QTest::newRow("qrc") << QStringLiteral("qrc:/ipblocks/icon.png") << false << false;
        QTest::newRow("ws") << QStringLiteral("ws://127.0.0.1:8080/") << false << false;
    }

    void aLocalBannerMayReachLocalAddresses() {
        QFETCH(QString, url);
        QFETCH(bool, request);
        QFETCH(bool, navigate);
        profile_.SetBannerAddress(kLocalBanner);
        QCOMPARE(profile_.MayRequest(QUrl(url)), request);
        QCOMPARE(profile_.MayNavigate(QUrl(url)), navigate);
        QCOMPARE(page_.Accepts(QUrl(url)), navigate);
        profile_.SetBannerAddress(kNetworkBanner);
        QVERIFY(!profile_.MayRequest(QUrl(QStringLiteral("http://127.0.0.1:8080/"))));
        QVERIFY(!profile_.MayNavigate(QUrl(QStringLiteral("http://127.0.0.1:8080/"))));
    }

    // The engine asks the profile's interceptor before each request: one
    // it refuses fails in the page, and no connection is made. (This test
    // has no gate: without the interceptor, the engine would connect.)
    void theEngineAsksBeforeEachRequest() {
        LocalServer local;
        QVERIFY(local.isListening());
        QWebEnginePage page(&profile_);
        QVERIFY(LoadHtml(page, "<p>banner</p>", kNetworkBanner));
        const QString fetch = QStringLiteral(
                                  "await fetch('http://127.0.0.1:%1/', {mode: 'no-cors'});"
                                  " return 'answered';")
                                  .arg(local.serverPort());
        QCOMPARE(Outcome(page, fetch), QStringLiteral("TypeError: Failed to fetch"));
        QCOMPARE(local.Connections(), 0);
        // The same page, its banner now local: the request goes out.
        profile_.SetBannerAddress(kLocalBanner);
        QCOMPARE(Outcome(page, fetch), QStringLiteral("answered"));
        QCOMPARE(local.Connections(), 1);
    }

    // The gate behind the filters follows the banner's address too: a
    // local banner's requests for local addresses are passed on, and once
    // a banner of the network is set they are refused again.
    void theGateFollowsTheBanner() {
        const quint16 gate = plugins::ConnectionGate::Start();
        QVERIFY(gate != 0);
        LocalServer local;
        QVERIFY(local.isListening());
        const QByteArray request =
            "GET http://127.0.0.1:" + QByteArray::number(local.serverPort()) + "/ HTTP/1.1\r\n\r\n";
        profile_.SetBannerAddress(kLocalBanner);
        QVERIFY(Ask(gate, request).startsWith("HTTP/1.1 204"));
        profile_.SetBannerAddress(kNetworkBanner);
        const QByteArray answer = Ask(gate, request);
        QVERIFY2(answer.startsWith("HTTP/1.1 403"), answer.constData());
        QCOMPARE(local.Connections(), 1);
    }

private:
    // The gate's answer to `request`, to its end.
    static QByteArray Ask(quint16 gate, const QByteArray& request) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, gate);
        socket.write(request);
        QByteArray answer;
        (void)QTest::qWaitFor(
            [&] {
                answer += socket.readAll();
                return socket.state() == QAbstractSocket::UnconnectedState;
            },
            kEngineTimeoutMs);
        return answer + socket.readAll();
    }

    plugins::BannerProfile profile_{QString(), nullptr};
    NavigationProbe page_{&profile_, nullptr};
};

}  // namespace ipblocks::test

IPBLOCKS_ENGINE_TEST_MAIN(ipblocks::test::RequestFilterTest)
#include "RequestFilterTest.moc"
