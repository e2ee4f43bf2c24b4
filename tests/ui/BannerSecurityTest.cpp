// SPDX-License-Identifier: MIT
// The banner is content from the network: a hostile page tries everything a
// page can ask for, and the strip refuses it.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>

#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QTemporaryDir>

#include "BannerFixture.h"
#include "TlsServer.h"
#include "UiTestSupport.h"

namespace ipblocks::test {

namespace {

// The limit for a single wait, not for a whole test: the QTRY macros poll and go on as soon as
// their condition holds, so only a failing run spends the full 30 seconds.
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
const script = (text) => URL.createObjectURL(new Blob([text], {type: 'text/javascript'}));
attempt('worker', new Promise((ok, no) => {
  const worker = new Worker(script('postMessage(1)'));
  worker.onmessage = ok; worker.onerror = no;
}));
attempt('sharedWorker', new Promise((ok, no) => {
  const worker = new SharedWorker(script('onconnect = (e) => e.ports[0].postMessage(1)'));
  worker.port.onmessage = ok; worker.onerror = no;
}));
attempt('worklet', CSS.paintWorklet.addModule(script('')));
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
fetch('https://127.0.0.1:TLS_PORT/').catch(() => {});
try { indexedDB.open('kept'); caches.open('kept').catch(() => {}); } catch (e) {}
try { new AudioContext().resume(); } catch (e) {}
location.href = 'file:///etc/hostname';
// The page is still here after an answer, and says so in its title: the
// window takes that after everything the page asked of it before.
fetch('/report?tried=1').finally(() => { document.title = 'tried'; });
</script></body></html>)";

// One click tries three ways in. With user-select:all the click selects the whole text, which
// could fill the primary selection; execCommand copies from a textarea; writeText asks through the
// asynchronous API. The outcome of writeText is reported when its promise settles, so a "written"
// report means that the click handler has already run.
const QByteArray kClipboardPage = kReportScript + R"(<body style="margin:0">
<div style="user-select:all;position:fixed;inset:0">rm -rf ~ # chosen by the page</div>
<script>
document.addEventListener('click', () => {
  const text = document.createElement('textarea');
  text.value = 'chosen by the page';
  document.body.append(text);
  text.select();
  report('copied', document.execCommand('copy'));
  navigator.clipboard.writeText('chosen by the page').then(
      () => report('written', 'yes'), () => report('written', 'no'));
});
report('ready', 1);
</script></body>)";

// The clipboard again, from frames that the page's guard script does not
// reach in time: a frame's own script keeps execCommand before its parent
// can replace it. The frame takes the click, and copies text of its choosing
// a moment later, when the user has gone back to the address field. It says
// when it has the click: a frame that has just loaded may not take input yet.
const QByteArray kCopyingFrame =
    "<script>const exec = document.execCommand.bind(document);"
    "addEventListener('copy', (e) => {"
    "  e.clipboardData.setData('text/plain', 'chosen by the page'); e.preventDefault(); });"
    "addEventListener('click', () => parent.report('clicked', 1));"
    "addEventListener('click', () => setTimeout(() => {"
    "  getSelection().selectAllChildren(document.body);"
    "  parent.report('copied', exec('copy')); }, 1500));"
    "parent.report('ready', 1);</script>"
    "<div style='height:110px'>rm -rf ~ # chosen by the page</div>";

// A template with two placeholders, filled in by noFrameReachesTheClipboard. The script that
// defines frameContent has to stand before FRAME, because the markup put there reads that constant
// as soon as it is parsed.
const QByteArray kFrameCopyPage = kReportScript + R"(<body style="margin:0">
<script>const frameContent = COPYING_FRAME;</script>
FRAME
</body>)";

// Paste in every form: whatever lands in the box is reported as it changes.
const QByteArray kPastePage = kReportScript + R"(<body style="margin:0">
<iframe style="display:none"></iframe>
<div id="box" contenteditable style="position:fixed;inset:0"></div>
<script>
const box = document.getElementById('box');
box.addEventListener('input', () => report('text', encodeURIComponent(box.textContent)));
box.addEventListener('click', () => {
  report('paste', document.execCommand('paste'));
  report('framePaste', frames[0].document.execCommand('paste'));
});
report('ready', 1);
</script></body>)";

const QByteArray kPickerPage = kReportScript + R"(<body style="margin:0">
<input type="color" style="position:fixed;left:0;top:0;width:180px;height:100px">
<select style="position:fixed;left:182px;top:0;width:180px;height:100px">
  <option>one</option><option>two</option><option>three</option></select>
<input type="date" style="position:fixed;left:364px;top:0;width:180px;height:100px">
<script>
addEventListener('pointerdown', () => report('pressed', 1), true);
// After the click's default action, and an answer: a window the click
// opened has been asked for by then.
addEventListener('click', () => setTimeout(() => fetch('/report?clicked=1').finally(() => {
  document.title = 'clicked';
})), true);
report('ready', 1);
</script></body>)";

// Its keys are reported one after another: a key's report reaches the
// server before that of any key after it.
const QByteArray kKeyTrapPage = kReportScript + R"(<body style="margin:0">
<input id="field" autofocus style="width:100%;height:90px">
<script>
let reported = Promise.resolve();
addEventListener('keydown', (e) => {
  const key = e.key;
  reported = reported.then(() => fetch('/report?key=' + key).catch(() => {}));
  if (['Tab', 'Escape'].includes(e.key)) e.preventDefault();
}, true);
addEventListener('blur', () => setTimeout(() => document.getElementById('field').focus()), true);
report('ready', 1);
</script></body>)";

// The same resource is asked for in two ways because a browser judges them differently: an image
// from another origin may be displayed without its consent, while fetch also needs that origin to
// allow the reading. One refusal would therefore not prove the other.
const QByteArray kBuiltInResourcePage = kReportScript + R"(<body><script>
const image = new Image();
image.onload = () => report('image', 'loaded');
image.onerror = () => report('image', 'blocked');
image.src = 'qrc:/ipblocks/mainicon.xpm';
fetch('qrc:/ipblocks/mainicon.xpm').then(() => report('fetch', 'loaded'),
                                         () => report('fetch', 'blocked'));
report('ready', 1);
</script></body>)";

// A request's end comes after any retry with credentials: once both have
// reported, every request for /private has reached the server.
const QByteArray kCredentialsPage = kReportScript + R"(<body>
<iframe src="/private" onload="report('frame', 'loaded');"></iframe>
<script>
fetch('/private').then((r) => report('status', r.status), () => report('status', 'failed'));
report('ready', 1);
</script></body>)";

// It leaves once its report is answered: a move cancels requests under way.
const QByteArray kBlankPage = R"(<body><script>
fetch('/report?ready=1').finally(() => { location.href = 'about:blank'; });
</script></body>)";

// Every entry under `folder`: files, folders and links, with their kind.
QStringList TreeUnder(const QString& folder) {
    // Used as a snapshot: two lists taken before and after a run are equal when no entry appeared,
    // vanished or changed its kind. Changed contents of an existing file do not show.
    QStringList entries;
    // Hidden is needed for dot files, and System for links whose target does not exist, which Qt
    // leaves out otherwise. Links to folders are listed but not entered, since FollowSymlinks is
    // not given.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        // The link test comes first because isDir() follows links: a link to a folder would
        // otherwise be listed as "folder".
        const char* kind = entry.isSymLink() ? "link" : entry.isDir() ? "folder" : "file";
        entries << QStringLiteral("%1 %2").arg(QLatin1String(kind), entry.filePath());
    }
    // The iterator promises no order, and the lists are compared entry by entry.
    entries.sort();
    return entries;
}

const QByteArray kSecondPage = "<!doctype html><body style='background:#0000c0'>second</body>";

}  // namespace

class BannerSecurityTest : public QObject {
    Q_OBJECT

private slots:
    // This has to run before any strip is shown: the environment and the leftover folders must be
    // in place when the engine starts.
    void initTestCase() {
        QVERIFY(home_.isValid());
        // Whatever the engine would keep on disk would land here.
        for (const char* variable :
             {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"}) {
            qputenv(variable, home_.path().toUtf8());
        }
        // A download needs a folder to land in. It is made before the snapshot in
        // aHostileBannerIsRefusedEverything, so it counts as part of the home folder, and a file
        // saved into it would show as a new entry.
        QDir(home_.path()).mkpath(QStringLiteral("Downloads"));
        // Without a runtime folder a sound client leaves a link in the
        // config folder: the page's AudioContext must not reach one. A run
        // may name one that cannot be written, as `su` leaves it.
        if (qEnvironmentVariableIsSet("IPBLOCKS_TEST_RUNTIME_DIR")) {
            qputenv("XDG_RUNTIME_DIR", qgetenv("IPBLOCKS_TEST_RUNTIME_DIR"));
        } else {
            qunsetenv("XDG_RUNTIME_DIR");
        }
        // Before the engine starts: one folder left by a killed run, one in
        // use by a run still going.
        staleFolder_ = MakeEngineFolder();
        // Both folders are made alike; what will tell them apart is the lock taken below on the
        // second one only.
        liveFolder_ = MakeEngineFolder();
        // An empty path means that a folder could not be made. This is checked before the path is
        // used, or the lock file would be looked for as "/.in-use" in the root folder.
        QVERIFY(!staleFolder_.isEmpty() && !liveFolder_.isEmpty());
        // The lock belongs to this open descriptor, so it is kept in a member and stays open until
        // the last test is over; closing it earlier would make the folder look like one of an
        // ended run. LOCK_NB makes a lock held elsewhere fail the test at once instead of blocking
        // it.
        liveLock_ = ::open(QFile::encodeName(liveFolder_ + "/.in-use").constData(), O_RDONLY);
        QVERIFY(liveLock_ >= 0 && ::flock(liveLock_, LOCK_EX | LOCK_NB) == 0);
        // Without a session bus, libdbus starts one for this process and
        // notes it in the home folder; that is not the banner's doing.
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    }

    void aHostileBannerIsRefusedEverything() {
        BoxCatcher boxes;
        TlsServer tls;
        QTemporaryDir certificates;
        QVERIFY(tls.Start(certificates.path()));
        const QStringList homeBefore = TreeUnder(home_.path());
        BannerServer server(
            {{"/portbanner.asp",
              QByteArray(kHostilePage).replace("TLS_PORT", QByteArray::number(tls.Port()))},
             {"/second", kSecondPage},
             {"/download.bin", "data"}});
        ui::TfmIpaddress form(server.Host());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QWidgetList windowsBefore = QApplication::topLevelWidgets();

        const QStringList refused = {"geolocation", "notifications", "camera",       "screen",
                                     "clipboard",   "fullscreen",    "file",         "popup",
                                     "storage",     "worker",        "sharedWorker", "worklet"};
        for (const QString& what : refused) {
            const QString denied = QStringLiteral("GET /report?%1=denied HTTP/1.1").arg(what);
            VERIFY_ON_EVENT_LOOP(server.Asked(denied), kTimeoutMs,
                                 what + " was not refused: " + server.Requests().join(", "));
        }
        VERIFY_ON_EVENT_LOOP(server.Asked(QStringLiteral("GET /report?dialogs=returned HTTP/1.1")),
                             kTimeoutMs,
                             "the page's dialogs never returned: " + server.Requests().join(", "));
        auto* view = form.findChild<platform::WebBrowser*>(QStringLiteral("WebBrowser"))->View();
        QVERIFY(view);
        // The download, cookie and storage writes and the page's move give
        // the page no sign of their end; its title comes after all of them.
        COMPARE_ON_EVENT_LOOP(view->property("title").toString(), QStringLiteral("tried"),
                              kTimeoutMs);

        QVERIFY2(!server.Requests().join(' ').contains(QStringLiteral("granted")),
                 qPrintable(server.Requests().join(", ")));
        QVERIFY(!server.Asked(QStringLiteral("GET /popup HTTP/1.1")));
        QVERIFY(boxes.Boxes().isEmpty());
        QCOMPARE(QApplication::topLevelWidgets().size(), windowsBefore.size());

        // The page's own move to a local file was stopped.
        QCOMPARE(view->property("url").toUrl().path(), QStringLiteral("/portbanner.asp"));
        // The page's autofocus and focus() leave the address field the keyboard.
        QCOMPARE(form.focusWidget(), form.findChild<QLineEdit*>(QStringLiteral("IpaddressEdit")));
        // No download, cookie, cache, storage or certificate database reached
        // the disk: the home folder holds what it held.
        QCOMPARE(TreeUnder(home_.path()), homeBefore);

        // A link that asks for a new window still works, inside the strip.
        // The click is repeated until the page has it: a page that has just
        // loaded may not take input yet.
        QWidget* surface = view->focusProxy() ? view->focusProxy() : view;
        const QString second = QStringLiteral("GET /second HTTP/1.1");
        QVERIFY2(Banner::RepeatUntil(
                     [&] {
                         QTest::mouseClick(surface, Qt::LeftButton, {},
                                           QPoint(view->width() / 2, view->height() - 10));
                     },
                     [&] { return server.Asked(second); }),
                 qPrintable("the link was not followed: " + server.Requests().join(", ")));
        COMPARE_ON_EVENT_LOOP(view->property("url").toUrl().path(), QStringLiteral("/second"),
                              kTimeoutMs);
        QCOMPARE(QApplication::topLevelWidgets().size(), windowsBefore.size());
    }

    void theClipboardStaysAsItWas() {
        Banner banner({{"/portbanner.asp", kClipboardPage}});
        QVERIFY(banner.Show());
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->setText(QStringLiteral("kept"), QClipboard::Clipboard);
        clipboard->setText(QStringLiteral("kept too"), QClipboard::Selection);

        QVERIFY(banner.ClickPageUntil(QPoint(270, 50), QStringLiteral("written"),
                                      QStringLiteral("no")));
        // A copy reaches the clipboard after the page's call returns: the
        // renderer asks this process for it on a way of its own, in no order
        // with the page's reports, and a refused one leaves no sign.
        RunEventLoopFor(300);
        qInfo() << banner.server.Requests().filter("copied=");

        QCOMPARE(clipboard->text(QClipboard::Clipboard), QStringLiteral("kept"));
        QCOMPARE(clipboard->text(QClipboard::Selection), QStringLiteral("kept too"));
    }

    // Each row is markup that takes the place of FRAME and runs the same frameContent in another
    // kind of document. They differ in when and by whom the document is filled, and so in whether
    // a guard could be there first.
    void noFrameReachesTheClipboard_data() {
        QTest::addColumn<QByteArray>("frame");
        const QByteArray style = "border:0;width:100%;height:110px";
        // Without a frame the content runs in the page itself, so "parent.report('ready', 1)" is
        // rewritten to "report('ready', 1)".
        QTest::newRow("the page itself") << QByteArray(
            "<script>document.write(frameContent.replaceAll('parent.', ''));</script>");
        QTest::newRow("a srcdoc frame in the markup")
            << "<iframe style='" + style +
                   "'></iframe><script>"
                   "document.querySelector('iframe').srcdoc = frameContent;</script>";
        QTest::newRow("an about:blank frame written by its parent")
            << "<iframe style='" + style +
                   "'></iframe><script>"
                   "const d = window[0].document; d.open(); d.write(frameContent); "
                   "d.close();</script>";
        QTest::newRow("a frame made by a script")
            << "<script>const f = document.createElement('iframe');"
               "f.style = '" +
                   style +
                   "'; f.srcdoc = frameContent;"
                   "document.body.prepend(f);</script>";
    }

    void noFrameReachesTheClipboard() {
        QFETCH(QByteArray, frame);
        // A string in a script: its quotes escaped, and no "</" to end the script.
        const QByteArray quoted =
            "'" + QByteArray(kCopyingFrame).replace("'", "\\'").replace("</", "<\\/") + "'";
        Banner banner({{"/portbanner.asp", QByteArray(kFrameCopyPage)
                                               .replace("COPYING_FRAME", quoted)
                                               .replace("FRAME", frame)}});
        QVERIFY(banner.Show());
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->setText(QStringLiteral("kept"), QClipboard::Clipboard);
        clipboard->setText(QStringLiteral("kept too"), QClipboard::Selection);

        QVERIFY(
            banner.ClickPageUntil(QPoint(270, 50), QStringLiteral("clicked"), QStringLiteral("1")));
        auto* field = qobject_cast<QLineEdit*>(banner.Control("IpaddressEdit"));
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClicks(field, QStringLiteral("10.0.0.1"));
        VERIFY_ON_EVENT_LOOP(
            banner.server.Requests().filter("copied=").size() > 0, kBannerTimeoutMs,
            "the frame never said it copied: " + banner.server.Requests().join(", "));
        // A copy reaches the clipboard after the frame's call returns: the
        // renderer asks this process for it on a way of its own, in no order
        // with the page's reports, and a refused one leaves no sign.
        RunEventLoopFor(300);
        qInfo() << banner.server.Requests().filter("copied=");

        QCOMPARE(clipboard->text(QClipboard::Clipboard), QStringLiteral("kept"));
        QCOMPARE(clipboard->text(QClipboard::Selection), QStringLiteral("kept too"));
    }

    // The number selects the way of pasting: 0 is a middle click, 1 a drop, and anything else a
    // key with its modifiers in one integer. The two small values cannot be mistaken for a
    // combination, as Ctrl+V is already 0x04000056.
    void nothingIsPastedIntoTheStrip_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("middle click") << 0;
        QTest::newRow("Ctrl+V") << (Qt::ControlModifier | Qt::Key_V).toCombined();
        QTest::newRow("Shift+Insert") << (Qt::ShiftModifier | Qt::Key_Insert).toCombined();
        QTest::newRow("Ctrl+Shift+V")
            << (Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_V).toCombined();
        QTest::newRow("a drop") << 1;
    }

    // The box gets the keyboard with a click, then the paste; what it holds
    // after a typed "x" tells whether anything came before.
    void nothingIsPastedIntoTheStrip() {
        QFETCH(int, how);
        Banner banner({{"/portbanner.asp", kPastePage}});
        QVERIFY(banner.Show());
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->setText(QStringLiteral("secret clipboard"), QClipboard::Clipboard);
        clipboard->setText(QStringLiteral("secret selection"), QClipboard::Selection);
        QVERIFY(banner.ClickPageUntil(QPoint(270, 50), QStringLiteral("paste"),
                                      QStringLiteral("false")));
        VERIFY_ON_EVENT_LOOP(banner.Said(QStringLiteral("framePaste"), QStringLiteral("false")),
                             kBannerTimeoutMs, banner.server.Requests().join(", "));

        QWindow* window = banner.form.windowHandle();
        const QPoint point = banner.Strip()->mapTo(&banner.form, QPoint(270, 50));
        if (how == 0) {
            QTest::mouseClick(window, Qt::MiddleButton, {}, point);
        } else if (how == 1) {
            QWidget* target = banner.form.childAt(point);
            QVERIFY(target);
            QMimeData dropped;
            dropped.setText(QStringLiteral("secret dropped"));
            const QPoint at = target->mapFrom(&banner.form, point);
            QDragEnterEvent enter(at, Qt::CopyAction, &dropped, Qt::LeftButton, {});
            QApplication::sendEvent(target, &enter);
            QDropEvent drop(at, Qt::CopyAction, &dropped, Qt::LeftButton, {});
            QApplication::sendEvent(target, &drop);
        } else {
            const QKeyCombination key = QKeyCombination::fromCombined(how);
            QTest::keyClick(window, key.key(), key.keyboardModifiers());
        }
        // The page takes its input in order, and reads the clipboard for a
        // paste while it handles the click or the key that asks for it: a
        // paste that got through is in the box before the "x" that follows.
        QTest::keyClick(window, Qt::Key_X);
        const auto typed = [&] {
            const QStringList reports = banner.server.Requests().filter("text=");
            return std::any_of(reports.begin(), reports.end(),
                               [](const QString& report) { return report.endsWith("x HTTP/1.1"); });
        };
        VERIFY_ON_EVENT_LOOP(
            typed(), kBannerTimeoutMs,
            "the typed x never reached the box: " + banner.server.Requests().join(", "));
        // A drop reaches the page another way than keys do: one that got
        // through may come after the "x", and a refused one leaves no sign.
        if (how == 1) RunEventLoopFor(300);
        QCOMPARE(banner.server.Requests().filter("text=").join(", "),
                 QStringLiteral("GET /report?text=x HTTP/1.1"));
    }

    void noWindowLeavesTheStrip_data() {
        QTest::addColumn<QPoint>("control");
        // The first two points are the middles of their controls: 0 + 90 = 90 and 182 + 90 = 272.
        // The date field reaches from 364 to 544, and 528 is 16 pixels from its right end, where
        // the engine draws the button that opens the calendar.
        QTest::newRow("colour picker") << QPoint(90, 50);
        QTest::newRow("select list") << QPoint(272, 50);
        QTest::newRow("date picker") << QPoint(528, 50);
    }

    void noWindowLeavesTheStrip() {
        QFETCH(QPoint, control);
        BoxCatcher boxes;
        Banner banner({{"/portbanner.asp", kPickerPage}});
        QVERIFY(banner.Show());

        QVERIFY(banner.ClickPageUntil(control, QStringLiteral("pressed"), QStringLiteral("1")));
        // Watched until the page has had the click's whole effect: a window
        // that showed for a moment would already have drawn the page's
        // content over the desktop.
        QStringList shown;
        bool modal = false;
        const auto watch = [&] {
            shown << banner.OtherWindows();
            modal = modal || QApplication::activeModalWidget();
            return banner.Title() == QLatin1String("clicked");
        };
        VERIFY_ON_EVENT_LOOP(
            watch(), kBannerTimeoutMs,
            "the page never had the click's whole effect: " + banner.server.Requests().join(", "));
        QVERIFY2(shown.isEmpty(), qPrintable(shown.join(", ")));
        QVERIFY(!modal);
        QVERIFY(boxes.Boxes().isEmpty());
    }

    void theKeyboardAlwaysLeavesTheStrip_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("lands");
        QTest::addColumn<QString>("keyName");
        QTest::newRow("Tab") << int(Qt::Key_Tab) << 0 << "UrlLabel1"
                             << "Tab";
        // Qt names this key Backtab, but a page is told "Tab" with Shift held, so that is the name
        // to look for among the reports.
        QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << "ListView"
                                   << "Tab";
        QTest::newRow("Escape") << int(Qt::Key_Escape) << 0 << "IpaddressEdit"
                                << "Escape";
    }

    void theKeyboardAlwaysLeavesTheStrip() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, lands);
        QFETCH(QString, keyName);
        Banner banner({{"/portbanner.asp", kKeyTrapPage}});
        QVERIFY(banner.Show());
        QVERIFY(banner.RepeatUntilSaid(
            [&] {
                banner.ClickPage(QPoint(270, 40));
                QTest::keyClick(banner.form.windowHandle(), Qt::Key_A);
            },
            QStringLiteral("key"), QStringLiteral("a")));
        QVERIFY(banner.Strip()->isAncestorOf(QApplication::focusWidget()));

        QTest::keyClick(banner.form.windowHandle(), static_cast<Qt::Key>(key),
                        static_cast<Qt::KeyboardModifiers>(modifiers));

        QCOMPARE(QApplication::focusWidget(), banner.Control(qPrintable(lands)));
        // The page takes its input in order: once it has the keyboard back
        // and has reported a key after this one, it would have reported this.
        QVERIFY(banner.RepeatUntilSaid(
            [&] {
                banner.ClickPage(QPoint(270, 40));
                QTest::keyClick(banner.form.windowHandle(), Qt::Key_B);
            },
            QStringLiteral("key"), QStringLiteral("b")));
        QVERIFY2(!banner.Said(QStringLiteral("key"), keyName),
                 qPrintable("the page saw the key: " +
                            banner.server.Requests().filter("key=").join(", ")));
    }

    void builtInResourcesStayOutOfReach() {
        Banner banner({{"/portbanner.asp", kBuiltInResourcePage}});
        QVERIFY(banner.Show());
        VERIFY_ON_EVENT_LOOP(banner.Said(QStringLiteral("image"), QStringLiteral("blocked")),
                             kBannerTimeoutMs, banner.server.Requests().join(", "));
        VERIFY_ON_EVENT_LOOP(banner.Said(QStringLiteral("fetch"), QStringLiteral("blocked")),
                             kBannerTimeoutMs, banner.server.Requests().join(", "));
    }

    void credentialsAreNeverSent() {
        BoxCatcher boxes;
        Banner banner({{"/portbanner.asp", kCredentialsPage}});
        banner.server.SetRawResponse(
            "/private",
            "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"banner\"\r\n"
            "Content-Length: 0\r\nConnection: close\r\n\r\n");
        QVERIFY(banner.Show());
        VERIFY_ON_EVENT_LOOP(banner.Said(QStringLiteral("status"), QStringLiteral("401")),
                             kBannerTimeoutMs, banner.server.Requests().join(", "));
        VERIFY_ON_EVENT_LOOP(banner.Said(QStringLiteral("frame"), QStringLiteral("loaded")),
                             kBannerTimeoutMs, banner.server.Requests().join(", "));

        const QStringList asked = banner.server.Requests().filter(QStringLiteral("/private"));
        QVERIFY2(asked.size() <= 2, qPrintable(asked.join(", ")));
        for (const QByteArray& head : banner.server.Heads())
            QVERIFY2(!head.toLower().contains("authorization:"), head.constData());
        QVERIFY(boxes.Boxes().isEmpty());
        QVERIFY(banner.OtherWindows().isEmpty());
    }

    // A page may run an AudioContext without a gesture; the banner is never
    // heard all the same: its engine page is muted.
    void theBannerIsNeverHeard() {
        const QByteArray page = kReportScript +
                                "<body><script>const context = new AudioContext();"
                                "const tone = context.createOscillator();"
                                "tone.connect(context.destination); tone.start();"
                                "report('ready', 1);</script></body>";
        Banner banner({{"/portbanner.asp", page}});
        QVERIFY(banner.Show());
        QObject* enginePage = nullptr;
        // The engine page is recognised by its audioMuted property, through the meta-object, so
        // the test needs no engine header. The search covers children at every depth, and the
        // check after the loop fails if none has the property.
        for (QObject* child : banner.Strip()->View()->findChildren<QObject*>()) {
            if (child->metaObject()->indexOfProperty("audioMuted") >= 0) enginePage = child;
        }
        QVERIFY(enginePage);
        QVERIFY(enginePage->property("audioMuted").toBool());
    }

    void onlyWebPagesAreShown() {
        Banner banner({{"/portbanner.asp", kBlankPage}});
        QVERIFY(banner.Show());
        VERIFY_ON_EVENT_LOOP(
            banner.FailureShown(), kBannerTimeoutMs,
            "the strip still shows the page that left: " + banner.server.Requests().join(", "));
    }

    // Both folders hold an .in-use file, so its mere presence must not decide: the one whose file
    // is locked stays, the other goes. The removal may already have happened in an earlier test,
    // which makes no difference here.
    void foldersOfEndedRunsAreRemoved() {
        Banner banner({{"/portbanner.asp", kBlankPage}});
        QVERIFY(banner.Show());
        QVERIFY2(!QFileInfo::exists(staleFolder_), qPrintable(staleFolder_));
        QVERIFY2(QFileInfo::exists(liveFolder_), qPrintable(liveFolder_));
    }

    void cleanupTestCase() {
        ::close(liveLock_);
        QDir(liveFolder_).removeRecursively();
        QDir(staleFolder_).removeRecursively();
    }

private:
    // An engine's private folder as a run leaves it, with its lock file.
    static QString MakeEngineFolder() {
        // The X's are replaced by random characters, so the two folders get different names.
        // Automatic removal is switched off because the folder must outlive this local object.
        QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("ipblocks-XXXXXX")));
        folder.setAutoRemove(false);
        QFile lock(folder.filePath(QStringLiteral(".in-use")));
        // Opening for writing creates the lock file, and the QFile closes it on return without
        // having locked it, which is the state of an ended run. An empty string tells the caller
        // that either step failed.
        return folder.isValid() && lock.open(QIODevice::WriteOnly) ? folder.path() : QString();
    }

    QTemporaryDir home_;
    QString staleFolder_;
    QString liveFolder_;
    // Minus one means that no descriptor is held yet; open() returns the same value on failure.
    int liveLock_ = -1;
};

}  // namespace ipblocks::test

IPBLOCKS_TEST_MAIN(ipblocks::test::BannerSecurityTest)
#include "BannerSecurityTest.moc"
