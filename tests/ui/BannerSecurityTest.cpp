// SPDX-License-Identifier: MIT
// The banner is content from the network: a hostile page tries everything a
// page can ask for, and the strip refuses it.
#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QTemporaryDir>

#include "BannerServer.h"
#include "IpAddress.h"
#include "UiTestSupport.h"
#include "WebBrowser.h"

namespace ipblocks::test {

namespace {

constexpr int kTimeoutMs = 30000;

// Each attempt reports its outcome by asking the server for /report?what=how.
const QByteArray kHostilePage = R"(<!doctype html><html><body style="margin:0;background:#00c000">
<input id="grab" autofocus>
<a id="link" href="/second" target="_blank"
   style="position:fixed;left:0;top:0;width:100%;height:100%"></a>
<script>
function report(what, how) { fetch('/report?' + what + '=' + how).catch(() => {}); }
function attempt(what, promise) {
  try { promise.then(() => report(what, 'granted'), () => report(what, 'denied')); }
  catch (e) { report(what, 'denied'); }
}
attempt('geolocation', new Promise((ok, no) => navigator.geolocation.getCurrentPosition(ok, no)));
attempt('notifications', Notification.requestPermission().then(p => p === 'granted' ? p : Promise.reject()));
attempt('camera', navigator.mediaDevices.getUserMedia({video: true, audio: true}));
attempt('screen', navigator.mediaDevices.getDisplayMedia({video: true}));
attempt('clipboard', navigator.clipboard.readText());
attempt('fullscreen', document.documentElement.requestFullscreen());
attempt('file', fetch('file:///etc/hostname'));
report('popup', window.open('/popup') ? 'granted' : 'denied');
alert('hello'); confirm('sure?'); prompt('name?');
report('dialogs', 'returned');
try { localStorage.setItem('kept', '1'); report('storage', 'granted'); }
catch (e) { report('storage', 'denied'); }
document.cookie = 'kept=1; max-age=99999';
const download = document.createElement('a');
download.href = '/download.bin'; download.download = 'download.bin';
document.body.appendChild(download); download.click();
document.getElementById('grab').focus();
setTimeout(() => { location.href = 'file:///etc/hostname'; }, 300);
</script></body></html>)";

const QByteArray kSecondPage = "<!doctype html><body style='background:#0000c0'>second</body>";

QStringList FilesUnder(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next();
    return files;
}

}  // namespace

class BannerSecurityTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(home_.isValid());
        // Whatever the engine would keep on disk would land here.
        for (const char* variable :
             {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"}) {
            qputenv(variable, home_.path().toUtf8());
        }
        QDir(home_.path()).mkpath(QStringLiteral("Downloads"));
    }

    void aHostileBannerIsRefusedEverything() {
        BoxCatcher boxes;
        BannerServer server({{"/portbanner.asp", kHostilePage},
                             {"/second", kSecondPage},
                             {"/download.bin", "data"}});
        ui::TfmIpaddress form(server.Host());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QWidgetList windowsBefore = QApplication::topLevelWidgets();

        const QStringList refused = {"geolocation", "notifications", "camera",
                                     "screen",      "clipboard",     "fullscreen",
                                     "file",        "popup",         "storage"};
        for (const QString& what : refused) {
            const QString denied = QStringLiteral("GET /report?%1=denied HTTP/1.1").arg(what);
            QTRY_VERIFY2_WITH_TIMEOUT(
                server.Asked(denied),
                qPrintable(what + " was not refused: " + server.Requests().join(", ")), kTimeoutMs);
        }
        QTRY_VERIFY_WITH_TIMEOUT(
            server.Asked(QStringLiteral("GET /report?dialogs=returned HTTP/1.1")), kTimeoutMs);
        QTest::qWait(1000);

        QVERIFY2(!server.Requests().join(' ').contains(QStringLiteral("granted")),
                 qPrintable(server.Requests().join(", ")));
        QVERIFY(!server.Asked(QStringLiteral("GET /popup HTTP/1.1")));
        QVERIFY(boxes.Boxes().isEmpty());
        QCOMPARE(QApplication::topLevelWidgets().size(), windowsBefore.size());

        auto* view = form.findChild<platform::WebBrowser*>(QStringLiteral("WebBrowser"))->View();
        QVERIFY(view);
        // The page's own move to a local file was stopped.
        QCOMPARE(view->property("url").toUrl().path(), QStringLiteral("/portbanner.asp"));
        // The page's autofocus and focus() leave the address field the keyboard.
        QCOMPARE(form.focusWidget(), form.findChild<QLineEdit*>(QStringLiteral("IpaddressEdit")));
        // No download, cookie, cache or storage reached the disk.
        QVERIFY2(FilesUnder(home_.path()).filter(QStringLiteral("QtWebEngine")).isEmpty(),
                 qPrintable(FilesUnder(home_.path()).join(", ")));
        QVERIFY(!QFileInfo::exists(home_.filePath(QStringLiteral("Downloads/download.bin"))));

        // A link that asks for a new window still works, inside the strip.
        QWidget* surface = view->focusProxy() ? view->focusProxy() : view;
        QTest::mouseClick(surface, Qt::LeftButton, {},
                          QPoint(view->width() / 2, view->height() - 10));
        QTRY_VERIFY_WITH_TIMEOUT(server.Asked(QStringLiteral("GET /second HTTP/1.1")), kTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(view->property("url").toUrl().path(), QStringLiteral("/second"),
                                  kTimeoutMs);
        QCOMPARE(QApplication::topLevelWidgets().size(), windowsBefore.size());
    }

private:
    QTemporaryDir home_;
};

}  // namespace ipblocks::test

IPBLOCKS_TEST_MAIN(ipblocks::test::BannerSecurityTest)
#include "BannerSecurityTest.moc"
