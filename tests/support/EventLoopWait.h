// SPDX-License-Identifier: MIT
// Waits that run the event loop as the program's own runs it, for the window
// tests and the engine's. QTest's waits (qWait, qWaitFor, the QTRY macros)
// sleep 10 ms between their rounds; while a page is busy, the engine's work
// in this process (its answers to the renderer's questions, one for each of
// a page's requests) waits for each round, and a busy page lags or stalls.
#pragma once

#include <algorithm>
#include <functional>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QString>
#include <QTimer>
#include <QtTest>

namespace ipblocks::test {

// How often a wait looks at its condition, at the most: a condition that
// takes long to look at is looked at less often, so that the engine's work
// on this thread keeps most of it.
inline constexpr int kEventLoopPollMs = 2;

// Objects a test function let go of with deleteLater() are deleted by the
// program's loop once a handler returns to it; a loop started from a test
// function leaves them, being nested in no handler, so they go here.
inline void DeleteLaterObjects() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Runs the event loop until `condition` holds, looking at it once before and
// then every few milliseconds; false if it still does not after `timeoutMs`,
// which is as long as it waits (a failing QTRY waits twice its time-out).
// Keep `timeoutMs` well under Qt Test's watchdog, five minutes a test.
[[nodiscard]] inline bool WaitOnEventLoop(const std::function<bool()>& condition, int timeoutMs) {
    DeleteLaterObjects();
    if (condition()) return true;
    bool held = false;
    QEventLoop loop;
    QTimer poll;
    poll.setSingleShot(true);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        DeleteLaterObjects();
        QElapsedTimer looking;
        looking.start();
        if ((held = condition())) {
            loop.quit();
            return;
        }
        poll.start(
            static_cast<int>(std::clamp<qint64>(4 * looking.elapsed(), kEventLoopPollMs, 1000)));
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start(kEventLoopPollMs);
    deadline.start(timeoutMs);
    loop.exec();
    return held || condition();
}

// Runs the event loop for `ms`: for pacing, and for the few things that
// leave no sign when they do not happen (each caller says why).
inline void RunEventLoopFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    DeleteLaterObjects();
}

inline QString WaitFailure(const QString& message, int timeoutMs) {
    return QStringLiteral("%1 (after %2 ms)").arg(message).arg(timeoutMs);
}

}  // namespace ipblocks::test

// Fails the test with `message` (a QString, read once the wait is over: say
// there what was seen) unless `condition` holds within `timeoutMs`.
#define VERIFY_ON_EVENT_LOOP(condition, timeoutMs, message)                                  \
    QVERIFY2(::ipblocks::test::WaitOnEventLoop([&] { return static_cast<bool>(condition); }, \
                                               (timeoutMs)),                                 \
             qPrintable(::ipblocks::test::WaitFailure((message), (timeoutMs))))

// Waits until `actual` equals `expected`, then compares them: a failure
// gives both values as QCOMPARE does.
#define COMPARE_ON_EVENT_LOOP(actual, expected, timeoutMs)                              \
    do {                                                                                \
        (void)::ipblocks::test::WaitOnEventLoop([&] { return (actual) == (expected); }, \
                                                (timeoutMs));                           \
        QCOMPARE(actual, expected);                                                     \
    } while (false)
