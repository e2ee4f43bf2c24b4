// SPDX-License-Identifier: MIT
#include "PrivateHome.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <memory>

namespace ipblocks::plugins {

namespace {

const QString kPattern = QStringLiteral("ipblocks-XXXXXX");

// Held open and locked while the folder is in use; the lock goes with the
// process, however it ends.
const QString kLockName = QStringLiteral(".in-use");

// A folder that a process left behind when it was killed: its lock can be
// taken. One without a lock file was cut short right after it was made.
bool IsStale(const QFileInfo& folder) {
    const QByteArray lock = QFile::encodeName(QDir(folder.filePath()).filePath(kLockName));
    const int fd = ::open(lock.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return folder.lastModified().secsTo(QDateTime::currentDateTime()) > 60;
    const bool stale = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return stale;
}

void RemoveStaleFolders(const QString& parent) {
    const QFileInfoList folders = QDir(parent).entryInfoList(
        {QStringLiteral("ipblocks-??????")}, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& folder : folders) {
        if (folder.ownerId() == ::geteuid() && IsStale(folder))
            QDir(folder.filePath()).removeRecursively();
    }
}

bool LockInUse(const QString& folder) {
    const QByteArray lock = QFile::encodeName(QDir(folder).filePath(kLockName));
    const int fd = ::open(lock.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;  // kept open for the process's life
}

// The first place where a private folder can be made: the runtime folder,
// private to the user and emptied when the session ends, then the temporary
// folder. `su` leaves a runtime folder that the new user cannot write.
QTemporaryDir* MakePrivateFolder() {
    QStringList parents;
    if (const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR"); !runtime.isEmpty())
        parents << runtime;
    parents << QDir::tempPath();
    for (const QString& parent : std::as_const(parents)) {
        RemoveStaleFolders(parent);
        auto* folder = new QTemporaryDir(QDir(parent).filePath(kPattern));
        if (folder->isValid() && LockInUse(folder->path())) return folder;
        delete folder;
    }
    return nullptr;
}

}  // namespace

QString MoveToPrivateHome() {
    // Lives as long as the program; removed on a normal exit.
    static const std::unique_ptr<QTemporaryDir> home(MakePrivateFolder());
    if (!home) return {};
    if (QDir::homePath() == home->path()) return home->path();

    const QString userHome = QDir::homePath();
    const std::pair<const char*, const char*> folders[] = {{"XDG_CONFIG_HOME", "/.config"},
                                                           {"XDG_CACHE_HOME", "/.cache"},
                                                           {"XDG_DATA_HOME", "/.local/share"},
                                                           {"XDG_STATE_HOME", "/.local/state"}};
    for (const auto& [variable, folder] : folders) {
        if (qEnvironmentVariableIsEmpty(variable))
            qputenv(variable, QFile::encodeName(userHome + QLatin1String(folder)));
    }
    qputenv("HOME", QFile::encodeName(home->path()));
    return home->path();
}

}  // namespace ipblocks::plugins
