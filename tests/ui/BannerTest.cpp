// SPDX-License-Identifier: MIT
// The banner strip with the real browser engine, against servers on 127.0.0.1.
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTreeWidget>
#include <QWindow>

#include "BadServer.h"
#include "BannerServer.h"
#include "IpAddress.h"
#include "UiTestSupport.h"
#include "WebBrowser.h"

namespace ipblocks::test {

namespace {

// Drives the main window and its banner strip through whole page loads, good and failed, and
// checks what the user would see. Each test builds its own form, pointed at a local server, a
// refused port or an unknown name, shows it, then polls, because engine start, loading and
// painting go on in the event loop. Success is judged by the requests the server recorded and by a
// pixel read from the screen; failure by the text line inside the strip. Spies on the engine's
// start must be set up before the window is shown.
constexpr int kEngineTimeoutMs = 30000;
const QColor kBannerColour(0x00, 0xC0, 0x00);

const QByteArray kBannerPage =
    "<!doctype html><html><head><link rel='icon' href='/favicon.ico'></head>"
    "<body style='margin:0;background:#00c000'>banner</body></html>";

// The colour at the middle of the strip, as the screen shows it.
QColor StripColour(const ui::TfmIpaddress& form) {
    // Looked up by object name, which must stay as it is; a renamed strip would give null here.
    const auto* strip = form.findChild<QWidget*>(QStringLiteral("WebBrowser"));
    // Centred across but ten pixels above the bottom edge, clear of the word the page draws at its
    // top left.
    const QPoint middle = strip->mapToGlobal(QPoint(strip->width() / 2, strip->height() - 10));
    // Grabs one pixel from the screen rather than from the widget, so it covers what the engine
    // really composited.
    const QImage pixel = form.screen()->grabWindow(0, middle.x(), middle.y(), 1, 1).toImage();
    return pixel.pixelColor(0, 0);
}

// OpenGL drivers mapped into this process: GLX and EGL vendor libraries,
// DRI drivers, and the LLVM they compile with.
QStringList OpenGLDriversLoaded() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    // A failure to read comes back as an entry, so that comparing with an empty list fails instead
    // of passing unseen.
    if (!maps.open(QIODevice::ReadOnly)) return {QStringLiteral("unreadable /proc/self/maps")};
    // Matches the last part of the path: a line ending in /usr/lib/dri/swrast_dri.so gives
    // "/swrast_dri.so".
    static const QRegularExpression driver(
        QStringLiteral("/(libGLX_\\w+|libEGL_\\w+|\\w+_dri|libgallium|libLLVM)[^/]*$"));
    QStringList found;
    // A library is mapped in several segments, one line for each, so repeats are dropped.
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QRegularExpressionMatch match = driver.match(QString::fromUtf8(line));
        if (match.hasMatch() && !found.contains(match.captured(0))) found << match.captured(0);
    }
    return found;
}

// Whether the strip shows its own line in place of a page.
bool LineShown(const platform::WebBrowser* strip) {
    const auto* line = strip->findChild<QLabel*>(QStringLiteral("BannerLine"));
    return line && line->isVisible();
}

}  // namespace

class BannerTest : public QObject {
    Q_OBJECT

private slots:
    void asksItsServerForThePageAndDrawsItInTheStrip() {
        BannerServer server(kBannerPage);
        ui::TfmIpaddress form(server.Host());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        VERIFY_ON_EVENT_LOOP(!server.Requests().isEmpty(), kEngineTimeoutMs,
                             QStringLiteral("the engine never asked the server"));
        QCOMPARE(server.Requests().first(), QStringLiteral("GET /portbanner.asp HTTP/1.1"));
        COMPARE_ON_EVENT_LOOP(StripColour(form), kBannerColour, kEngineTimeoutMs);
        // Composited in software: no GL driver was loaded for it (some 35 MB).
        QCOMPARE(OpenGLDriversLoaded(), QStringList());

        // Nothing else is fetched: the favicon the page names stays unasked for.
        // The engine asks for icons after the page's load, once it has looked
        // in its own icon store on another thread, and gives no sign when it
        // does not ask: no later step of its is seen from here.
        RunEventLoopFor(500);
        QCOMPARE(server.Requests(), QStringList{QStringLiteral("GET /portbanner.asp HTTP/1.1")});
        // The page arriving does not take the keyboard from the address field.
        QWidget* focus = form.focusWidget();
        QVERIFY2(focus == form.findChild<QLineEdit*>(QStringLiteral("IpaddressEdit")),
                 focus ? qPrintable(focus->metaObject()->className()) : "no focus");
    }

    void aRefusedBannerLeavesTheWindowWorking() {
        BoxCatcher boxes;
        ui::TfmIpaddress form(QStringLiteral("127.0.0.1:1"));
        auto* strip = form.findChild<platform::WebBrowser*>(QStringLiteral("WebBrowser"));
        QSignalSpy started(strip, &platform::WebBrowser::EngineStarted);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        COMPARE_ON_EVENT_LOOP(started.count(), 1, kEngineTimeoutMs);
        QVERIFY(strip->View());
        // The refusal has come back and the strip says so.
        VERIFY_ON_EVENT_LOOP(LineShown(strip), kEngineTimeoutMs,
                             QStringLiteral("the strip does not say the banner was refused"));

        QElapsedTimer answered;
        answered.start();
        QTest::keyClicks(form.findChild<QLineEdit*>(QStringLiteral("IpaddressEdit")),
                         QStringLiteral("10.1.2.3"));
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
        QCOMPARE(form.findChild<QTreeWidget*>(QStringLiteral("ListView"))->topLevelItemCount(), 9);
        QVERIFY(boxes.Boxes().isEmpty());
        qInfo("calculation answered in %lld ms while the banner was refused", answered.elapsed());
    }

    // An empty host lets the test choose a local server: the silent one when the response is empty
    // too, otherwise the one that sends the response.
    void aFailedLoadShowsOneLineThatALaterPageReplaces_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QByteArray>("response");
        QTest::newRow("connection refused") << "127.0.0.1:1" << QByteArray();
        QTest::newRow("unknown host") << "banner.invalid" << QByteArray();
        QTest::newRow("no answer") << "" << QByteArray();
        QTest::newRow("404 with no page")
            << "" << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
        // The body is exactly 21 bytes long, so the load completes; the status alone must make it
        // count as failed.
        QTest::newRow("500 with a page")
            << ""
            << QByteArray(
                   "HTTP/1.1 500 Server Error\r\nContent-Type: text/html\r\n"
                   "Content-Length: 21\r\n\r\n<h1>Server Error</h1>");
    }

    void aFailedLoadShowsOneLineThatALaterPageReplaces() {
        QFETCH(QString, host);
        QFETCH(QByteArray, response);
        BannerServer good(kBannerPage);
        BadServer silent(BadServer::Behaviour::NeverAnswers);
        BannerServer bad(QByteArray{});
        bad.SetRawResponse("/portbanner.asp", response);
        if (host.isEmpty()) host = response.isEmpty() ? silent.Host() : bad.Host();
        ui::TfmIpaddress form(host);
        auto* strip = form.findChild<platform::WebBrowser*>(QStringLiteral("WebBrowser"));
        strip->SetLoadTimeout(std::chrono::seconds(2));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        const auto failure = [strip] {
            return strip->findChild<QLabel*>(QStringLiteral("BannerLine"));
        };
        VERIFY_ON_EVENT_LOOP(LineShown(strip), kEngineTimeoutMs,
                             QStringLiteral("the strip shows no failure"));
        QCOMPARE(failure()->text(), platform::WebBrowser::FailureText());
        QCOMPARE(strip->accessibleDescription(), platform::WebBrowser::FailureText());
        // One line that fits the strip, in the window's colours.
        QVERIFY(failure()->sizeHint().width() < strip->width());
        QVERIFY(failure()->sizeHint().height() < strip->height());
        QCOMPARE(failure()->palette().color(failure()->backgroundRole()),
                 form.palette().color(QPalette::Window));

        // The short time-out was for the failures: on a slow machine (under
        // AddressSanitizer) the good page may take longer than it.
        strip->SetLoadTimeout(std::chrono::milliseconds(kEngineTimeoutMs));
        strip->Navigate(good.Url(QStringLiteral("/portbanner.asp")));
        VERIFY_ON_EVENT_LOOP(!failure()->isVisible(), kEngineTimeoutMs,
                             QStringLiteral("the failure stays over the good page"));
        COMPARE_ON_EVENT_LOOP(StripColour(form), kBannerColour, kEngineTimeoutMs);
        // A screen reader is told of the page again, not of the failure.
        QCOMPARE(strip->accessibleDescription(), QStringLiteral("Web page from ") + good.Host());
    }

    void theEngineWaitsForTheFirstPaint() {
        BannerServer server(kBannerPage);
        ui::TfmIpaddress form(server.Host());
        auto* strip = form.findChild<platform::WebBrowser*>(QStringLiteral("WebBrowser"));
        QSignalSpy started(strip, &platform::WebBrowser::EngineStarted);
        // Something that does not happen: a start on a timer would show here,
        // and a timer not set leaves no sign.
        RunEventLoopFor(100);
        QCOMPARE(started.count(), 0);
        QVERIFY(!strip->View());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const WId window = form.winId();
        COMPARE_ON_EVENT_LOOP(started.count(), 1, kEngineTimeoutMs);
        // The engine's view joins the window as it is: no blink of a new one.
        // A change of native window would come as the view joins, before
        // the page's first frame is on the screen.
        COMPARE_ON_EVENT_LOOP(StripColour(form), kBannerColour, kEngineTimeoutMs);
        QCOMPARE(form.winId(), window);
    }

    // On X11 the icon, the window manager's alone, is sent after the first
    // frame rather than before it; it must still arrive, at every size.
    void theIconFollowsTheFirstPaint() {
        ui::TfmIpaddress form(QStringLiteral("127.0.0.1:1"));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        VERIFY_ON_EVENT_LOOP(!form.windowHandle()->icon().isNull(), 5000,
                             QStringLiteral("the window has no icon"));
        const QList<QSize> sizes = form.windowHandle()->icon().availableSizes();
        for (const int size : {16, 32, 48, 64, 128})
            QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
    }
};

}  // namespace ipblocks::test

IPBLOCKS_TEST_MAIN(ipblocks::test::BannerTest)
#include "BannerTest.moc"
