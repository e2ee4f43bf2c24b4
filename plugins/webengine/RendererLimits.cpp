// SPDX-License-Identifier: MIT
#include "RendererLimits.h"

#include <malloc.h>
#include <signal.h>
#include <unistd.h>

#include <QFile>
#include <QWebEnginePage>

namespace ipblocks::plugins {

namespace {

// A banner needs a small fraction of these. This process's own anonymous
// memory hardly moves while a banner shows, however busy; past the second
// cap over where it was when the page was made, the page is keeping things.
constexpr qint64 kMemoryCapBytes = 400LL * 1024 * 1024;
constexpr qint64 kOwnGrowthCapBytes = 32LL * 1024 * 1024;
#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer serves every allocation of the process, the engine's too,
// keeps freed memory in quarantine and maps a shadow of all of it: this
// process's memory then says nothing of what a page keeps.
constexpr bool kOwnMemoryTellsWhatPagesKeep = false;
#else
constexpr bool kOwnMemoryTellsWhatPagesKeep = true;
#endif
constexpr qsizetype kLongestMessage = 64 * 1024;
constexpr int kMessagesPerSecond = 200;
constexpr int kMemoryCheckIntervalMs = 100;
constexpr qint64 kReleaseMs = 5000;
constexpr qint64 kReleasedBytes = 4LL * 1024 * 1024;

// Allocations this large get pages of their own, given back as each is
// freed. The C library's own threshold starts here but rises to each large
// block freed (up to 32 MB): after a page's first blob, the next ones would
// come from its heaps (25 of them for the engine's threads on 15 cores),
// where freed memory stays until trimmed, and a trim that comes before the
// engine frees them hands back nothing.
constexpr int kOwnPagesBytes = 128 * 1024;

// Resident memory of process `pid` in bytes, or 0 when it cannot be read.
qint64 ResidentBytes(qint64 pid) {
    QFile statm(QStringLiteral("/proc/%1/statm").arg(pid));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    static const qint64 pageSize = sysconf(_SC_PAGESIZE);
    return fields.size() > 1 ? fields[1].toLongLong() * pageSize : 0;
}

// This process's anonymous resident memory in bytes, or 0 when it cannot be
// read. Mapped files (libraries, fonts) and memory shared with the renderer
// do not count.
qint64 OwnAnonymousBytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("RssAnon:"))
            return line.mid(8).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

}  // namespace

void RendererLimits::PrepareAllocator() {
    mallopt(M_MMAP_THRESHOLD, kOwnPagesBytes);
}

RendererLimits::RendererLimits(QWebEnginePage* page)
    : QObject(page), page_(page), ownBaseline_(OwnAnonymousBytes()) {
    // Read afresh each time: the page tells of a new renderer only when it
    // was running before the page moved to it.
    connect(&memoryCheck_, &QTimer::timeout, this, &RendererLimits::CheckMemory);
    // Whatever ended it, what the renderer's page made here is freed after
    // it: a page of pickers and downloads leaves many small pieces.
    connect(page, &QWebEnginePage::renderProcessTerminated, this, [this] { releasing_.start(); });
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
    const qint64 own = OwnAnonymousBytes();
    // What a page kept is freed once the engine has seen its renderer end,
    // which on a busy machine takes seconds; the C library keeps freed
    // small pieces for itself unless asked.
    if (releasing_.isValid() && !releasing_.hasExpired(kReleaseMs) &&
        own > ownBaseline_ + kReleasedBytes) {
        malloc_trim(0);
    }
    const qint64 pid = page_->renderProcessPid();
    if (pid <= 0) return;
    if (ResidentBytes(pid) > kMemoryCapBytes) {
        End("used too much memory");
    } else if (kOwnMemoryTellsWhatPagesKeep && own > ownBaseline_ + kOwnGrowthCapBytes) {
        End("kept too much in the window's memory");
    }
}

void RendererLimits::End(const char* why) {
    const qint64 pid = page_->renderProcessPid();
    if (pid <= 0) return;
    qWarning("ipblocks: the banner %s; it was stopped", why);
    ::kill(static_cast<pid_t>(pid), SIGKILL);
}

}  // namespace ipblocks::plugins
