// SPDX-License-Identifier: MIT
#include "PrivateHome.h"

#include <QDir>
#include <QTemporaryDir>

namespace ipblocks::plugins {

namespace {

// A runtime folder is private to the user and emptied when the session
// ends, which also clears a folder that a crash left behind.
QString ScratchParent() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QDir(runtime).exists() ? runtime : QDir::tempPath();
}

}  // namespace

QString MoveToPrivateHome() {
    static QTemporaryDir home(QDir(ScratchParent()).filePath(QStringLiteral("ipblocks-XXXXXX")));
    if (!home.isValid()) return {};
    if (QDir::homePath() == home.path()) return home.path();

    const QString userHome = QDir::homePath();
    const std::pair<const char*, const char*> folders[] = {{"XDG_CONFIG_HOME", "/.config"},
                                                           {"XDG_CACHE_HOME", "/.cache"},
                                                           {"XDG_DATA_HOME", "/.local/share"},
                                                           {"XDG_STATE_HOME", "/.local/state"}};
    for (const auto& [variable, folder] : folders) {
        if (qEnvironmentVariableIsEmpty(variable))
            qputenv(variable, QFile::encodeName(userHome + QLatin1String(folder)));
    }
    qputenv("HOME", QFile::encodeName(home.path()));
    return home.path();
}

}  // namespace ipblocks::plugins
