// SPDX-License-Identifier: MIT
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QWebEnginePage;

namespace ipblocks::plugins {

// Bounds what one page may cost: its renderer is ended when its memory
// passes a cap, or when it sends this process more messages (console
// output, script dialogs) than a page that only shows itself ever would,
// or one larger than any such page would. The view then reports that its
// renderer ended.
class RendererLimits : public QObject {
public:
    explicit RendererLimits(QWebEnginePage* page);

    // A message of `length` characters arrived from the page's scripts.
    void NoteMessage(qsizetype length);

private:
    void CheckMemory();
    void End(const char* why);

    QWebEnginePage* page_;
    QTimer memoryCheck_;
    QElapsedTimer window_;
    int messagesInWindow_ = 0;
};

}  // namespace ipblocks::plugins
