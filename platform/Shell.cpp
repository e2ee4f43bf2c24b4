// SPDX-License-Identifier: MIT
#include "Shell.h"

#include <QProcess>
#include <QUrl>

namespace ipblocks::platform {

namespace {

// Taken before main: the browser engine later gives this process a home of
// its own, and what the desktop opens for the user must not inherit it.
const QProcessEnvironment kStartingEnvironment = QProcessEnvironment::systemEnvironment();

// The desktop's opener, which hands a web address to the user's browser.
void OpenWithDesktop(const QString& verb, const QString& file) {
    if (verb.compare(QLatin1String("Open"), Qt::CaseInsensitive) != 0) return;
    QProcess opener;
    opener.setProgram(QStringLiteral("xdg-open"));
    opener.setArguments({QUrl::fromUserInput(file).toString(QUrl::FullyEncoded)});
    opener.setProcessEnvironment(kStartingEnvironment);
    opener.setStandardOutputFile(QProcess::nullDevice());
    opener.setStandardErrorFile(QProcess::nullDevice());
    opener.startDetached();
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
