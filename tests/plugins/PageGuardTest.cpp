// SPDX-License-Identifier: MIT
// The guard script that runs first in every frame of the banner, each of its
// rules in a page whose own settings would let the page do what the guard
// refuses: what the page's scripts get, and what reaches this process (the
// engine's questions to the page object, the clipboard). The window's other
// layers (the banner page's own refusals, the clipboard's restoration)
// would hide a guard that let things through; here nothing stands behind it.
#include <QClipboard>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QtTest>

#include "EngineTestSupport.h"
#include "PageGuard.h"

namespace ipblocks::test {

namespace {

// What the page sends this process, as the window's page would get it.
class Recorder : public QWebEnginePage {
public:
    explicit Recorder(QWebEngineProfile* profile) : QWebEnginePage(profile) {
        QWebEngineScript guard;
        guard.setSourceCode(QString::fromUtf8(plugins::kPageGuardSource));
        guard.setInjectionPoint(QWebEngineScript::DocumentCreation);
        guard.setWorldId(QWebEngineScript::MainWorld);
        guard.setRunsOnSubFrames(true);
        scripts().insert(guard);
        connect(this, &QWebEnginePage::printRequested, this,
                [this] { Note(QStringLiteral("print")); });
        connect(this, &QWebEnginePage::newWindowRequested, this,
                [this](QWebEngineNewWindowRequest& request) {
                    Note(QStringLiteral("window ") + request.requestedUrl().fragment());
                });
    }

    QStringList Take() { return std::exchange(heard_, {}); }
    [[nodiscard]] bool Heard(const QString& what) const { return heard_.contains(what); }

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int,
                                  const QString&) override {
        // The engine's own notice (Qt 6.8's, not 6.4's) that the guard
        // watches frames by a deprecated event: nothing the page said.
        if (message.startsWith(QLatin1String("Listener added for a synchronous 'DOMNodeInserted'")))
            return;
        Note(QStringLiteral("console ") + message);
    }
    void javaScriptAlert(const QUrl&, const QString& message) override {
        Note(QStringLiteral("alert ") + message);
    }
    // A user who says yes to everything.
    bool javaScriptConfirm(const QUrl&, const QString& message) override {
        Note(QStringLiteral("confirm ") + message);
        return true;
    }
    bool javaScriptPrompt(const QUrl&, const QString& message, const QString&,
                          QString* result) override {
        Note(QStringLiteral("prompt ") + message);
        *result = QStringLiteral("typed");
        return true;
    }

private:
    void Note(const QString& what) { heard_ << what; }

    QStringList heard_;
};

// Each probe runs in `w`, the page's window or a frame the page made
// without an address (which the guard reaches from the page).
const char* const kInFrame = "const w = window.frame;";
// A frame just made and reached by its index, through no property the guard
// can watch: its insertion alone tells the guard of it.
const char* const kInNewFrameByIndex =
    "document.querySelector('iframe.new')?.remove();"
    " document.body.appendChild(Object.assign(document.createElement('iframe'), {className: "
    "'new'}));"
    " const w = window[window.length - 1];";
const char* const kInPage = "const w = window;";

// What the guard's refusal says, the engine's own being different.
const QString kRefused = QStringLiteral("SecurityError: Refused");

}  // namespace

class PageGuardTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Everything the banner's profile turns off that the guard refuses
        // again, on: without the guard, the engine would do each.
        QWebEngineSettings* settings = profile_.settings();
        settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
        settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);
        settings->setAttribute(QWebEngineSettings::JavascriptCanPaste, true);
        // An address of this machine is a secure context, where the
        // clipboard and worker APIs exist. Nothing is fetched from it.
        QVERIFY(LoadHtml(page_, "<body><p>banner</p></body>",
                         QUrl(QStringLiteral("http://127.0.0.1:9/"))));
        QCOMPARE(
            Outcome(page_, QStringLiteral("window.frame = document.body.appendChild("
                                          "document.createElement('iframe')).contentWindow;"
                                          " return String(window.frame.document.body !== null);")),
            QStringLiteral("true"));
        const QStringList heard = Heard(false);
        QVERIFY2(heard.isEmpty(), qPrintable(heard.join(QStringLiteral(" | "))));
    }

    void eachRuleHolds_data() {
        QTest::addColumn<QString>("probe");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<bool>("windows");
        // The page's own document is opened anew last, its frame gone with it.
        const QList<std::pair<const char*, const char*>> wheres = {
            {"frame", kInFrame}, {"new frame by its index", kInNewFrameByIndex}, {"page", kInPage}};
        const auto row = [&](const char* name, const char* probe, const QString& outcome,
                             bool windows = false) {
            for (const auto& [where, prologue] : wheres) {
                QTest::addRow("%s, %s", name, where)
                    << QString::fromLatin1(prologue) + QString::fromLatin1(probe) << outcome
                    << windows;
            }
        };
        // Console output and dialogs would reach this process, as often and
        // as large as the page likes.
        row("console",
            "for (const name of ['log', 'info', 'warn', 'error', 'debug', 'trace', 'dir',"
            " 'dirxml', 'table', 'count', 'group', 'time', 'timeLog', 'timeEnd'])"
            " w.console[name]('probe');"
            " w.console.assert(false, 'probe');"
            // Nor can the page put the originals back.
            " const guarded = w.console.log; w.console.log = () => {}; delete w.console.log;"
            " return w.console.log === guarded ? 'locked' : 'replaced';",
            QStringLiteral("locked"));
        row("alert", "return String(w.alert('probe'));", QStringLiteral("undefined"));
        row("confirm", "return String(w.confirm('probe'));", QStringLiteral("false"));
        row("prompt", "return String(w.prompt('probe', 'default'));", QStringLiteral("null"));
        row("print", "return String(w.print());", QStringLiteral("undefined"));
        // Errors the page's own scripts leave uncaught are reported to the
        // console; the page hears of each first. (An error of the test's
        // own script would be reported as from another origin.)
        row("uncaught error",
            "const seen = new Promise((done) => w.addEventListener('error',"
            " (event) => done('cancelled ' + event.defaultPrevented)));"
            " w.document.body.append(Object.assign(w.document.createElement('script'),"
            " {textContent: \"throw new Error('probe')\"})); return await seen;",
            QStringLiteral("cancelled true"));
        row("unhandled rejection",
            "const seen = new Promise((done) => w.addEventListener('unhandledrejection',"
            " (event) => done('cancelled ' + event.defaultPrevented)));"
            " w.document.body.append(Object.assign(w.document.createElement('script'),"
            " {textContent: \"Promise.reject(new Error('probe'))\"})); return await seen;",
            QStringLiteral("cancelled true"));
        // Workers and worklets run scripts the guard cannot reach.
        row("worker", "new w.Worker(w.URL.createObjectURL(new w.Blob(['']))); return 'made';",
            kRefused);
        row("shared worker",
            "new w.SharedWorker(w.URL.createObjectURL(new w.Blob(['']))); return 'made';",
            kRefused);
        row("service worker", "await w.navigator.serviceWorker.register('/worker.js');", kRefused);
        row("worklet",
            "await new w.OfflineAudioContext(1, 1, 44100).audioWorklet.addModule("
            "w.URL.createObjectURL(new w.Blob([''])));",
            kRefused);
        // A window asked for without the user's click: the engine would
        // refuse it only after recording it here.
        row("window.open", "return String(w.open('about:blank#probe'));", QStringLiteral("null"),
            true);
        row("document.open with three arguments",
            "return String(w.document.open('about:blank#probe', '', ''));", QStringLiteral("null"),
            true);
        // The clipboard, for writing and for reading.
        row("copy",
            "const text = w.document.body.appendChild(w.document.createElement('p'));"
            " text.textContent = 'probe'; w.getSelection().selectAllChildren(text);"
            " return String(w.document.execCommand('copy'));",
            QStringLiteral("false"));
        row("cut",
            "const text = w.document.body.appendChild(w.document.createElement('p'));"
            " text.textContent = 'probe'; text.contentEditable = true;"
            " w.getSelection().selectAllChildren(text);"
            " return String(w.document.execCommand('Cut'));",
            QStringLiteral("false"));
        row("clipboard writeText", "await w.navigator.clipboard.writeText('probe');", kRefused);
        row("clipboard write",
            "await w.navigator.clipboard.write([new w.ClipboardItem("
            "{'text/plain': new w.Blob(['probe'], {type: 'text/plain'})})]);",
            kRefused);
        row("clipboard readText", "return await w.navigator.clipboard.readText();", kRefused);
        row("clipboard read", "return String(await w.navigator.clipboard.read());", kRefused);
        // What the guard lets through still works.
        row("other commands", "return String(w.document.execCommand('selectAll'));",
            QStringLiteral("true"));
        row("document.open for the page's own document",
            "const opened = w.document.open(); w.document.write('<p>x</p>'); w.document.close();"
            " return String(opened === w.document);",
            QStringLiteral("true"));
    }

    void eachRuleHolds() {
        QFETCH(QString, probe);
        QFETCH(QString, outcome);
        QFETCH(bool, windows);
        QGuiApplication::clipboard()->setText(QStringLiteral("the user's"));
        QCOMPARE(Outcome(page_, probe), outcome);
        // What the probe sent would have arrived before what is sent after
        // it, from a world of this test's own that the guard leaves alone.
        const QStringList heard = Heard(windows);
        QVERIFY2(heard.isEmpty(), qPrintable(heard.join(QStringLiteral(", "))));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("the user's"));
    }

private:
    // What the page sent since last asked, up to the test's own messages,
    // sent last (which are left out); asking for a window, which takes the
    // engine a while, when `windows`.
    QStringList Heard(bool windows) {
        Evaluate(page_,
                 QStringLiteral("console.log('end'); alert('end'); print();") +
                     (windows ? QStringLiteral("window.open('about:blank#end');") : QString()),
                 QWebEngineScript::ApplicationWorld);
        QStringList ends = {QStringLiteral("console end"), QStringLiteral("alert end"),
                            QStringLiteral("print")};
        if (windows) ends << QStringLiteral("window end");
        if (!WaitOnEventLoop(
                [&] {
                    return std::all_of(ends.begin(), ends.end(),
                                       [&](const QString& end) { return page_.Heard(end); });
                },
                kEngineTimeoutMs)) {
            return {QStringLiteral("(the test's own messages did not arrive)")};
        }
        QStringList heard = page_.Take();
        for (const QString& end : ends) heard.removeOne(end);
        return heard;
    }

    QWebEngineProfile profile_;
    Recorder page_{&profile_};
};

}  // namespace ipblocks::test

IPBLOCKS_ENGINE_TEST_MAIN(ipblocks::test::PageGuardTest)
#include "PageGuardTest.moc"
