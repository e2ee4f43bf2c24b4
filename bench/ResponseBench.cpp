// SPDX-License-Identifier: MIT
// How quickly the real window answers, and what 10,000 answers cost in memory.
// Run offscreen: QT_QPA_PLATFORM=offscreen response_bench
#include <QLineEdit>
#include <QTreeWidget>
#include <QtTest>
#include <fstream>
#include <string>

#include "Application.h"
#include "IpAddress.h"

namespace {

long ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

}  // namespace

class ResponseBench : public QObject {
    Q_OBJECT

private slots:
    void init() {
        form_ = std::make_unique<ipblocks::ui::TfmIpaddress>(QStringLiteral("127.0.0.1:1"));
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        edit_ = form_->findChild<QLineEdit*>(QStringLiteral("IpaddressEdit"));
        list_ = form_->findChild<QTreeWidget*>(QStringLiteral("ListView"));
    }
    void cleanup() { form_.reset(); }

    // From the Enter key to the nine new rows painted.
    void enterToRowsShown() {
        int i = 0;
        QBENCHMARK {
            edit_->setText(QStringLiteral("10.0.0.%1").arg(i++ % 256));
            QTest::keyClick(edit_, Qt::Key_Return);
            list_->viewport()->repaint();
        }
        QCOMPARE(list_->topLevelItemCount(), 9);
    }

    void memoryAfterTenThousandCalculations() {
        for (int i = 0; i < 200; ++i) Press(i);  // warm caches first
        const long before = ResidentKilobytes();
        for (int i = 0; i < 10000; ++i) Press(i);
        const long after = ResidentKilobytes();
        qInfo("resident memory: %ld kB before, %ld kB after 10,000 calculations (%+ld kB)", before,
              after, after - before);
    }

private:
    void Press(int i) {
        edit_->setText(QStringLiteral("192.168.%1.%2").arg(i % 256).arg(i * 7 % 256));
        QTest::keyClick(edit_, Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    std::unique_ptr<ipblocks::ui::TfmIpaddress> form_;
    QLineEdit* edit_ = nullptr;
    QTreeWidget* list_ = nullptr;
};

int main(int argc, char** argv) {
    qputenv("IPBLOCKS_NO_BANNER", "1");
    ipblocks::platform::Application::Prepare();
    ipblocks::platform::Application app(argc, argv);
    ResponseBench bench;
    return QTest::qExec(&bench, argc, argv);
}

#include "ResponseBench.moc"
