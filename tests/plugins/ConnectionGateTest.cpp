// SPDX-License-Identifier: MIT
// The gate every connection of the banner's engine goes through: it takes
// requests only from this process, connects to no local address, however the
// request names it, and survives what a hostile client sends.
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include "ConnectionGate.h"

namespace ipblocks::test {

namespace {

// A server on every address that counts the connections it is offered and
// answers each request with one short page.
class Target : public QObject {
public:
    Target() {
        server_.listen(QHostAddress::Any);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                ++connections_;
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    heads_ += socket->readAll();
                    if (!heads_.contains("\r\n\r\n")) return;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\nreached");
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    quint16 Port() const { return server_.serverPort(); }
    int Connections() const { return connections_; }
    const QByteArray& Heads() const { return heads_; }

private:
    QTcpServer server_;
    int connections_ = 0;
    QByteArray heads_;
};

// Sends `request` to the gate and returns all it answers until it closes.
QByteArray Ask(quint16 gate, const QByteArray& request) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, gate);
    if (!socket.waitForConnected(5000)) return "no connection";
    socket.write(request);
    QByteArray answer;
    (void)QTest::qWaitFor(
        [&] {
            answer += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        10000);
    return answer + socket.readAll();
}

}  // namespace

class ConnectionGateTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        gate_ = plugins::ConnectionGate::Start();
        QVERIFY(gate_ != 0);
    }

    void init() { plugins::ConnectionGate::SetLocalAllowed(false); }

    void aLocalAddressIsRefusedHoweverItIsNamed_data() {
        QTest::addColumn<QByteArray>("request");
        const QByteArray names[] = {"127.0.0.1", "127.1", "[::1]",    "[::ffff:127.0.0.1]",
                                    "0.0.0.0",   "[::]",  "localhost"};
        for (const QByteArray& name : names) {
            QTest::newRow(("GET " + name).constData())
                << "GET http://" + name + ":PORT/x HTTP/1.1\r\n\r\n";
            QTest::newRow(("CONNECT " + name).constData())
                << "CONNECT " + name + ":PORT HTTP/1.1\r\n\r\n";
        }
    }

    void aLocalAddressIsRefusedHoweverItIsNamed() {
        QFETCH(QByteArray, request);
        Target target;
        const QByteArray answer =
            Ask(gate_, request.replace("PORT", QByteArray::number(target.Port())));
        QVERIFY2(answer.startsWith("HTTP/1.1 403"), answer.constData());
        QTest::qWait(50);
        QCOMPARE(target.Connections(), 0);
    }

    // A banner served from this machine may reach it: the request is passed
    // on as the origin server takes it, with no connection kept.
    void localAddressesWhenAllowed() {
        plugins::ConnectionGate::SetLocalAllowed(true);
        Target target;
        const QByteArray answer = Ask(
            gate_, "GET http://localhost:" + QByteArray::number(target.Port()) +
                       "/x?y HTTP/1.1\r\nHost: localhost\r\nProxy-Connection: keep-alive\r\n\r\n");
        QVERIFY2(answer.endsWith("reached"), answer.constData());
        QVERIFY2(answer.startsWith("HTTP/1.1 200 OK\r\nConnection: close\r\n"), answer.constData());
        QVERIFY2(target.Heads().startsWith("GET /x?y HTTP/1.1\r\nHost: localhost\r\n"),
                 target.Heads().constData());
        QVERIFY(!target.Heads().toLower().contains("proxy-connection"));

        const QByteArray tunnel =
            Ask(gate_, "CONNECT 127.0.0.1:" + QByteArray::number(target.Port()) +
                           " HTTP/1.1\r\n\r\nGET /t HTTP/1.1\r\n\r\n");
        QVERIFY2(tunnel.startsWith("HTTP/1.1 200 Connection established\r\n\r\nHTTP/1.1 200 OK"),
                 tunnel.constData());
    }

    // Passed on in bounded pieces, as fast as each side takes them, and
    // whole to the end when the server closes.
    void aLargeResponseArrivesWhole() {
        plugins::ConnectionGate::SetLocalAllowed(true);
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const QByteArray body(16 * 1024 * 1024, 'x');
        connect(&server, &QTcpServer::newConnection, this, [&] {
            QTcpSocket* socket = server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket, &body] {
                socket->readAll();
                socket->write("HTTP/1.1 200 OK\r\n\r\n" + body);
                socket->disconnectFromHost();
            });
        });
        const QByteArray answer =
            Ask(gate_, "GET http://127.0.0.1:" + QByteArray::number(server.serverPort()) +
                           "/big HTTP/1.1\r\n\r\n");
        QVERIFY2(answer.endsWith(body), answer.left(200).constData());
        QCOMPARE(answer.size(), body.size() + 63);  // status, the gate's two lines, blank
    }

    void hostileInputIsRefused_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("status");
        QTest::newRow("garbage") << QByteArray("\x01\x02\xff\r\n\r\n", 7) << QByteArray("400");
        QTest::newRow("origin form") << QByteArray("GET / HTTP/1.1\r\n\r\n") << QByteArray("400");
        QTest::newRow("no port") << QByteArray("CONNECT example.com HTTP/1.1\r\n\r\n")
                                 << QByteArray("400");
        QTest::newRow("user info")
            << QByteArray("GET http://a@127.0.0.1/ HTTP/1.1\r\n\r\n") << QByteArray("400");
        QTest::newRow("port out of range")
            << QByteArray("CONNECT 8.8.8.8:70000 HTTP/1.1\r\n\r\n") << QByteArray("400");
        QTest::newRow("endless head")
            << "GET http://example.com/ HTTP/1.1\r\nX: " + QByteArray(100000, 'a')
            << QByteArray("431");
    }

    void hostileInputIsRefused() {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, status);
        const QByteArray answer = Ask(gate_, request);
        QVERIFY2(answer.startsWith("HTTP/1.1 " + status), answer.constData());
        // And the gate goes on.
        QVERIFY(Ask(gate_, "CONNECT 127.0.0.1:1 HTTP/1.1\r\n\r\n").startsWith("HTTP/1.1 403"));
    }

    // Any program on the machine can connect to 127.0.0.1; the gate is no
    // proxy for it, not even to say no.
    void anotherProgramIsNotServed() {
        plugins::ConnectionGate::SetLocalAllowed(true);
        Target target;
        QProcess client;
        client.start(
            QStringLiteral("bash"),
            {QStringLiteral("-c"), QStringLiteral("exec 3<>/dev/tcp/127.0.0.1/%1; printf 'CONNECT "
                                                  "127.0.0.1:%2 HTTP/1.1\\r\\n\\r\\n' >&3; cat <&3")
                                       .arg(gate_)
                                       .arg(target.Port())});
        QTRY_VERIFY_WITH_TIMEOUT(client.state() == QProcess::NotRunning, 10000);
        QCOMPARE(client.readAllStandardOutput(), QByteArray());
        QCOMPARE(target.Connections(), 0);
    }

private:
    quint16 gate_ = 0;
};

}  // namespace ipblocks::test

QTEST_GUILESS_MAIN(ipblocks::test::ConnectionGateTest)
#include "ConnectionGateTest.moc"
