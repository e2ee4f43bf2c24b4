// SPDX-License-Identifier: MIT
#pragma once

#include <QTcpServer>
#include <QTcpSocket>

namespace ipblocks::test {

// A one-page HTTP server on 127.0.0.1 that records every request line.
class BannerServer : public QObject {
public:
    explicit BannerServer(QByteArray page) : page_(std::move(page)) {
        connect(&server_, &QTcpServer::newConnection, this, &BannerServer::Accept);
        server_.listen(QHostAddress::LocalHost);
    }

    QString Host() const { return QStringLiteral("127.0.0.1:%1").arg(server_.serverPort()); }
    const QStringList& Requests() const { return requests_; }

private:
    void Accept() {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Answer(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    void Answer(QTcpSocket* socket) {
        QByteArray& request = pending_[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n")) return;
        requests_ << QString::fromLatin1(request.left(request.indexOf("\r\n")));
        pending_.remove(socket);
        socket->write(
            "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
            QByteArray::number(page_.size()) + "\r\nConnection: close\r\n\r\n" + page_);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QByteArray page_;
    QHash<QTcpSocket*, QByteArray> pending_;
    QStringList requests_;
};

}  // namespace ipblocks::test
