// SPDX-License-Identifier: MIT
// What the tests of the banner's parts that need the browser engine share: a
// page of their own in this process, without the window around it.
#pragma once

#include <QApplication>
#include <QQuickWindow>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QtTest>
#include <memory>

#include "EventLoopWait.h"

namespace ipblocks::test {

inline constexpr int kEngineTimeoutMs = 30000;

// Loads `html` as the document of `url` into `page`, and waits for it.
[[nodiscard]] inline bool LoadHtml(QWebEnginePage& page, const QByteArray& html, const QUrl& url) {
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
    page.setHtml(QString::fromUtf8(html), url);
    return loaded.wait(kEngineTimeoutMs) && loaded.constFirst().constFirst().toBool();
}

// What `script` evaluates to in `world` of `page`'s main frame; an invalid
// value when it never answers (its renderer ended, say).
inline QVariant Evaluate(QWebEnginePage& page, const QString& script,
                         quint32 world = QWebEngineScript::MainWorld) {
    // Shared with the callback, which may come after a wait that gave up.
    struct Answer {
        bool given = false;
        QVariant value;
    };
    auto answer = std::make_shared<Answer>();
    page.runJavaScript(script, world, [answer](const QVariant& value) {
        answer->given = true;
        answer->value = value;
    });
    if (!WaitOnEventLoop([&] { return answer->given; }, kEngineTimeoutMs)) return {};
    return answer->value;
}

// A script's asynchronous outcome: `script` is the body of an async
// function, whose value (or the name and message of what it threw) is
// waited for.
inline QString Outcome(QWebEnginePage& page, const QString& script) {
    Evaluate(page, QStringLiteral("window.outcome = undefined; (async () => { %1 })().then("
                                  " (value) => { window.outcome = String(value); },"
                                  " (e) => { window.outcome = e.name + ': ' + e.message; });")
                       .arg(script));
    QVariant outcome;
    // None after the wait: an empty outcome, which no test expects.
    (void)WaitOnEventLoop(
        [&] {
            outcome = Evaluate(page, QStringLiteral("window.outcome"));
            return outcome.isValid() && !outcome.isNull();
        },
        kEngineTimeoutMs);
    return outcome.toString();
}

}  // namespace ipblocks::test

// Like QTEST_MAIN, with the engine set up as the program sets it up: Qt
// Quick in software, OpenGL contexts shared.
#define IPBLOCKS_ENGINE_TEST_MAIN(TestClass)                          \
    int main(int argc, char** argv) {                                 \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);   \
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); \
        QApplication app(argc, argv);                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                    \
        TestClass test;                                               \
        return QTest::qExec(&test, argc, argv);                       \
    }
