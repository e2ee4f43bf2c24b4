// SPDX-License-Identifier: MIT
// What one banner page may cost: its renderer is stopped past each limit,
// and what its page left in this process goes back to the system after it.
// The limits watch a page of the test's own; the test itself plays the page
// (its messages, and the memory the engine would keep for it here).
#include <malloc.h>

#include <QFile>
#include <QWebEngineProfile>
#include <QtTest>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "EngineTestSupport.h"
#include "RendererLimits.h"

namespace ipblocks::test {

namespace {

constexpr qsizetype kLongestMessage = 64 * 1024;
constexpr int kMessagesPerSecond = 200;
constexpr qint64 kMegabyte = 1024 * 1024;
// A renderer is stopped at once, and its end noticed in well under this;
// what it left goes back within these five seconds after.
constexpr int kStopTimeoutMs = 5000;

// This process's anonymous resident memory, as the limits read it.
qint64 OwnAnonymousBytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("RssAnon:"))
            return line.mid(8).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

// Memory freed in small pieces, as the engine frees what a page kept: the C
// library keeps it, resident, until asked to give it back. One piece in
// sixteen stays, so that no freeing can shrink the heap from its top.
class FreedPieces {
public:
    explicit FreedPieces(qint64 bytes) {
        constexpr size_t kPiece = 4096;
        std::vector<void*> pieces(size_t(bytes) / kPiece);
        for (void*& piece : pieces) {
            piece = std::malloc(kPiece);
            std::memset(piece, 1, kPiece);
        }
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (i % 16 == 15) {
                kept_.push_back(pieces[i]);
            } else {
                std::free(pieces[i]);
            }
        }
    }
    ~FreedPieces() {
        for (void* piece : kept_) std::free(piece);
    }
    FreedPieces(const FreedPieces&) = delete;
    FreedPieces& operator=(const FreedPieces&) = delete;

private:
    std::vector<void*> kept_;
};

// A block of `size` bytes, written. Its address is given away, so that the
// compiler cannot leave the block out.
char* volatile lastBlock = nullptr;
char* Used(size_t size) {
    auto* block = static_cast<char*>(std::malloc(size));
    std::memset(block, 1, size);
    lastBlock = block;
    return block;
}

}  // namespace

class RendererLimitsTest : public QObject {
    Q_OBJECT

private slots:
    // Each case starts with a running renderer, watched from then on.
    void init() {
        if (!ended_.isEmpty() || page_.renderProcessPid() <= 0) {
            ended_.clear();
            QVERIFY(LoadHtml(page_, "<p>banner</p>", QUrl(QStringLiteral("http://127.0.0.1:9/"))));
        }
        QTRY_VERIFY(page_.renderProcessPid() > 0);
        limits_ = std::make_unique<plugins::RendererLimits>(&page_);
    }

    void cleanup() { limits_.reset(); }

    // Messages (console output, dialogs) reach this process from the page:
    // one larger than any banner would send, or more in a second than any
    // would, stops its renderer. Up to the limits, the page goes on.
    void messagesPastTheirLimitsStopTheRenderer_data() {
        QTest::addColumn<qsizetype>("length");
        QTest::addColumn<int>("count");
        QTest::addColumn<QByteArray>("why");  // empty: not stopped
        QTest::newRow("the longest") << kLongestMessage << 1 << QByteArray();
        QTest::newRow("one character longer")
            << kLongestMessage + 1 << 1 << QByteArray("sent a message too large");
        QTest::newRow("as many as a second takes")
            << qsizetype(80) << kMessagesPerSecond << QByteArray();
        QTest::newRow("one more") << qsizetype(80) << kMessagesPerSecond + 1
                                  << QByteArray("sent too many messages");
    }

    void messagesPastTheirLimitsStopTheRenderer() {
        QFETCH(qsizetype, length);
        QFETCH(int, count);
        QFETCH(QByteArray, why);
        if (!why.isEmpty()) ExpectStopped(why);
        // All within the second the limits started counting.
        for (int i = 0; i < count; ++i) limits_->NoteMessage(length);
        if (!why.isEmpty()) {
            QTRY_COMPARE_WITH_TIMEOUT(ended_.count(), 1, kStopTimeoutMs);
        } else {
            QVERIFY(Answers());
        }
    }

    // The count is of each second: a page that goes on talking at the rate
    // is not stopped for what it said before.
    void eachSecondIsCountedAfresh() {
        QElapsedTimer since;
        since.start();
        for (int i = 0; i < kMessagesPerSecond; ++i) limits_->NoteMessage(80);
        // The rule is a rate: this waits for the second it counts over.
        QTRY_VERIFY(since.hasExpired(1100));
        for (int i = 0; i < kMessagesPerSecond; ++i) limits_->NoteMessage(80);
        QVERIFY(Answers());
    }

    // What a page keeps in this process (blobs, records of what it asked
    // for) is freed when its renderer ends: 32 MB past where this process
    // was when the page was made, it is stopped.
    void growthOfThisProcessStopsTheRenderer() {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer's own memory hides what a page keeps");
#endif
        ExpectStopped("kept too much in the window's memory");
        std::vector<char> kept(size_t(48 * kMegabyte), char(1));
        QTRY_COMPARE_WITH_TIMEOUT(ended_.count(), 1, kStopTimeoutMs);
    }

    // A renderer past 400 MB of its own is stopped.
    void aRendererThatGrowsIsStopped() {
        ExpectStopped("used too much memory");
        // Not waited for: the renderer is stopped before it answers.
        page_.runJavaScript(
            QStringLiteral("window.kept = []; for (let i = 0; i < 9; ++i)"
                           " window.kept.push(new Uint8Array(50e6).fill(1));"));
        QTRY_COMPARE_WITH_TIMEOUT(ended_.count(), 1, kStopTimeoutMs);
    }

    // After a renderer ends, whatever ended it, what its page left freed in
    // this process goes back to the system.
    void memoryFreedAfterTheRendererEndsGoesBack() {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer keeps freed memory in quarantine");
#endif
        // Free memory the C library holds from before is not the page's.
        malloc_trim(0);
        const qint64 before = OwnAnonymousBytes();
        const FreedPieces freed(16 * kMegabyte);
        const qint64 freedButKept = OwnAnonymousBytes();
        QVERIFY2(freedButKept > before + 12 * kMegabyte,
                 qPrintable(QStringLiteral("the C library kept %1 MB of 16")
                                .arg((freedButKept - before) / kMegabyte)));
        ExpectStopped("sent a message too large");
        limits_->NoteMessage(kLongestMessage + 1);
        QTRY_COMPARE_WITH_TIMEOUT(ended_.count(), 1, kStopTimeoutMs);
        QTRY_VERIFY2_WITH_TIMEOUT(
            OwnAnonymousBytes() < freedButKept - 12 * kMegabyte,
            qPrintable(
                QStringLiteral("%1 MB kept").arg((OwnAnonymousBytes() - before) / kMegabyte)),
            kStopTimeoutMs);
    }

    // Blocks from 128 kB up get pages of their own, which go back to the
    // system as each is freed, even after a larger block freed would have
    // raised the C library's threshold for that (its heaps keep what is
    // freed in them until trimmed).
    void largeBlocksGoBackAsTheyAreFreed() {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer keeps freed memory in quarantine");
#endif
        constexpr size_t kBlock = 256 * 1024;
        // Freed first, this would raise the threshold to 8 MB.
        std::free(Used(size_t(8 * kMegabyte)));
        malloc_trim(0);
        const qint64 before = OwnAnonymousBytes();
        // Every other block kept, so that none of the others can go back
        // by the heap's shrinking, nor join its neighbours.
        std::vector<char*> blocks;
        for (int i = 0; i < 64; ++i) blocks.push_back(Used(kBlock));
        for (size_t i = 0; i < blocks.size(); i += 2) std::free(blocks[i]);
        const qint64 after = OwnAnonymousBytes();
        for (size_t i = 1; i < blocks.size(); i += 2) std::free(blocks[i]);
        // The 8 MB kept, and not the 8 MB freed.
        QVERIFY2(after < before + 12 * kMegabyte,
                 qPrintable(QStringLiteral("%1 MB kept").arg((after - before) / kMegabyte)));
    }

private:
    static void ExpectStopped(const QByteArray& why) {
        QTest::ignoreMessage(QtWarningMsg, "ipblocks: the banner " + why + "; it was stopped");
    }

    // Whether the renderer still answers. Its answer proves that it was not
    // stopped before: a stopped one cannot run anything sent after.
    bool Answers() {
        auto answer = std::make_shared<QVariant>();
        page_.runJavaScript(QStringLiteral("1 + 1"), [answer](const QVariant& value) {
            *answer = value.isValid() ? value : QVariant(QStringLiteral("no answer"));
        });
        (void)WaitOnEventLoop([&] { return answer->isValid() || !ended_.isEmpty(); },
                              kEngineTimeoutMs);
        return answer->toInt() == 2;
    }

    QWebEngineProfile profile_;
    QWebEnginePage page_{&profile_};
    QSignalSpy ended_{&page_, &QWebEnginePage::renderProcessTerminated};
    std::unique_ptr<plugins::RendererLimits> limits_;
};

}  // namespace ipblocks::test

// The allocator set up as the program sets it up, before the engine starts.
int main(int argc, char** argv) {
    ipblocks::plugins::RendererLimits::PrepareAllocator();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    ipblocks::test::RendererLimitsTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "RendererLimitsTest.moc"
