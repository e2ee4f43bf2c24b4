// SPDX-License-Identifier: MIT
// Whatever the banner's scripts do, the window's own process neither grows
// nor stalls, and a page that takes too much is stopped.
#include <unistd.h>

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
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

}  // namespace

class BannerLimitsTest : public QObject {
    Q_OBJECT

private slots:
    void theWindowNeitherGrowsNorStalls_data() {
        QTest::addColumn<QByteArray>("page");
        QTest::newRow("console message of 256 million characters")
            << QByteArray("<script>console.log('x'.repeat(2 ** 28) + '!');</script>");
        QTest::newRow("uncaught error of 64 million characters")
            << QByteArray("<script>throw new Error('x'.repeat(2 ** 26) + '!');</script>");
        QTest::newRow("console flood")
            << QByteArray("<script>for (let i = 0; i < 300000; ++i) console.error(i);</script>");
        QTest::newRow("script dialog flood")
            << QByteArray("<script>for (let i = 0; i < 30000; ++i) alert(i), confirm(i);</script>");
        QTest::newRow("worker console") << QByteArray(
            "<script>new Worker(URL.createObjectURL(new Blob(["
            "\"console.log('x'.repeat(2 ** 26) + '!')\"])));</script>");
    }

    void theWindowNeitherGrowsNorStalls() {
        QFETCH(QByteArray, page);
        Banner banner({{"/portbanner.asp", kCalmPage}, {"/hostile", page}});
        QVERIFY(banner.Show());
        QTest::qWait(500);  // the engine's own start is over
        ResetPeakMemory();
        const qint64 before = OwnMemory("VmRSS:");

        banner.Strip()->Navigate(banner.server.Url(QStringLiteral("/hostile")));
        const qint64 delay = LongestEventLoopDelay(3000);
        const qint64 growth = OwnMemory("VmHWM:") - before;
        qInfo("own peak memory grew by %lld kB; longest event loop delay %lld ms", growth, delay);

        QVERIFY(banner.server.Asked(QStringLiteral("GET /hostile HTTP/1.1")));
        QVERIFY2(growth < 48 * 1024, qPrintable(QStringLiteral("grew by %1 kB").arg(growth)));
        QVERIFY2(delay < 500, qPrintable(QStringLiteral("event loop held up %1 ms").arg(delay)));
        QVERIFY(banner.OtherWindows().isEmpty());
    }

    // On a desktop the program's standard error goes to the session's log:
    // what the engine would say of each of a page's failed loads (a bad
    // certificate here) is the page's to repeat without end.
    void thePageWritesNothingToTheLog() {
        TlsServer tls;
        QTemporaryDir certificates;
        QVERIFY(tls.Start(certificates.path()));
        const QByteArray page =
            kReportScript +
            "<body><script>Promise.allSettled(Array.from({length: 300}, (_, i) =>"
            " fetch('https://127.0.0.1:" +
            QByteArray::number(tls.Port()) +
            "/' + i)))"
            ".then(() => report('done', 1));</script></body>";
        Banner banner({{"/portbanner.asp", kCalmPage}, {"/hostile", page}});
        QVERIFY(banner.Show());

        StandardErrorCapture capture;
        banner.Strip()->Navigate(banner.server.Url(QStringLiteral("/hostile")));
        QTRY_VERIFY_WITH_TIMEOUT(banner.Said(QStringLiteral("done"), QStringLiteral("1")),
                                 kBannerTimeoutMs);
        QTest::qWait(300);
        const QByteArray written = capture.Text();
        QVERIFY2(written.size() < 1024, written.left(600).constData());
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
    }

    void aPageThatTakesTooMuchIsStopped() {
        QFETCH(QByteArray, page);
        Banner banner({{"/portbanner.asp", kCalmPage}, {"/hostile", page}});
        QVERIFY(banner.Show());

        banner.Strip()->Navigate(banner.server.Url(QStringLiteral("/hostile")));
        QTRY_VERIFY_WITH_TIMEOUT(banner.FailureShown(), kBannerTimeoutMs);

        // The window goes on.
        QTest::keyClicks(banner.form.findChild<QLineEdit*>(QStringLiteral("IpaddressEdit")),
                         QStringLiteral("10.0.0.200"));
        QTest::mouseClick(banner.form.findChild<QPushButton*>(QStringLiteral("BitBtn1")),
                          Qt::LeftButton);
        QCOMPARE(
            banner.form.findChild<QTreeWidget*>(QStringLiteral("ListView"))->topLevelItemCount(),
            9);
    }
};

}  // namespace ipblocks::test

IPBLOCKS_TEST_MAIN(ipblocks::test::BannerLimitsTest)
#include "BannerLimitsTest.moc"
