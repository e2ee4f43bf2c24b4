// SPDX-License-Identifier: MIT
#include "ConnectionGate.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostInfo>
#include <QNetworkProxy>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <utility>

#include "LocalAddress.h"

namespace ipblocks::plugins {

namespace {

// A request head longer than any the engine writes is refused.
constexpr qsizetype kMaxHead = 32 * 1024;
// What is held for one direction of one connection before reading stops.
// It lives in the window's own memory: with what waits to be written,
// some 200 kB a direction, 400 kB a connection.
constexpr qint64 kPipeBuffer = 64 * 1024;
// The engine keeps at most 32 connections to one proxy for its requests
// (WebSockets have a pool of their own); more than this many at once are
// refused, which bounds what the gate holds to some 50 MB.
constexpr int kMaxConnections = 128;
// For the request head to arrive, and for the connection to be made.
constexpr int kSetUpTimeoutMs = 30000;

std::atomic<bool> localAllowed{false};

// /proc/net/tcp's form of an IPv4 address and port.
QByteArray ProcAddress(const QHostAddress& address, quint16 port) {
    return QByteArray::number(qToBigEndian(address.toIPv4Address()), 16)
               .toUpper()
               .rightJustified(8, '0') +
           ':' + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
}

// Whether the other end of `socket`, a connection to the gate, is a socket
// that this process holds: any other program on the machine could reach
// 127.0.0.1, and the gate is no proxy for it.
bool FromThisProcess(const QTcpSocket& socket) {
    const QByteArray local = ProcAddress(socket.peerAddress(), socket.peerPort());
    const QByteArray remote = ProcAddress(socket.localAddress(), socket.localPort());
    QFile table(QStringLiteral("/proc/self/net/tcp"));
    if (!table.open(QIODevice::ReadOnly)) return false;
    QByteArray inode;
    // A file of /proc has no size: read until it ends.
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 9 && fields[1] == local && fields[2] == remote) {
            inode = fields[9];
            break;
        }
    }
    if (inode.isEmpty() || inode == "0") return false;
    const QByteArray wanted = "socket:[" + inode + "]";
    const QDir fds(QStringLiteral("/proc/self/fd"));
    const QStringList entries =
        fds.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    return std::any_of(entries.cbegin(), entries.cend(), [&](const QString& fd) {
        char target[64];
        const ssize_t length =
            ::readlink(QFile::encodeName(fds.filePath(fd)).constData(), target, sizeof target);
        return length > 0 && QByteArray(target, length) == wanted;
    });
}

QByteArray Status(const char* status) {
    return QByteArray("HTTP/1.1 ") + status +
           "\r\nContent-Length: 0\r\nConnection: close\r\nProxy-Connection: close\r\n\r\n";
}

// One connection from the engine: its request head is read, the address it
// names resolved and judged, and then bytes are passed both ways.
class Passage : public QObject {
public:
    Passage(QTcpSocket* client, QObject* parent) : QObject(parent), client_(client) {
        client_->setParent(this);
        client_->setReadBufferSize(kPipeBuffer);
        connect(client_, &QTcpSocket::readyRead, this, &Passage::ClientReadable);
        connect(client_, &QTcpSocket::bytesWritten, this, [this] { Pump(upstream_, client_); });
        connect(client_, &QTcpSocket::disconnected, this, &QObject::deleteLater);
        setUp_.setSingleShot(true);
        connect(&setUp_, &QTimer::timeout, this, [this] { Refuse("504 Gateway Timeout"); });
        setUp_.start(kSetUpTimeoutMs);
    }

    ~Passage() override {
        if (lookup_ >= 0) QHostInfo::abortHostLookup(lookup_);
    }

private:
    void ClientReadable() {
        if (upstream_ && connected_) {
            Pump(client_, upstream_);
            return;
        }
        if (resolving_ || upstream_) return;  // held in the socket until then (bounded)
        head_ += client_->read(kMaxHead + 4 - head_.size());
        const qsizetype end = head_.indexOf("\r\n\r\n");
        if (end < 0) {
            if (head_.size() > kMaxHead) Refuse("431 Request Header Fields Too Large");
            return;
        }
        rest_ = head_.mid(end + 4);
        head_.truncate(end);
        ReadHead();
    }

    void ReadHead() {
        const QList<QByteArray> lines = head_.split('\n');
        const QList<QByteArray> request = lines[0].trimmed().split(' ');
        // Another version's head may mean what this reading of it does not.
        if (request.size() != 3 || (request[2] != "HTTP/1.1" && request[2] != "HTTP/1.0")) {
            Refuse("400 Bad Request");
            return;
        }
        const QByteArray& method = request[0];
        const QByteArray& target = request[1];
        QUrl url;
        if (method == "CONNECT") {
            tunnel_ = true;
            url = QUrl(QStringLiteral("tcp://") + QString::fromLatin1(target), QUrl::StrictMode);
        } else if (target.startsWith("http://")) {
            url = QUrl(QString::fromLatin1(target), QUrl::StrictMode);
            // The request as the origin server takes it: its path, and no
            // connection to keep.
            const qsizetype pathStart = target.indexOf('/', 7);
            QByteArray forward =
                method + ' ' + (pathStart < 0 ? "/" : target.mid(pathStart)) + " HTTP/1.1\r\n";
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines[i].trimmed();
                const QByteArray name = line.left(line.indexOf(':')).trimmed().toLower();
                if (name == "connection" || name == "proxy-connection" || name == "keep-alive" ||
                    name == "proxy-authorization")
                    continue;
                forward += line + "\r\n";
            }
            forward_ = forward + "Connection: close\r\n\r\n" + rest_;
            rest_.clear();
        }
        host_ = url.host();
        port_ = url.port(tunnel_ ? -1 : 80);
        if (!url.isValid() || host_.isEmpty() || port_ <= 0 || !url.userInfo().isEmpty()) {
            Refuse("400 Bad Request");
            return;
        }
        if (const QHostAddress literal(host_); !literal.isNull()) {
            Judge({literal});
            return;
        }
        resolving_ = true;
        lookup_ = QHostInfo::lookupHost(host_, this, [this](const QHostInfo& info) {
            lookup_ = -1;
            resolving_ = false;
            Judge(info.addresses());
        });
    }

    // Only addresses that are not local are tried, in the resolver's order.
    void Judge(const QList<QHostAddress>& addresses) {
        const bool anyLocal = localAllowed.load();
        for (const QHostAddress& address : addresses) {
            if (anyLocal || !IsLocalIp(address)) candidates_ << address;
        }
        if (candidates_.isEmpty()) {
            Refuse("403 Forbidden");
            return;
        }
        ConnectNext();
    }

    void ConnectNext() {
        if (candidates_.isEmpty()) {
            Refuse("502 Bad Gateway");
            return;
        }
        delete upstream_;
        upstream_ = new QTcpSocket(this);
        upstream_->setReadBufferSize(kPipeBuffer);
        upstream_->setProxy(QNetworkProxy::NoProxy);
        connect(upstream_, &QTcpSocket::connected, this, &Passage::Connected);
        connect(upstream_, &QTcpSocket::errorOccurred, this, [this] {
            if (!connected_)
                QMetaObject::invokeMethod(this, &Passage::ConnectNext, Qt::QueuedConnection);
        });
        upstream_->connectToHost(candidates_.takeFirst(), static_cast<quint16>(port_));
    }

    void Connected() {
        connected_ = true;
        setUp_.stop();
        connect(upstream_, &QTcpSocket::readyRead, this, [this] { Pump(upstream_, client_); });
        connect(upstream_, &QTcpSocket::bytesWritten, this, [this] { Pump(client_, upstream_); });
        connect(upstream_, &QTcpSocket::disconnected, this, [this] {
            // What is left is at most one read buffer.
            draining_ = true;
            Pump(upstream_, client_);
            client_->disconnectFromHost();
        });
        if (tunnel_) {
            client_->write("HTTP/1.1 200 Connection established\r\n\r\n");
            upstream_->write(rest_);
        } else {
            upstream_->write(forward_);
            statusLinePending_ = true;
        }
        rest_.clear();
        forward_.clear();
        Pump(client_, upstream_);
    }

    // Passes what `from` holds on to `to`, as long as `to` takes it.
    void Pump(QTcpSocket* from, QTcpSocket* to) {
        if (!connected_ || !from || !to) return;
        while (from->bytesAvailable() > 0 && (draining_ || to->bytesToWrite() < kPipeBuffer)) {
            QByteArray chunk = from->read(kPipeBuffer);
            if (from == upstream_ && statusLinePending_) {
                // The engine is told that the connection ends with this
                // response: the next request may be for another host.
                statusLine_ += chunk;
                const qsizetype end = statusLine_.indexOf("\r\n");
                if (end < 0 && statusLine_.size() < kMaxHead && !draining_) continue;
                statusLinePending_ = false;
                chunk = std::exchange(statusLine_, {});
                if (end >= 0 && chunk.startsWith("HTTP/"))
                    chunk.insert(end + 2, "Connection: close\r\nProxy-Connection: close\r\n");
            }
            to->write(chunk);
        }
    }

    void Refuse(const char* status) {
        setUp_.stop();
        candidates_.clear();
        if (upstream_) upstream_->abort();
        if (!connected_) client_->write(Status(status));
        client_->disconnectFromHost();
        if (client_->state() == QAbstractSocket::UnconnectedState) deleteLater();
    }

    QTcpSocket* client_;
    QPointer<QTcpSocket> upstream_;
    QTimer setUp_;
    QByteArray head_;
    QByteArray rest_;
    QByteArray forward_;
    QByteArray statusLine_;
    QString host_;
    int port_ = -1;
    QList<QHostAddress> candidates_;
    int lookup_ = -1;
    bool tunnel_ = false;
    bool resolving_ = false;
    bool connected_ = false;
    bool statusLinePending_ = false;
    bool draining_ = false;
};

class Gate : public QTcpServer {
public:
    Gate() {
        setProxy(QNetworkProxy::NoProxy);
        connect(this, &QTcpServer::newConnection, this, &Gate::Accept);
    }

private:
    void Accept() {
        while (QTcpSocket* socket = nextPendingConnection()) {
            if (open_ >= kMaxConnections || !FromThisProcess(*socket)) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            ++open_;
            auto* passage = new Passage(socket, this);
            connect(passage, &QObject::destroyed, this, [this] { --open_; });
        }
    }

    int open_ = 0;
};

}  // namespace

quint16 ConnectionGate::Start() {
    static QThread* thread = nullptr;
    static Gate* gate = nullptr;
    static const quint16 port = [] {
        thread = new QThread;
        thread->setObjectName(QStringLiteral("ipblocks connection gate"));
        thread->start();
        gate = new Gate;
        gate->moveToThread(thread);
        quint16 listening = 0;
        QMetaObject::invokeMethod(
            gate,
            [&listening] {
                if (gate->listen(QHostAddress::LocalHost)) listening = gate->serverPort();
            },
            Qt::BlockingQueuedConnection);
        // Ended with the application, whose objects its sockets use.
        qAddPostRoutine([] {
            QMetaObject::invokeMethod(
                gate, [] { delete gate; }, Qt::BlockingQueuedConnection);
            thread->quit();
            thread->wait();
            delete thread;
        });
        return listening;
    }();
    return port;
}

void ConnectionGate::SetLocalAllowed(bool allowed) {
    localAllowed.store(allowed);
}

}  // namespace ipblocks::plugins
