// SPDX-License-Identifier: MIT
// The gate every connection of the banner's engine goes through: it takes
// requests only from this process, connects to no local address, however the
// request names it, and survives what a hostile client sends.
#include <sched.h>
#include <sys/mount.h>

#include <QHostInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QtTest>
#include <memory>
#include <utility>
#include <vector>

#include "ConnectionGate.h"
#include "LocalAddress.h"

namespace ipblocks::test {

namespace {

// A server on every address that counts the connections it is offered and
// answers each request with one short page.
class Target : public QObject {
public:
    explicit Target(const QHostAddress& address = QHostAddress::Any) {
        server_.listen(address);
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

// Names of the test's own, from a hosts file that only this process sees.
// 192.0.2.1 stands for a host on the network (tests/with-test-address.sh).
const QByteArray kTestHosts =
    "192.0.2.1 both.test\n"
    "127.0.0.1 both.test\n"
    "8.8.8.8 maker.test\n"
    "10.1.2.3 printer.test\n";
// The resolver's order by default puts 127.0.0.1 first; the network host
// goes first here, so that a gate that judged only the first address would
// go on to the local one when the first refuses.
const QByteArray kTestAddressOrder =
    "precedence ::ffff:192.0.2.1/128 100\n"
    "precedence ::1/128 50\n"
    "precedence ::/0 40\n"
    "precedence ::ffff:0:0/96 35\n"
    "precedence 2002::/16 30\n"
    "precedence 2001::/32 5\n"
    "precedence fc00::/7 3\n"
    "precedence ::/96 1\n"
    "precedence fec0::/10 1\n"
    "precedence 3ffe::/16 1\n";

// Puts `text` (after what `path` holds, when `keep`) in place of `path` for
// this process alone.
bool Overlay(const char* path, const QByteArray& text, bool keep) {
    QFile original(QString::fromLatin1(path));
    QTemporaryFile overlay;
    if (!original.exists() || !overlay.open()) return false;
    if (keep && original.open(QIODevice::ReadOnly)) overlay.write(original.readAll() + '\n');
    overlay.write(text);
    overlay.close();
    return ::mount(QFile::encodeName(overlay.fileName()).constData(), path, nullptr, MS_BIND,
                   nullptr) == 0;
}

// A mount namespace of this process's own with the hosts file above. Called
// before any thread starts, as a namespace is the calling thread's. Needs
// root; false where it cannot be made.
bool UseTestHosts() {
    return ::unshare(CLONE_NEWNS) == 0 &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           Overlay("/etc/hosts", kTestHosts, true) &&
           Overlay("/etc/gai.conf", kTestAddressOrder, false);
}

// The byte at `offset` of what a Feeder sends: a pattern that shows a piece
// lost, doubled or out of place.
char PatternAt(qint64 offset) {
    return static_cast<char>(offset % 251);
}

// Writes `size` bytes of the pattern to `socket` as fast as the connection
// takes them, holding little itself, and then closes it if `close`.
class Feeder : public QObject {
public:
    Feeder(QTcpSocket* socket, qint64 size, bool close)
        : socket_(socket), size_(size), close_(close) {
        connect(socket_, &QTcpSocket::bytesWritten, this, &Feeder::Feed);
        Feed();
    }
    // What has left this side's hands for the kernel.
    qint64 Sent() const { return written_ - socket_->bytesToWrite(); }

private:
    static constexpr qint64 kPiece = 256 * 1024;
    void Feed() {
        while (written_ < size_ && socket_->bytesToWrite() < kPiece) {
            QByteArray piece(std::min(kPiece, size_ - written_), Qt::Uninitialized);
            for (qsizetype i = 0; i < piece.size(); ++i) piece[i] = PatternAt(written_ + i);
            written_ += socket_->write(piece);
        }
        if (written_ == size_ && close_) socket_->disconnectFromHost();
    }

    QTcpSocket* socket_;
    qint64 size_;
    bool close_;
    qint64 written_ = 0;
};

// Whether `data` is the pattern from its start.
bool IsPattern(const QByteArray& data) {
    for (qsizetype i = 0; i < data.size(); ++i)
        if (data[i] != PatternAt(i)) return false;
    return true;
}

// A server on 127.0.0.1 that takes one connection and reads no more than
// 16 kB of it until its socket is told otherwise.
class Sink : public QObject {
public:
    Sink() {
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            socket_ = server_.nextPendingConnection();
            socket_->setReadBufferSize(16 * 1024);
        });
    }
    quint16 Port() const { return server_.serverPort(); }
    QTcpSocket* Socket() const { return socket_; }

private:
    QTcpServer server_;
    QPointer<QTcpSocket> socket_;
};

// What the kernel holds of the connections on 127.0.0.1 to or from any of
// `ports`: sent and not yet taken, or received and not yet read.
qint64 KernelQueues(const QList<quint16>& ports) {
    QFile table(QStringLiteral("/proc/self/net/tcp"));
    if (!table.open(QIODevice::ReadOnly)) return -1;
    qint64 queued = 0;
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 5 || !fields[1].contains(':')) continue;
        const auto port = [](const QByteArray& address) {
            return static_cast<quint16>(address.mid(address.indexOf(':') + 1).toUInt(nullptr, 16));
        };
        if (!ports.contains(port(fields[1])) && !ports.contains(port(fields[2]))) continue;
        const QList<QByteArray> queues = fields[4].split(':');
        queued += queues.value(0).toLongLong(nullptr, 16) + queues.value(1).toLongLong(nullptr, 16);
    }
    return queued;
}

// What `sent` says once it has stayed the same for a second.
template <class Sent>
qint64 WhenSettled(Sent sent) {
    qint64 settled = 0;
    do {
        settled = sent();
    } while (QTest::qWaitFor([&] { return sent() != settled; }, 1000));
    return settled;
}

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

public:
    explicit ConnectionGateTest(bool testHosts) : testHosts_(testHosts) {}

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
        // The gate's own headers, and those about a connection kept to it,
        // go no further, however they are written.
        const QByteArray answer =
            Ask(gate_, "GET http://localhost:" + QByteArray::number(target.Port()) +
                           "/x?y HTTP/1.1\r\nHost: localhost\r\nProxy-Connection: keep-alive\r\n"
                           "Proxy-Authorization: Basic dXNlcjpwYXNz\r\nKeep-Alive: timeout=5\r\n"
                           "connection: keep-alive\r\nPROXY-AUTHORIZATION:Basic eDp5\r\n"
                           "Accept: */*\r\n\r\n");
        QVERIFY2(answer.endsWith("reached"), answer.constData());
        QVERIFY2(answer.startsWith("HTTP/1.1 200 OK\r\nConnection: close\r\n"), answer.constData());
        QCOMPARE(target.Heads(), QByteArray("GET /x?y HTTP/1.1\r\nHost: localhost\r\n"
                                            "Accept: */*\r\nConnection: close\r\n\r\n"));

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

    // A banner from the network sets local addresses out of reach again,
    // after one from this machine let them be reached. (The engine's filter
    // refuses such requests before they come here, so only this shows it.)
    void localAddressesAreRefusedAgainWhenNoLongerAllowed() {
        Target target;
        const QByteArray request =
            "GET http://127.0.0.1:" + QByteArray::number(target.Port()) + "/ HTTP/1.1\r\n\r\n";
        plugins::ConnectionGate::SetLocalAllowed(true);
        QVERIFY(Ask(gate_, request).endsWith("reached"));
        plugins::ConnectionGate::SetLocalAllowed(false);
        const QByteArray answer = Ask(gate_, request);
        QVERIFY2(answer.startsWith("HTTP/1.1 403"), answer.constData());
        QCOMPARE(target.Connections(), 1);
    }

    // A name is judged by every address it has: of a name with a global
    // and a local address, the local one is never tried, even when the
    // global one refuses.
    void aNameIsJudgedByEveryAddress_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("GET") << QByteArray("GET http://both.test:PORT/ HTTP/1.1\r\n\r\n");
        QTest::newRow("CONNECT") << QByteArray("CONNECT both.test:PORT HTTP/1.1\r\n\r\n");
    }

    void aNameIsJudgedByEveryAddress() {
        QFETCH(QByteArray, request);
        if (!testHosts_ || qEnvironmentVariableIsEmpty("IPBLOCKS_TEST_NETWORK_HOST"))
            QSKIP("needs a hosts file of its own and a host on the network (run as root)");
        const QList<QHostAddress> addresses =
            QHostInfo::fromName(QStringLiteral("both.test")).addresses();
        QCOMPARE(addresses, QList<QHostAddress>({QHostAddress(QStringLiteral("192.0.2.1")),
                                                 QHostAddress(QStringLiteral("127.0.0.1"))}));
        Target local(QHostAddress::LocalHost);  // nothing listens on 192.0.2.1
        const QByteArray answer =
            Ask(gate_, request.replace("PORT", QByteArray::number(local.Port())));
        QVERIFY2(answer.startsWith("HTTP/1.1 502"), answer.constData());
        QCOMPARE(local.Connections(), 0);

        // And the global one is reached where it answers.
        Target everywhere;
        QVERIFY(Ask(gate_, "GET http://both.test:" + QByteArray::number(everywhere.Port()) +
                               "/ HTTP/1.1\r\n\r\n")
                    .endsWith("reached"));
    }

    // Whether the banner's own address is local decides whether the gate
    // may reach local addresses: a name that /etc/hosts gives a global
    // address is not local, one it gives a local address is.
    void aHostsFileNameIsLocalByItsAddress() {
        if (!testHosts_) QSKIP("needs a hosts file of its own (run as root)");
        QVERIFY(!plugins::IsLocalAddress(QUrl(QStringLiteral("http://maker.test/"))));
        QVERIFY(plugins::IsLocalAddress(QUrl(QStringLiteral("http://printer.test/"))));
    }

    // Each connection's slot is freed however it ends; more than the gate
    // takes at once are turned away, and served again once others end.
    void everyConnectionFreesItsSlot() {
        plugins::ConnectionGate::SetLocalAllowed(true);
        Target target;
        const QByteArray served =
            "GET http://127.0.0.1:" + QByteArray::number(target.Port()) + "/ HTTP/1.1\r\n\r\n";
        constexpr std::size_t kSlots = 128;
        for (std::size_t i = 0; i < kSlots; ++i) {
            switch (i % 4) {
                case 0:
                    QVERIFY(Ask(gate_, served).endsWith("reached"));
                    break;
                case 1:
                    QVERIFY(Ask(gate_, "GET / HTTP/1.1\r\n\r\n").startsWith("HTTP/1.1 400"));
                    break;
                case 2:
                    QVERIFY(Ask(gate_, "CONNECT 127.0.0.1:1 HTTP/1.1\r\n\r\n")
                                .startsWith("HTTP/1.1 502"));
                    break;
                default: {  // gone before its request is whole
                    QTcpSocket socket;
                    socket.connectToHost(QHostAddress::LocalHost, gate_);
                    QVERIFY(socket.waitForConnected(5000));
                    socket.write("GET http://");
                    QVERIFY(socket.waitForBytesWritten(5000));
                }
            }
        }
        // The one after them is served (as soon as the gate has seen the
        // last of them go).
        QTRY_VERIFY_WITH_TIMEOUT(Ask(gate_, served).endsWith("reached"), 10000);

        std::vector<std::unique_ptr<QTcpSocket>> held;
        for (std::size_t i = 0; i <= kSlots; ++i) {
            held.push_back(std::make_unique<QTcpSocket>());
            held.back()->connectToHost(QHostAddress::LocalHost, gate_);
            QVERIFY(held.back()->waitForConnected(5000));
        }
        QTRY_COMPARE_WITH_TIMEOUT(held.back()->state(), QAbstractSocket::UnconnectedState, 10000);
        for (std::size_t i = 0; i < kSlots; ++i)
            QCOMPARE(held[i]->state(), QAbstractSocket::ConnectedState);
        held.clear();
        QTRY_VERIFY_WITH_TIMEOUT(Ask(gate_, served).endsWith("reached"), 10000);
    }

    // One side that stops reading stops the gate reading from the other:
    // besides what the kernel's buffers on the way take, the gate holds a
    // read buffer and what waits to be written, not the megabytes the other
    // side has for it; and it all arrives, in order, once the side reads.
    void whatTheGateHoldsIsBounded_data() {
        QTest::addColumn<bool>("download");
        QTest::newRow("a client that stops reading") << true;
        QTest::newRow("a server that stops reading") << false;
    }

    void whatTheGateHoldsIsBounded() {
        QFETCH(bool, download);
        plugins::ConnectionGate::SetLocalAllowed(true);
        constexpr qint64 kSize = 64 * 1024 * 1024;
        constexpr qint64 kGatesShare = 256 * 1024;
        Sink server;
        QTcpSocket client;
        client.setReadBufferSize(16 * 1024);
        client.connectToHost(QHostAddress::LocalHost, gate_);
        QVERIFY(client.waitForConnected(5000));
        client.write("CONNECT 127.0.0.1:" + QByteArray::number(server.Port()) +
                     " HTTP/1.1\r\n\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(server.Socket() != nullptr, 10000);
        const QByteArray established = "HTTP/1.1 200 Connection established\r\n\r\n";
        QTRY_COMPARE_WITH_TIMEOUT(client.bytesAvailable(), established.size(), 10000);
        QCOMPARE(client.readAll(), established);
        QTcpSocket* from = download ? server.Socket() : &client;
        QTcpSocket* to = download ? &client : server.Socket();
        // (The engine closes a connection to the gate only when it wants
        // nothing more from it: only the server's end closes here.)
        Feeder feeder(from, kSize, download);

        const qint64 sent = WhenSettled([&] { return feeder.Sent(); });
        const qint64 held =
            sent - KernelQueues({client.localPort(), server.Port()}) - to->bytesAvailable();
        QVERIFY2(held <= kGatesShare,
                 qPrintable(QStringLiteral("the gate holds %1 of %2 bytes").arg(held).arg(sent)));

        to->setReadBufferSize(0);  // reading again, all it can
        QTRY_VERIFY_WITH_TIMEOUT(
            to->bytesAvailable() >= kSize || to->state() != QAbstractSocket::ConnectedState, 30000);
        const QByteArray received = to->readAll();
        QCOMPARE(received.size(), kSize);
        QVERIFY(IsPattern(received));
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
        // Only the versions the gate reads as it should.
        for (const char* version : {"HTTP/1.2", "HTTP/1.10", "HTTP/2.0", "HTTP/1.", "http/1.1",
                                    "HTTP/1.1x", "HTTP/0.9", "ICY"})
            QTest::newRow(version) << "CONNECT 127.0.0.1:1 " + QByteArray(version) + "\r\n\r\n"
                                   << QByteArray("400");
        QTest::newRow("HTTP/1.0 is judged")
            << QByteArray("GET http://127.0.0.1:1/ HTTP/1.0\r\n\r\n") << QByteArray("403");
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
    bool testHosts_;
};

}  // namespace ipblocks::test

int main(int argc, char** argv) {
    const bool testHosts = ipblocks::test::UseTestHosts();
    QCoreApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    ipblocks::test::ConnectionGateTest test(testHosts);
    return QTest::qExec(&test, argc, argv);
}
#include "ConnectionGateTest.moc"
