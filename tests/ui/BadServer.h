// SPDX-License-Identifier: MIT
#pragma once

#include <QRandomGenerator>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

namespace ipblocks::test {

// A banner server that misbehaves, on a thread of its own so that its work
// never counts against the window's event loop.
class BadServer : public QThread {
public:
    // Each value picks one branch of Answer(), and a server keeps the same one for all its
    // connections.
    enum class Behaviour {
        NeverAnswers,
        Trickles,
        SendsFiftyMegabytes,
        SendsGarbage,
        ClosesMidResponse
    };

    // Blocks until run() has tried to listen and stored the port, so Host() can be called as soon
    // as the constructor returns.
    explicit BadServer(Behaviour behaviour) : behaviour_(behaviour) {
        start();
        ready_.acquire();
    }
    // quit() ends exec() in run(), and wait() holds the members alive until the thread has stopped
    // using them.
    ~BadServer() override {
        quit();
        wait();
    }

    QString Host() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
    // Counts connections that sent something, since Answer() counts a socket once however much
    // arrives on it.
    int Requests() const { return requests_.loadRelaxed(); }

protected:
    void run() override {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        port_ = server.serverPort();
        // With the server as context, the lambda runs on this thread, where the sockets it hands
        // out also live.
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [this, socket] { Answer(socket); });
            }
        });
        ready_.release();
        exec();
    }

private:
    void Answer(QTcpSocket* socket) {
        socket->readAll();
        // readyRead can fire several times for one request, so the property keeps a socket from
        // being answered twice.
        if (socket->property("answered").toBool()) return;
        socket->setProperty("answered", true);
        requests_.fetchAndAddRelaxed(1);
        // The header block is left open: each case that uses it adds the blank line, some after a
        // Content-Length.
        const QByteArray html = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n";
        switch (behaviour_) {
            case Behaviour::NeverAnswers:
                break;
            case Behaviour::Trickles: {
                socket->write(html + "\r\n<html><body>");
                // Owned by the socket, so the ticking ends with it. Without a Content-Length the
                // client cannot tell that the body is over.
                auto* timer = new QTimer(socket);
                QObject::connect(timer, &QTimer::timeout, socket, [socket] { socket->write("x"); });
                timer->start(1000);
                break;
            }
            case Behaviour::SendsFiftyMegabytes: {
                constexpr qint64 kSize = 50 * 1024 * 1024;
                socket->write(html + "Content-Length: " + QByteArray::number(kSize) + "\r\n\r\n");
                auto sent = std::make_shared<qint64>(0);
                const auto more = [socket, sent] {
                    const QByteArray chunk(256 * 1024, 'A');
                    // Queues chunks only while under 1 MiB (4 * 256 KiB) is unsent, then returns;
                    // bytesWritten calls it again as the socket drains. The full 52428800 bytes
                    // take 200 chunks.
                    while (*sent < kSize && socket->bytesToWrite() < 4 * chunk.size()) {
                        *sent += socket->write(chunk.left(
                            static_cast<qsizetype>(std::min<qint64>(chunk.size(), kSize - *sent))));
                    }
                };
                QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
                more();
                break;
            }
            case Behaviour::SendsGarbage: {
                // The fixed seed gives the same bytes on every run.
                QRandomGenerator random(20261215);
                QByteArray garbage(64 * 1024, '\0');
                for (char& c : garbage) c = static_cast<char>(random.bounded(256));
                socket->write(garbage);
                socket->disconnectFromHost();
                break;
            }
            case Behaviour::ClosesMidResponse:
                socket->write(
                    html +
                    "Content-Length: 100000\r\n\r\n<html><body style='background:#c00000'>cut sh");
                // abort() discards whatever is still buffered, so the partial body has to be
                // pushed out first.
                socket->flush();
                socket->abort();
                break;
        }
    }

    Behaviour behaviour_;
    QSemaphore ready_;
    quint16 port_ = 0;
    QAtomicInt requests_;
};

}  // namespace ipblocks::test
