// SPDX-License-Identifier: MIT
#include "Shell.h"

#include <QDesktopServices>
#include <QUrl>

namespace ipblocks::platform {

namespace {

void OpenWithDesktop(const QString& verb, const QString& file) {
    if (verb.compare(QLatin1String("Open"), Qt::CaseInsensitive) != 0) return;
    QDesktopServices::openUrl(QUrl::fromUserInput(file));
}

ShellHandler& CurrentHandler() {
    static ShellHandler handler = OpenWithDesktop;
    return handler;
}

}  // namespace

void ShellExecute(const QString& verb, const QString& file) {
    CurrentHandler()(verb, file);
}

ShellHandler SetShellHandler(ShellHandler handler) {
    return std::exchange(CurrentHandler(), std::move(handler));
}

}  // namespace ipblocks::platform
