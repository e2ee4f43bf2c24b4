// SPDX-License-Identifier: MIT
#pragma once

#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QWindow>
#include <QtTest>

#include "BannerServer.h"
#include "EventLoopWait.h"
#include "IpAddress.h"
#include "WebBrowser.h"

namespace ipblocks::test {

inline constexpr int kBannerTimeoutMs = 30000;

// What every test page starts with: report(what, how) asks the server for
// /report?what=how, which the test then finds among the requests.
inline const QByteArray kReportScript =
    "<script>function report(what, how) {"
    " fetch('/report?' + what + '=' + how).catch(() => {}); }</script>";

// The window showing a banner from a server of its own. The pages end their
// scripts with report('ready', 1), so that a test knows when they have run.
struct Banner {
    explicit Banner(QHash<QByteArray, QByteArray> pages,
                    const QHostAddress& address = QHostAddress::LocalHost)
        : server(std::move(pages), address), form(server.Host()) {}

    // Shows the window, active as a user's would be, and waits until the
    // page is ready.
    [[nodiscard]] bool Show() {
        form.show();
        form.activateWindow();
        return QTest::qWaitForWindowActive(&form) &&
               WaitOnEventLoop([this] { return Said(QStringLiteral("ready"), "1"); },
                               kBannerTimeoutMs);
    }

    [[nodiscard]] bool Said(const QString& what, const QString& how) const {
        return server.Asked(QStringLiteral("GET /report?%1=%2 HTTP/1.1").arg(what, how));
    }

    [[nodiscard]] platform::WebBrowser* Strip() const {
        return form.findChild<platform::WebBrowser*>(QStringLiteral("WebBrowser"));
    }

    // A click at `point` in the strip, through the window as a user's
    // click comes, so that focus follows it.
    void ClickPage(QPoint point) const {
        QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, Strip()->mapTo(&form, point));
    }

    // The page's title as the window has it: a page marks the end of what
    // it tried by setting it, a message that reaches the window after all
    // those the page sent before.
    [[nodiscard]] QString Title() const { return Strip()->View()->property("title").toString(); }

    // The strip's own line in place of a page that could not be shown.
    [[nodiscard]] bool FailureShown() const {
        const auto* line = Strip()->findChild<QLabel*>(QStringLiteral("BannerLine"));
        return line && line->isVisible();
    }

    // Does `input` until the page reports `what`=`how`: a page that has just
    // loaded may not take input yet.
    template <class Input>
    [[nodiscard]] bool RepeatUntilSaid(Input input, const QString& what, const QString& how) const {
        return RepeatUntil(input, [&] { return Said(what, how); });
    }

    [[nodiscard]] bool ClickPageUntil(QPoint point, const QString& what, const QString& how) const {
        return RepeatUntilSaid([&] { ClickPage(point); }, what, how);
    }

    [[nodiscard]] QWidget* Control(const char* name) const {
        return form.findChild<QWidget*>(QString::fromLatin1(name));
    }

    // Windows of this process on screen other than the main window.
    [[nodiscard]] QStringList OtherWindows() const {
        QStringList found;
        for (const QWindow* window : QGuiApplication::allWindows()) {
            if (window->isVisible() && window != form.windowHandle())
                found << QString::fromLatin1(window->metaObject()->className()) + " " +
                             window->title();
        }
        return found;
    }

    // Does `input` until `done`, giving each time half a second.
    template <class Input, class Done>
    [[nodiscard]] static bool RepeatUntil(Input input, Done done) {
        QDeadlineTimer deadline(kBannerTimeoutMs);
        do {
            input();
            if (WaitOnEventLoop(done, 500)) return true;
        } while (!deadline.hasExpired());
        return false;
    }

    BannerServer server;
    ui::TfmIpaddress form;
};

}  // namespace ipblocks::test
