// SPDX-License-Identifier: MIT
// The window as a Wayland client of Weston, which decorates nothing itself.
#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QWindow>

#include "IpAddress.h"
#include "UiTestSupport.h"

namespace ipblocks::test {

namespace {

constexpr int kTitleBar = 28;

}  // namespace

class WaylandTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        qputenv("IPBLOCKS_NO_BANNER", "1");
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    }

    void theWindowTitlesItselfWithoutAMaximizeButton() {
        ui::TfmIpaddress form(QStringLiteral("127.0.0.1:1"));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        QCOMPARE(form.size(), QSize(548, 399 + kTitleBar));
        // Frameless asks the compositor for no title bar of its own.
        QVERIFY(form.windowHandle()->flags() & Qt::FramelessWindowHint);
        auto* bar = form.findChild<QWidget*>(QStringLiteral("TitleBar"));
        QVERIFY(bar);
        QCOMPARE(bar->geometry(), QRect(0, 0, 548, kTitleBar));
        QStringList buttons;
        for (const QAbstractButton* button : bar->findChildren<QAbstractButton*>())
            buttons << button->accessibleName();
        QCOMPARE(buttons, (QStringList{"Minimize", "Close"}));
        // The client area keeps the stored layout, below the title bar.
        QCOMPARE(form.findChild<QWidget*>(QStringLiteral("IpaddressEdit"))->geometry(),
                 QRect(88, 16 + kTitleBar, 173, 21));
        QCOMPARE(form.findChild<QWidget*>(QStringLiteral("ListView"))->geometry(),
                 QRect(0, 45 + kTitleBar, 548, 247));
        QCOMPARE(form.findChild<QWidget*>(QStringLiteral("Panel1"))->geometry(),
                 QRect(0, 292 + kTitleBar, 548, 107));
    }

    void theWindowSurvivesWhatTheCompositorAsks_data() {
        QTest::addColumn<Qt::WindowState>("state");
        QTest::newRow("maximized") << Qt::WindowMaximized;
        QTest::newRow("full screen") << Qt::WindowFullScreen;
    }

    // Weston ends a client that keeps its size in a maximized or full-screen
    // state; the window grows instead, and its controls follow their
    // alignments.
    void theWindowSurvivesWhatTheCompositorAsks() {
        QFETCH(Qt::WindowState, state);
        ui::TfmIpaddress form(QStringLiteral("127.0.0.1:1"));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        form.setWindowState(state);
        QTRY_VERIFY(form.windowHandle()->windowStates() & state);
        QTRY_VERIFY(form.width() > 548 && form.height() > 399 + kTitleBar);
        auto* list = form.findChild<QTreeWidget*>(QStringLiteral("ListView"));
        auto* panel = form.findChild<QWidget*>(QStringLiteral("Panel1"));
        QCOMPARE(list->width(), form.width());
        QCOMPARE(panel->geometry().bottom(), form.height() - 1);
        QCOMPARE(list->geometry().bottom() + 1, panel->y());
        QTest::qWait(300);  // a protocol error would have ended the process by now

        form.setWindowState(Qt::WindowNoState);
        QTRY_COMPARE(form.size(), QSize(548, 399 + kTitleBar));
    }

    void theCloseButtonClosesTheWindow() {
        auto* form = new ui::TfmIpaddress(QStringLiteral("127.0.0.1:1"));
        form->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<ui::TfmIpaddress> alive(form);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        auto* close = form->findChild<QAbstractButton*>(QStringLiteral("TitleBarClose"));
        QVERIFY(close);
        close->click();
        QTRY_VERIFY(alive.isNull());
    }

    // Minimized, the window is still there, with what it showed.
    void theMinimizeButtonMinimizesAndTheWindowLivesOn() {
        auto* form = new ui::TfmIpaddress(QStringLiteral("127.0.0.1:1"));
        form->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<ui::TfmIpaddress> alive(form);
        QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        // Typed keys reach Qt's Wayland text input, which crashes without a
        // seat's keyboard: the text is set and OK clicked instead.
        form->findChild<QLineEdit*>(QStringLiteral("IpaddressEdit"))
            ->setText(QStringLiteral("10.0.0.1"));
        form->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();

        auto* minimize = form->findChild<QAbstractButton*>(QStringLiteral("TitleBarMinimize"));
        QVERIFY(minimize);
        minimize->click();
        QTRY_VERIFY(form->windowState() & Qt::WindowMinimized);
        QTest::qWait(200);
        QVERIFY(!alive.isNull());
        QVERIFY(form->isVisible());
        QCOMPARE(lastClosed.count(), 0);
        // Wayland has no request to bring a window back: the compositor's
        // task list does that, and finds the window as it was.
        QCOMPARE(form->findChild<QTreeWidget*>(QStringLiteral("ListView"))->topLevelItemCount(), 9);
        delete form;
    }
};

}  // namespace ipblocks::test

IPBLOCKS_TEST_MAIN(ipblocks::test::WaylandTest)
#include "WaylandTest.moc"
