// SPDX-License-Identifier: MIT
// Whatever the banner's scripts do, the window's own process neither grows
// nor stalls, and a page that takes too much is stopped.
#include <malloc.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>

#include "BannerFixture.h"
#include "TlsServer.h"
#include "UiTestSupport.h"

namespace ipblocks::test {

namespace {

const QByteArray kCalmPage = kReportScript + "<body><script>report('ready', 1);</script></body>";

// A field of /proc/self/status, in kB.
qint64 OwnMemory(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(static_cast<qsizetype>(qstrlen(field)))
                .trimmed()
                .split(' ')[0]
                .toLongLong();
    }
    return -1;
}

// Starts a new peak for VmHWM.
void ResetPeakMemory() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

// What the C library's heaps hold from the system, in kB: memory freed into
// them stays this process's until a trim hands it back.
qint64 HeapMemory() {
    return static_cast<qint64>(mallinfo2().arena / 1024);
}

// How long the window's own memory may take to settle after a page's
// renderer ended, on a loaded machine. A wait reports its own failure well
// before Qt Test's watchdog (five minutes a test) ends the run.
constexpr int kSettleTimeoutMs = 60000;
constexpr qint64 kLastingKilobytes = 8 * 1024;

// Waits until the window's own memory `field` is less than 8 MB above
// `before`; `lasting` is the last reading, above `before`.
[[nodiscard]] bool Settles(const char* field, qint64 before, qint64& lasting) {
    return WaitOnEventLoop(
        [&] { return (lasting = OwnMemory(field) - before) < kLastingKilobytes; },
        kSettleTimeoutMs);
}

// What the engine does after a page's first "ready" report (its caches, the
// first frames) gives no sign of its end: a memory reading before it is over
// would count it as the hostile page's.
constexpr int kEngineStartMs = 500;

// Everything written to this process's standard error while it lives.
class StandardErrorCapture {
public:
    StandardErrorCapture() {
        if (!file_.open()) return;
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        ::dup2(file_.handle(), STDERR_FILENO);
    }
    ~StandardErrorCapture() { Restore(); }

    QByteArray Text() {
        Restore();
        file_.seek(0);
        return file_.readAll();
    }

private:
    void Restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
    }

    QTemporaryFile file_;
    int saved_ = -1;
};

// Every click reports itself and fires a file picker, a colour picker and
// five downloads: three links with `download`, an attachment loaded into a
// frame and one in a new window. The page guard refuses the pickers and the
// links; the engine makes its record of an attachment before the program is
// asked.
const QByteArray kStormPage = kReportScript + R"(<body style="margin:0">
<input id="file" type="file" style="position:fixed;left:0;top:0;width:90px">
<input id="colour" type="color" style="position:fixed;left:100px;top:0;width:90px">
<iframe name="sink" style="display:none"></iframe>
<script>
let clicks = 0;
let n = 0;
const picker = (input) => {
  try { input.showPicker(); } catch (e) { input.click(); }
};
addEventListener('click', () => {
  report('click', ++clicks);
  picker(document.getElementById('file'));
  picker(document.getElementById('colour'));
  for (let i = 0; i < 3; ++i) {
    const link = document.createElement('a');
    link.href = '/download.bin?' + ++n;
    link.download = 'saved' + n + '.bin';
    link.click();
  }
  frames.sink.location = '/attachment?' + ++n;
  window.open('/attachment?' + ++n);
}, true);
report('ready', 1);
</script></body>)";

// A page's colour dialogs, counted as they are made.
class ColourDialogCounter : public QObject {
public:
    ColourDialogCounter() { qApp->installEventFilter(this); }
    int Made() const { return made_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Polish && watched->inherits("QColorDialog")) ++made_;
        return false;
    }

private:
    int made_ = 0;
};

// Each click opens a new window on a download, which the strip follows.
const QByteArray kDownloadWindowsPage = kReportScript + R"(<body><script>
let clicks = 0;
addEventListener('click', () => {
  report('click', ++clicks);
  window.open('/attachment?' + clicks);
}, true);
report('ready', 1);
</script></body>)";

const QByteArray kAttachment =
    "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
    "Content-Disposition: attachment; filename=\"saved.bin\"\r\n"
    "Content-Length: 4\r\nConnection: close\r\n\r\ndata";

// Every 5 ms a timer asks for 20 new windows with `open` (a call that
// takes the address, from the page or from the frame its markup makes),
// none of them after a gesture. A click makes the next one the user's,
// which the strip follows: to this same page, whose storm starts again.
// Each second the page says how many it asked for.
QByteArray PopupStormPage(const QByteArray& open) {
    return kReportScript + R"(<body><iframe></iframe><script>
let clicks = 0;
let n = 0;
addEventListener('click', () => report('click', ++clicks), true);
setInterval(() => {
  for (let i = 0; i < 20; ++i) )" +
           open + R"(('/popups?' + ++n);
}, 5);
setInterval(() => report('asked', n), 1000);
report('ready', 1);
</script></body>)";
}

// A message is copied a few times on its way in before the page is stopped.
constexpr int kMessagePeakMegabytes = 48;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

}  // namespace

class BannerLimitsTest : public QObject {
    Q_OBJECT

private slots:
    void theWindowNeitherGrowsNorStalls_data() {
        QTest::addColumn<QByteArray>("page");
        // How far the window's memory may rise for a moment: a blob arrives
        // whole before the window sees its memory grow past the cap (32 MB):
        // one blob of 64 MB beyond it.
        QTest::addColumn<int>("peakMegabytes");
        QTest::newRow("console message of 256 million characters")
            << QByteArray("<script>console.log('x'.repeat(2 ** 28) + '!');</script>")
            << kMessagePeakMegabytes;
        QTest::newRow("uncaught error of 64 million characters")
            << QByteArray("<script>throw new Error('x'.repeat(2 ** 26) + '!');</script>")
            << kMessagePeakMegabytes;
        QTest::newRow("console flood")
            << QByteArray("<script>for (let i = 0; i < 300000; ++i) console.error(i);</script>")
            << kMessagePeakMegabytes;
        QTest::newRow("script dialog flood")
            << QByteArray("<script>for (let i = 0; i < 30000; ++i) alert(i), confirm(i);</script>")
            << kMessagePeakMegabytes;
        // What a page keeps in storage lives in this process, not in its
        // renderer: 64 MB blobs every 400 ms, 32 MB IndexedDB records and
        // Cache API entries, from the page and from a frame of its own.
        const QByteArray blobs =
            "const kept = []; setInterval(() => kept.push(new w.Blob("
            "[new Uint8Array(2 ** 26).fill(1)])), 400);";
        QTest::newRow("blobs") << "<script>const w = window;" + blobs + "</script>" << 112;
        QTest::newRow("blobs from a bare frame")
            << "<iframe></iframe><script>const w = window[0];" + blobs + "</script>" << 112;
        QTest::newRow("IndexedDB")
            << QByteArray(
                   "<script>const open = indexedDB.open('kept'); let n = 0;"
                   "open.onupgradeneeded = () => open.result.createObjectStore('s');"
                   "open.onsuccess = () => setInterval(() => open.result.transaction('s', "
                   "'readwrite')"
                   ".objectStore('s').put(new Uint8Array(2 ** 25).fill(1), n++), 300);</script>")
            << 8;
        QTest::newRow("Cache API")
            << QByteArray(
                   "<script>let n = 0; caches.open('kept').then((cache) => setInterval(() =>"
                   " cache.put('/k' + n++, new Response(new Uint8Array(2 ** 25).fill(1))), 300));"
                   "</script>")
            << 8;
        QTest::newRow("session storage from a bare frame")
            << QByteArray(
                   "<iframe></iframe><script>let n = 0; setInterval(() => { try {"
                   " window[0].sessionStorage.setItem('k' + n++, 'x'.repeat(2 ** 20)); } catch (e) "
                   "{} },"
                   " 20);</script>")
            << 8;
        QTest::newRow("worker console")
            << QByteArray(
                   "<script>new Worker(URL.createObjectURL(new Blob(["
                   "\"console.log('x'.repeat(2 ** 26) + '!')\"])));</script>")
            << kMessagePeakMegabytes;
    }

    void theWindowNeitherGrowsNorStalls() {
        QFETCH(QByteArray, page);
        QFETCH(int, peakMegabytes);
        if (kSanitized && peakMegabytes > kMessagePeakMegabytes) {
            QSKIP(
                "AddressSanitizer serves every allocation, the engine's too, and this "
                "process's memory says nothing of what a page keeps: the watch on it is off");
        }
        if (kSanitized) peakMegabytes = kMessagePeakMegabytes;
        Banner banner({{"/portbanner.asp", kCalmPage}, {"/hostile", page}});
        QVERIFY(banner.Show());
        RunEventLoopFor(kEngineStartMs);
        ResetPeakMemory();
        const qint64 before = OwnMemory("VmRSS:");
        const qint64 heapBefore = HeapMemory();

        banner.Strip()->Navigate(banner.server.Url(QStringLiteral("/hostile")));
        const qint64 delay = LongestEventLoopDelay(3000);
        const qint64 growth = OwnMemory("VmHWM:") - before;
        const qint64 kept = OwnMemory("VmRSS:") - before;
        qInfo(
            "own peak memory grew by %lld kB and stays %lld kB above where it was;"
            " longest event loop delay %lld ms",
            growth, kept, delay);

        QVERIFY(banner.server.Asked(QStringLiteral("GET /hostile HTTP/1.1")));
        QVERIFY2(delay < 500, qPrintable(QStringLiteral("event loop held up %1 ms").arg(delay)));
        QVERIFY(banner.OtherWindows().isEmpty());
        QVERIFY2(growth < peakMegabytes * 1024,
                 qPrintable(QStringLiteral("grew by %1 kB").arg(growth)));
        if (kSanitized) return;  // freed memory stays in AddressSanitizer's quarantine
        // What lasts, while the page goes on: on a busy machine a blob can be
        // on its way through this process when the first reading is taken,
        // and draining one took 29 s at a load of 6 on two cores.
        qint64 lasting = kept;
        QVERIFY2(Settles("VmRSS:", before, lasting),
                 qPrintable(QStringLiteral("kept %1 kB").arg(lasting)));
        // Nor does a page's memory wait in the C library's heaps for a trim
        // that may come before the engine frees it: large blocks, such as a
        // blob's, are given back as they are freed.
        const qint64 heapGrowth = HeapMemory() - heapBefore;
        qInfo("own memory settled %lld kB above where it was; the heaps grew by %lld kB", lasting,
              heapGrowth);
        QVERIFY2(heapGrowth < kLastingKilobytes,
                 qPrintable(QStringLiteral("the heaps grew by %1 kB").arg(heapGrowth)));
    }

    // On a desktop the program's standard error goes to the session's log:
    // what the engine would say of each of a page's failed loads (a bad
    // certificate here) is the page's to repeat without end.
    void thePageWritesNothingToTheLog() {
        TlsServer tls;
        QTemporaryDir certificates;
        QVERIFY(tls.Start(certificates.path()));
        const QByteArray page = kReportScript +
                                "<body><script>(async () => { for (let n = 0; n < 300; n += 30)"
                                " await Promise.allSettled(Array.from({length: 30}, (_, i) =>"
                                " fetch('https://127.0.0.1:" +
                                QByteArray::number(tls.Port()) +
                                "/' + (n + i))));"
                                " report('done', 1); })();</script></body>";
        Banner banner({{"/portbanner.asp", kCalmPage}, {"/hostile", page}});
        QVERIFY(banner.Show());

        StandardErrorCapture capture;
        banner.Strip()->Navigate(banner.server.Url(QStringLiteral("/hostile")));
        VERIFY_ON_EVENT_LOOP(banner.Said(QStringLiteral("done"), QStringLiteral("1")),
                             kBannerTimeoutMs, banner.server.Requests().join(", "));
        // The engine writes its lines from other threads: the last may still
        // be on its way, and one that was not written leaves no sign.
        RunEventLoopFor(300);
        const QByteArray written = capture.Text();
        QVERIFY2(written.size() < 1024, written.left(600).constData());
    }

    void pickersAndDownloadLinksAreRefusedInThePage_data() {
        // Markup, and a script that sets off a colour picker or a download
        // when the user's click has reached the page.
        QTest::addColumn<QByteArray>("markup");
        QTest::addColumn<QByteArray>("act");
        const QByteArray cover = "style=\"position:fixed;left:0;top:0;width:100%;height:100%\"";
        const QByteArray colour =
            "const input = document.createElement('input');"
            "input.type = 'color';";
        const QByteArray link =
            "const link = document.createElement('a');"
            "link.href = '/download.bin'; link.download = 'saved.bin';";
        QTest::newRow("the user clicks a colour input")
            << "<input type=\"color\" " + cover + ">" << QByteArray();
        QTest::newRow("showPicker") << QByteArray()
                                    << colour +
                                           "document.body.append(input);"
                                           "input.showPicker();";
        QTest::newRow("click() on an input out of the document")
            << QByteArray() << colour + "input.click();";
        QTest::newRow("a click dispatched to an input out of the document")
            << QByteArray() << colour + "input.dispatchEvent(new MouseEvent('click'));";
        QTest::newRow("a click bubbling up to a label out of the document")
            << QByteArray()
            << colour +
                   "const label = document.createElement('label'); const text = "
                   "document.createElement('span'); label.append(text, input);"
                   "text.dispatchEvent(new MouseEvent('click', {bubbles: true}));";
        QTest::newRow("click() through a bare frame's own functions")
            << QByteArray("<iframe></iframe>")
            << colour + "frames[0].HTMLElement.prototype.click.call(input);";
        QTest::newRow("the user clicks an input in a closed shadow root")
            << "<div id=\"host\" " + cover +
                   "></div><script>document.getElementById('host').attachShadow({mode: "
                   "'closed'}).innerHTML = '<input type=\"color\" "
                   "style=\"width:100vw;height:100vh\">';</script>"
            << QByteArray();
        QTest::newRow("the user clicks a download link")
            << "<a href=\"/download.bin\" download " + cover + "></a>" << QByteArray();
        QTest::newRow("click() on a download link out of the document")
            << QByteArray() << link + "link.click();";
        QTest::newRow("a click bubbling up to a download link out of the document")
            << QByteArray()
            << link +
                   "const image = document.createElement('img'); link.append(image);"
                   "image.dispatchEvent(new MouseEvent('click', {bubbles: true}));";
    }

    // The engine is never asked: no colour dialog is made, and no download
    // starts, whichever way the page sets one off.
    void pickersAndDownloadLinksAreRefusedInThePage() {
        QFETCH(QByteArray, markup);
        QFETCH(QByteArray, act);
        const QByteArray page = kReportScript + "<body style=\"margin:0\">" + markup +
                                "<script>let acted = false;"
                                "addEventListener('click', () => {"
                                " report('click', 1); if (acted) return; acted = true;"
                                " try { " +
                                act +
                                " } catch (e) {} report('acted', 1);"
                                // After the click's own default action, and
                                // after a round trip through the window's
                                // process: the picker or the download would
                                // have been asked for by then.
                                " setTimeout(() => fetch('/report?tried=1').finally(() => {"
                                "  document.title = 'tried'; })); });"
                                "report('ready', 1);</script></body>";
        ColourDialogCounter colourDialogs;
        Banner banner({{"/portbanner.asp", page}});
        QVERIFY(banner.Show());

        QVERIFY(
            banner.ClickPageUntil(QPoint(400, 50), QStringLiteral("acted"), QStringLiteral("1")));
        // The window has the page's new title once the engine has taken
        // every message the page sent before it.
        COMPARE_ON_EVENT_LOOP(banner.Title(), QStringLiteral("tried"), kBannerTimeoutMs);
        QCOMPARE(colourDialogs.Made(), 0);
        QVERIFY2(!banner.server.Requests().join(' ').contains(QStringLiteral("/download.bin")),
                 qPrintable(banner.server.Requests().join(", ")));
    }

    // A page that fires pickers and downloads on every click, shown again
    // and again, leaves nothing behind in the window's own memory once its
    // renderer has ended: whatever a picker or a download would have made
    // is gone when the page is. The renderer ends once, at the end, as in
    // the program, which loads nothing in a strip whose renderer ended (a
    // page loaded there again was seen, now and then, to run without its
    // guard: the engine does not always give a renderer it starts anew the
    // page's scripts).
    void aStormOfPickersAndDownloadsLeavesNothing() {
        if (kSanitized) QSKIP("freed memory stays in AddressSanitizer's quarantine");
        constexpr int kRounds = 4;
        constexpr int kClicksEachRound = 75;
        Banner banner({{"/portbanner.asp", kCalmPage}, {"/storm", kStormPage}});
        banner.server.SetRawResponse("/attachment", kAttachment);
        ColourDialogCounter colourDialogs;
        QVERIFY(banner.Show());
        RunEventLoopFor(kEngineStartMs);
        const qint64 before = OwnMemory("RssAnon:");
        qint64 highest = before;

        const QString ready = QStringLiteral("GET /report?ready=1 HTTP/1.1");
        // Each round's page counts its clicks from 1: how many pages have
        // said click `n`.
        const auto clickSaid = [&](int n) {
            return banner.server.Requests().count(
                QStringLiteral("GET /report?click=%1 HTTP/1.1").arg(n));
        };
        const auto lastClickSaid = [&] {
            const QStringList said = banner.server.Requests().filter(QStringLiteral("?click="));
            return said.value(said.size() - 1, QStringLiteral("none"));
        };
        for (int round = 1; round <= kRounds; ++round) {
            if (round > 1) {
                // The storm page goes, as a page that moves on leaves it.
                const qsizetype calmBefore = banner.server.Requests().count(ready);
                banner.Strip()->Navigate(banner.server.Url(QStringLiteral("/portbanner.asp")));
                VERIFY_ON_EVENT_LOOP(
                    banner.server.Requests().count(ready) > calmBefore, kBannerTimeoutMs,
                    QStringLiteral("round %1: the calm page never said it was ready").arg(round));
            }
            const qsizetype readyBefore = banner.server.Requests().count(ready);
            const qsizetype firstBefore = clickSaid(1);
            const qsizetype lastBefore = clickSaid(kClicksEachRound);
            banner.Strip()->Navigate(banner.server.Url(QStringLiteral("/storm")));
            VERIFY_ON_EVENT_LOOP(
                banner.server.Requests().count(ready) > readyBefore, kBannerTimeoutMs,
                QStringLiteral("round %1: the storm page never said it was ready").arg(round));
            // The first click of each page is repeated until the page has it.
            QVERIFY2(Banner::RepeatUntil([&] { banner.ClickPage(QPoint(400, 50)); },
                                         [&] { return clickSaid(1) > firstBefore; }),
                     qPrintable(QStringLiteral("round %1: the page never had a click").arg(round)));
            for (int click = 1; click < kClicksEachRound; ++click) {
                banner.ClickPage(QPoint(400, 50));
                RunEventLoopFor(40);  // clicks paced as a quick user's, not a wait
            }
            VERIFY_ON_EVENT_LOOP(
                clickSaid(kClicksEachRound) > lastBefore, kBannerTimeoutMs,
                QStringLiteral("round %1: the page said only %2").arg(round).arg(lastClickSaid()));
            highest = std::max(highest, OwnMemory("RssAnon:"));
        }
        // The renderer ends, as the window's limits would end it.
        QVERIFY(EndRenderer(banner));
        VERIFY_ON_EVENT_LOOP(banner.FailureShown(), kBannerTimeoutMs,
                             QStringLiteral("the strip still shows a page after its "
                                            "renderer ended"));

        const QStringList asked = banner.server.Requests();
        const qsizetype attachments = asked.filter(QStringLiteral("GET /attachment")).size();
        qint64 lasting = OwnMemory("RssAnon:") - before;
        qInfo(
            "%d clicks made %lld attachment requests and %d colour dialogs; own anonymous memory "
            "%lld kB before, at most %lld kB above after a round, %lld kB above as the last "
            "renderer ended",
            kRounds * kClicksEachRound, static_cast<long long>(attachments), colourDialogs.Made(),
            before, highest - before, lasting);
        // What lasts: the engine lets go of a page's things a while after
        // its renderer ended, later on a busy machine.
        QVERIFY2(Settles("RssAnon:", before, lasting),
                 qPrintable(QStringLiteral("kept %1 kB").arg(lasting)));
        qInfo("own anonymous memory settled %lld kB above where it was", lasting);
        QVERIFY(banner.OtherWindows().isEmpty());
        // The page's own pickers and download links never reached the engine.
        QCOMPARE(colourDialogs.Made(), 0);
        QVERIFY(asked.filter(QStringLiteral("GET /download.bin")).isEmpty());
        // One download record or dialog is small: none may stay at all (the
        // last dialog goes a moment after it was made).
        QStringList kept;
        VERIFY_ON_EVENT_LOOP(
            (kept = Kept(banner)).isEmpty(), 10000,
            QStringLiteral("%1 kept: %2").arg(kept.size()).arg(kept.mid(0, 3).join(", ")));
    }

    // A renderer that ends takes what the page had under way with it: a
    // navigation it started does not go on in a renderer started anew, which
    // the engine does not always give the page's guard.
    void aRendererThatEndsTakesItsNavigationWithIt() {
        Banner banner({{"/portbanner.asp", kCalmPage}, {"/next", kCalmPage}});
        banner.server.Hold("/next");
        QVERIFY(banner.Show());
        banner.Strip()->Navigate(banner.server.Url(QStringLiteral("/next")));
        VERIFY_ON_EVENT_LOOP(banner.server.Asked(QStringLiteral("GET /next HTTP/1.1")),
                             kBannerTimeoutMs, banner.server.Requests().join(", "));
        QVERIFY(EndRenderer(banner));
        VERIFY_ON_EVENT_LOOP(banner.FailureShown(), kBannerTimeoutMs,
                             QStringLiteral("the strip still shows a page after its renderer "
                                            "ended"));
        VERIFY_ON_EVENT_LOOP(banner.server.HeldClosed(), 10000,
                             QStringLiteral("the navigation under way still waits for its page"));
        QVERIFY(banner.FailureShown());
    }

    // New windows on downloads, followed in the strip, then a renderer that
    // ends and a window that goes, again and again: the engine goes on
    // without touching memory it has freed. Freed memory is filled, so that
    // whatever still reads it fails at once.
    void downloadsInNewWindowsLeaveTheEngineWhole() {
        if (kSanitized) QSKIP("AddressSanitizer's allocator ignores the fill");
        constexpr int kRounds = 25;
        constexpr int kClicksEachRound = 30;
        const QString ready = QStringLiteral("GET /report?ready=1 HTTP/1.1");
        mallopt(M_PERTURB, 0xa5);
        const auto noFill = qScopeGuard([] { mallopt(M_PERTURB, 0); });
        for (int round = 1; round <= kRounds; ++round) {
            Banner banner({{"/portbanner.asp", kCalmPage}, {"/downloads", kDownloadWindowsPage}});
            banner.server.SetRawResponse("/attachment", kAttachment);
            QVERIFY(banner.Show());
            banner.Strip()->Navigate(banner.server.Url(QStringLiteral("/downloads")));
            VERIFY_ON_EVENT_LOOP(banner.server.Requests().count(ready) == 2, kBannerTimeoutMs,
                                 QStringLiteral("round %1: ready %2 times")
                                     .arg(round)
                                     .arg(banner.server.Requests().count(ready)));
            QVERIFY(banner.ClickPageUntil(QPoint(400, 50), QStringLiteral("click"),
                                          QStringLiteral("1")));
            for (int click = 1; click < kClicksEachRound; ++click) {
                banner.ClickPage(QPoint(400, 50));
                RunEventLoopFor(20);  // clicks paced as a quick user's, not a wait
            }
            VERIFY_ON_EVENT_LOOP(
                !banner.server.Requests().filter(QStringLiteral("GET /attachment")).isEmpty(),
                kBannerTimeoutMs,
                QStringLiteral("round %1: no attachment asked for: %2")
                    .arg(round)
                    .arg(banner.server.Requests().join(", ")));
            QVERIFY(EndRenderer(banner));
            VERIFY_ON_EVENT_LOOP(banner.FailureShown(), kBannerTimeoutMs,
                                 QStringLiteral("round %1: the strip still shows a page after its "
                                                "renderer ended")
                                     .arg(round));
        }
        Banner after({{"/portbanner.asp", kCalmPage}});
        QVERIFY(after.Show());
    }

    void aPopupStormLeavesNothing_data() {
        QTest::addColumn<QByteArray>("open");
        QTest::addColumn<bool>("clicks");
        const QByteArray open = "window.open";
        QTest::newRow("no clicks") << open << false;
        QTest::newRow("clicks") << open << true;
        // Three arguments make it window.open.
        QTest::newRow("document.open")
            << QByteArray("((url) => document.open(url, '', ''))") << false;
        QTest::newRow("a bare frame's window.open") << QByteArray("window[0].open") << false;
    }

    // Windows a page's scripts ask for by themselves are refused, thousands
    // a second, while the user clicks and while nobody does, and the
    // window's own memory settles where it was. The engine keeps about 4 kB
    // of each window it refuses for as long as the program runs: the page's
    // guard refuses them before the engine is asked.
    void aPopupStormLeavesNothing() {
        QFETCH(QByteArray, open);
        QFETCH(bool, clicks);
        if (kSanitized) QSKIP("freed memory stays in AddressSanitizer's quarantine");
        Banner banner({{"/portbanner.asp", kCalmPage}, {"/popups", PopupStormPage(open)}});
        QVERIFY(banner.Show());
        RunEventLoopFor(kEngineStartMs);
        const qint64 before = OwnMemory("RssAnon:");

        banner.Strip()->Navigate(banner.server.Url(QStringLiteral("/popups")));
        const QString ready = QStringLiteral("GET /report?ready=1 HTTP/1.1");
        VERIFY_ON_EVENT_LOOP(banner.server.Requests().count(ready) > 1, kBannerTimeoutMs,
                             QStringLiteral("the storm page never said it was ready"));
        qint64 highest = before;
        // Four seconds of it, with a click every 40 ms or none; then, with
        // clicks, until one of them has opened its window (a loaded core
        // takes its time).
        const auto followed = [&] { return banner.server.Requests().count(ready) > 2; };
        QElapsedTimer storm;
        storm.start();
        while (!storm.hasExpired(4000) ||
               (clicks && !followed() && !storm.hasExpired(kBannerTimeoutMs))) {
            if (clicks && !storm.hasExpired(4000)) banner.ClickPage(QPoint(400, 50));
            RunEventLoopFor(40);
            highest = std::max(highest, OwnMemory("RssAnon:"));
        }
        // The renderer ends, if the window's limits have not ended it yet.
        if (!banner.FailureShown()) QVERIFY(EndRenderer(banner) || banner.FailureShown());
        VERIFY_ON_EVENT_LOOP(banner.FailureShown(), kBannerTimeoutMs,
                             QStringLiteral("the strip still shows a page after its renderer "
                                            "ended"));
        qint64 lasting = OwnMemory("RssAnon:") - before;
        const QStringList asked = banner.server.Requests().filter(QStringLiteral("?asked="));
        qInfo(
            "own anonymous memory %lld kB before, at most %lld kB above during the storm, "
            "%lld kB above as the renderer ended; %lld pages shown, the last one asked: %s",
            before, highest - before, lasting,
            static_cast<long long>(banner.server.Requests().count(ready)),
            qPrintable(asked.value(asked.size() - 1)));
        QVERIFY2(Settles("RssAnon:", before, lasting),
                 qPrintable(QStringLiteral("kept %1 kB").arg(lasting)));
        qInfo("own anonymous memory settled %lld kB above where it was", lasting);
        QVERIFY(banner.OtherWindows().isEmpty());
        // The user's clicks still open their windows, in the strip.
        if (clicks) QVERIFY2(followed(), "no click opened its window");
    }

    void aPageThatTakesTooMuchIsStopped_data() {
        QTest::addColumn<QByteArray>("page");
        QTest::newRow("memory") << QByteArray(
            "<script>const kept = []; setInterval(() => {"
            " for (let i = 0; i < 10; ++i) kept.push(new Uint8Array(1e7).fill(1));"
            " }, 10);</script>");
        // Frames a page writes into its markup escape the guard script.
        QTest::newRow("a large message from a bare frame") << QByteArray(
            "<iframe></iframe><script>"
            "window[0].console.log('x'.repeat(2 ** 20) + '!');</script>");
        QTest::newRow("a flood of messages from a bare frame") << QByteArray(
            "<iframe></iframe><script>const log = window[0].console.log;"
            " setInterval(() => { for (let i = 0; i < 100; ++i) log(i); }, 10);</script>");
    }

    void aPageThatTakesTooMuchIsStopped() {
        QFETCH(QByteArray, page);
        Banner banner({{"/portbanner.asp", kCalmPage}, {"/hostile", page}});
        QVERIFY(banner.Show());

        banner.Strip()->Navigate(banner.server.Url(QStringLiteral("/hostile")));
        VERIFY_ON_EVENT_LOOP(banner.FailureShown(), kBannerTimeoutMs,
                             QStringLiteral("the page was not stopped"));

        // The window goes on.
        QTest::keyClicks(banner.form.findChild<QLineEdit*>(QStringLiteral("IpaddressEdit")),
                         QStringLiteral("10.0.0.200"));
        QTest::mouseClick(banner.form.findChild<QPushButton*>(QStringLiteral("BitBtn1")),
                          Qt::LeftButton);
        QCOMPARE(
            banner.form.findChild<QTreeWidget*>(QStringLiteral("ListView"))->topLevelItemCount(),
            9);
    }

private:
    // Ends the strip's renderer, as the window's limits would.
    [[nodiscard]] static bool EndRenderer(const Banner& banner) {
        for (const QObject* child : banner.Strip()->View()->findChildren<QObject*>()) {
            if (child->metaObject()->indexOfProperty("renderProcessPid") < 0) continue;
            const qint64 pid = child->property("renderProcessPid").toLongLong();
            return pid > 0 && ::kill(static_cast<pid_t>(pid), SIGKILL) == 0;
        }
        return false;
    }

    // Download requests and colour dialogs of the strip's engine.
    static QStringList Kept(const Banner& banner) {
        QStringList kept;
        for (const QObject* object : banner.Strip()->View()->findChildren<QObject*>()) {
            if (object->inherits("QWebEngineDownloadRequest") || object->inherits("QColorDialog"))
                kept << QString::fromLatin1(object->metaObject()->className());
        }
        return kept;
    }
};

}  // namespace ipblocks::test

IPBLOCKS_TEST_MAIN(ipblocks::test::BannerLimitsTest)
#include "BannerLimitsTest.moc"
