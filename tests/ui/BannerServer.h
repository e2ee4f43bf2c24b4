// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>

namespace ipblocks::test {

// An HTTP server on 127.0.0.1 that serves a few pages as text/html and
// records every request. Unknown paths get 404; a path given a raw response
// gets exactly those bytes.
class BannerServer : public QObject {
public:
    // Delegates to the constructor below with a one-entry table, so the banner answers at
    // /portbanner.asp and other paths get 404.
    explicit BannerServer(QByteArray banner)
        : BannerServer(QHash<QByteArray, QByteArray>{{"/portbanner.asp", banner}}) {}

    explicit BannerServer(QHash<QByteArray, QByteArray> pages,
                          const QHostAddress& address = QHostAddress::LocalHost)
        : pages_(std::move(pages)) {
        // Connected before listening starts, so that no connection can come in unnoticed.
        connect(&server_, &QTcpServer::newConnection, this, &BannerServer::Accept);
        // No port is given, so the system picks a free one and several servers can run at once.
        server_.listen(address);
    }

    quint16 Port() const { return server_.serverPort(); }

    QString Host() const {
        return QStringLiteral("%1:%2").arg(server_.serverAddress().toString()).arg(Port());
    }
    QString Url(const QString& path) const { return QStringLiteral("http://") + Host() + path; }
    // Request lines, and whole request heads, in the order they came.
    const QStringList& Requests() const { return requests_; }
    const QList<QByteArray>& Heads() const { return heads_; }
    bool Asked(const QString& requestLine) const { return requests_.contains(requestLine); }
    // Connections accepted, whether or not they sent anything.
    int Connections() const { return connections_; }

    void SetRawResponse(const QByteArray& path, const QByteArray& response) {
        raw_[path] = response;
    }
    // Requests for `path` get no answer: the connection stays open until the
    // other side closes it.
    void Hold(const QByteArray& path) { held_ << path; }
    // Whether a held request came and its connection was closed since.
    bool HeldClosed() const { return heldCame_ && heldOpen_ == 0; }

private:
    void Accept() {
        // One signal can stand for several waiting connections, so the queue is drained until it
        // returns null.
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            ++connections_;
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Answer(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    void Answer(QTcpSocket* socket) {
        QByteArray& request = pending_[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n")) return;
        const QByteArray line = request.left(request.indexOf("\r\n"));
        requests_ << QString::fromLatin1(line);
        heads_ << request.left(request.indexOf("\r\n\r\n"));
        pending_.remove(socket);

        const QByteArray path = line.split(' ').value(1).split('?').value(0);
        if (held_.contains(path)) {
            heldCame_ = true;
            ++heldOpen_;
            connect(socket, &QTcpSocket::disconnected, this, [this] { --heldOpen_; });
            return;
        }
        if (const auto raw = raw_.constFind(path); raw != raw_.cend()) {
            socket->write(*raw);
            socket->disconnectFromHost();
            return;
        }
        const auto page = pages_.constFind(path);
        const QByteArray status = page != pages_.cend() ? "200 OK" : "404 Not Found";
        const QByteArray body = page != pages_.cend() ? *page : QByteArray();
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/html; charset=utf-8\r\n" +
                      "Content-Length: " + QByteArray::number(body.size()) +
                      "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QHash<QByteArray, QByteArray> pages_;
    QHash<QByteArray, QByteArray> raw_;
    QList<QByteArray> held_;
    bool heldCame_ = false;
    int heldOpen_ = 0;
    QHash<QTcpSocket*, QByteArray> pending_;
    QStringList requests_;
    QList<QByteArray> heads_;
    int connections_ = 0;
};

}  // namespace ipblocks::test
