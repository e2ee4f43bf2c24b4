// SPDX-License-Identifier: MIT
#include "RendererLimits.h"

#include <signal.h>
#include <unistd.h>

#include <QFile>
#include <QWebEnginePage>

namespace ipblocks::plugins {

namespace {

// A banner needs a small fraction of these.
constexpr qint64 kMemoryCapBytes = 400LL * 1024 * 1024;
constexpr qsizetype kLongestMessage = 64 * 1024;
constexpr int kMessagesPerSecond = 200;
constexpr int kMemoryCheckIntervalMs = 100;

// Resident memory of process `pid` in bytes, or 0 when it cannot be read.
qint64 ResidentBytes(qint64 pid) {
    QFile statm(QStringLiteral("/proc/%1/statm").arg(pid));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    static const qint64 pageSize = sysconf(_SC_PAGESIZE);
    return fields.size() > 1 ? fields[1].toLongLong() * pageSize : 0;
}

}  // namespace

RendererLimits::RendererLimits(QWebEnginePage* page) : QObject(page), page_(page) {
    // Read afresh each time: the page tells of a new renderer only when it
    // was running before the page moved to it.
    connect(&memoryCheck_, &QTimer::timeout, this, &RendererLimits::CheckMemory);
    memoryCheck_.start(kMemoryCheckIntervalMs);
    window_.start();
}

void RendererLimits::NoteMessage(qsizetype length) {
    if (window_.elapsed() > 1000) {
        window_.restart();
        messagesInWindow_ = 0;
    }
    if (length > kLongestMessage) {
        End("sent a message too large");
    } else if (++messagesInWindow_ > kMessagesPerSecond) {
        End("sent too many messages");
    }
}

void RendererLimits::CheckMemory() {
    const qint64 pid = page_->renderProcessPid();
    if (pid > 0 && ResidentBytes(pid) > kMemoryCapBytes) End("used too much memory");
}

void RendererLimits::End(const char* why) {
    const qint64 pid = page_->renderProcessPid();
    if (pid <= 0) return;
    qWarning("ipblocks: the banner %s; it was stopped", why);
    ::kill(static_cast<pid_t>(pid), SIGKILL);
}

}  // namespace ipblocks::plugins
