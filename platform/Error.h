// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <exception>
#include <utility>

namespace ipblocks::platform {

// An error raised by an event handler. It leaves the handler and is shown by
// the application in the standard error box; the program then goes on.
class Error : public std::exception {
public:
    explicit Error(QString message) : message_(std::move(message)), bytes_(message_.toUtf8()) {}

    const QString& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return bytes_.constData(); }

private:
    QString message_;
    QByteArray bytes_;
};

}  // namespace ipblocks::platform
