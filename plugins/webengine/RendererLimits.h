// SPDX-License-Identifier: MIT
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QWebEnginePage;

namespace ipblocks::plugins {

// Bounds what one page may cost: its renderer is ended when its memory
// passes a cap, when this process's own memory grows past a cap (what a
// page keeps in blobs lives here, in the engine's browser side), or when it
// sends this process more messages (console output, script dialogs) than a
// page that only shows itself ever would, or one larger than any such page
// would. The view then reports that its renderer ended, and what it kept
// here goes with it.
class RendererLimits : public QObject {
public:
    explicit RendererLimits(QWebEnginePage* page);

    // Sets up the C library's allocator, once, before the engine starts: the
    // large blocks a page makes here (blobs) go back to the system as they
    // are freed, whenever the engine gets to free them.
    static void PrepareAllocator();

    // A message of `length` characters arrived from the page's scripts.
    void NoteMessage(qsizetype length);

private:
    void CheckMemory();
    void End(const char* why);

    QWebEnginePage* page_;
    qint64 ownBaseline_;
    QTimer memoryCheck_;
    QElapsedTimer releasing_;  // since a renderer ended
    QElapsedTimer window_;
    int messagesInWindow_ = 0;
};

}  // namespace ipblocks::plugins
