// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include "Application.h"
#include "EventLoopWait.h"
#include "Shell.h"

namespace ipblocks::test {

struct ShownBox {
    QString text;
    QString title;
    QMessageBox::Icon icon;
};

// A test that expects message boxes makes one of these: it records each box
// and presses its OK. Tests that expect none check Boxes().
class BoxCatcher : public QObject {
public:
    BoxCatcher() {
        ++Alive();
        connect(&timer_, &QTimer::timeout, this, &BoxCatcher::Poll);
        timer_.start(5);
    }
    ~BoxCatcher() override { --Alive(); }
    const QList<ShownBox>& Boxes() const { return boxes_; }

    // How many catchers there are now: while none is, a box is unexpected.
    static int& Alive() {
        static int alive = 0;
        return alive;
    }

private:
    void Poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        boxes_.append({box->text(), box->windowTitle(), box->icon()});
        box->button(QMessageBox::Ok)->click();
    }

    QTimer timer_;
    QList<ShownBox> boxes_;
};

// Watches every window test: a modal window that no BoxCatcher expects fails
// the running test and is closed, so that no test waits on it until CTest's
// time-out.
class ModalWatchdog : public QObject {
public:
    ModalWatchdog() {
        connect(&timer_, &QTimer::timeout, this, &ModalWatchdog::Poll);
        timer_.start(100);
    }

private:
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || BoxCatcher::Alive() > 0) return;
        const auto* box = qobject_cast<QMessageBox*>(modal);
        const QString what =
            box ? box->text() : QString::fromLatin1(modal->metaObject()->className());
        QTest::qFail(qPrintable(QStringLiteral("an unexpected modal window: ") + what), __FILE__,
                     __LINE__);
        modal->close();
    }

    QTimer timer_;
};

// Records what would have been handed to the desktop; opens nothing.
class ShellRecorder {
public:
    ShellRecorder(const ShellRecorder&) = delete;
    ShellRecorder& operator=(const ShellRecorder&) = delete;

    ShellRecorder()
        : previous_(platform::SetShellHandler([this](const QString& verb, const QString& file) {
              calls_.append({verb, file});
          })) {}
    ~ShellRecorder() { platform::SetShellHandler(previous_); }
    const QList<QPair<QString, QString>>& Calls() const { return calls_; }

private:
    QList<QPair<QString, QString>> calls_;
    platform::ShellHandler previous_;
};

// The longest the event loop kept a 10 ms timer waiting over `durationMs`,
// as the program's own loop runs.
inline qint64 LongestEventLoopDelay(int durationMs) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &tick, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last - 10);
        last = now;
    });
    tick.start(10);
    RunEventLoopFor(durationMs);
    return longest;
}

}  // namespace ipblocks::test

// Like QTEST_MAIN, with the program's own application object and its set-up,
// and the watchdog over every test.
#define IPBLOCKS_TEST_MAIN(TestClass)                    \
    int main(int argc, char** argv) {                    \
        ipblocks::platform::Application::Prepare();      \
        ipblocks::platform::Application app(argc, argv); \
        QTEST_SET_MAIN_SOURCE_PATH                       \
        ipblocks::test::ModalWatchdog watchdog;          \
        TestClass test;                                  \
        return QTest::qExec(&test, argc, argv);          \
    }
