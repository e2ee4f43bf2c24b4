// SPDX-License-Identifier: MIT
// Ten thousand seeded random texts through the real window's OK button.
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <random>

#include "BlockTable.h"
#include "IpAddress.h"
#include "UiTestSupport.h"

namespace ipblocks::test {

namespace {

// Closes every message box as soon as it shows, counting them.
class BoxDismisser : public QObject {
public:
    // A filter on the application object sees the events of the main thread's objects, so a box is
    // caught whichever code opens it.
    BoxDismisser() { qApp->installEventFilter(this); }
    ~BoxDismisser() override { qApp->removeEventFilter(this); }
    int Dismissed() const { return dismissed_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (box && event->type() == QEvent::Show) {
            ++dismissed_;
            // The show event arrives while the box is still being shown, so done() is queued and
            // runs once the event loop turns. With the box as context object, Qt drops the call if
            // the box is destroyed first.
            QMetaObject::invokeMethod(
                box, [box] { box->done(QMessageBox::Ok); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    int dismissed_ = 0;
};

// Texts that reach every branch: addresses, near-addresses and noise.
QString RandomText(std::mt19937& random) {
    static const QString alphabet = QStringLiteral("0123456789.$xX-+ aF網\t");
    // Both ends of these ranges can be drawn: octets run below 0 and above 255, and a length of 0
    // gives an empty text in the last case.
    std::uniform_int_distribution<int> kind(0, 3), octet(-300, 600), length(0, 24);
    std::uniform_int_distribution<qsizetype> pick(0, alphabet.size() - 1);
    switch (kind(random)) {
        case 0:
            return QStringLiteral("%1.%2.%3.%4")
                .arg(octet(random))
                .arg(octet(random))
                .arg(octet(random))
                .arg(octet(random));
        case 1:
            // The mask folds a negative draw into 0 to 255: -300 & 0xFF is 212, which gives
            // "10.0.0.$d4".
            return QStringLiteral("10.0.0.$%1").arg(octet(random) & 0xFF, 0, 16);
        case 2: {
            QString text = QStringLiteral("192.168.1.");
            // Integer division turns lengths 0 to 24 into 0 to 6 characters; 0 leaves "192.168.1."
            // with an empty fourth field.
            for (int i = length(random) / 4; i > 0; --i) text += alphabet[pick(random)];
            return text;
        }
        default: {
            QString text;
            for (int i = length(random); i > 0; --i) text += alphabet[pick(random)];
            return text;
        }
    }
}

QList<QStringList> Rows(const QTreeWidget* list) {
    QList<QStringList> rows;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < 5; ++column) cells << list->topLevelItem(row)->text(column);
        rows << cells;
    }
    return rows;
}

QList<QStringList> Expected(const BlockRows& rows) {
    QList<QStringList> expected;
    for (const BlockRow& row : rows) {
        QStringList cells;
        for (std::string_view cell :
             {row.BlockSize, row.StartIp, row.EndIp, row.SubnetMask, row.BroadcastIp}) {
            // The cell is converted by its length, since a string_view need not end in a null
            // character.
            cells << QString::fromUtf8(cell.data(), static_cast<qsizetype>(cell.size()));
        }
        expected << cells;
    }
    return expected;
}

}  // namespace

class SoakTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qputenv("IPBLOCKS_NO_BANNER", "1"); }

    void tenThousandRandomTexts() {
        ui::TfmIpaddress form(QStringLiteral("127.0.0.1:1"));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* edit = form.findChild<QLineEdit*>(QStringLiteral("IpaddressEdit"));
        auto* button = form.findChild<QPushButton*>(QStringLiteral("BitBtn1"));
        auto* list = form.findChild<QTreeWidget*>(QStringLiteral("ListView"));
        BoxDismisser boxes;
        // The fixed seed gives the same texts on each run, so the press number in a failure
        // message leads back to its text.
        std::mt19937 random(20261215);
        int errors = 0;

        for (int press = 0; press < 10000; ++press) {
            const QString text = RandomText(random);
            // Taken before the press, because these rows are what the list must still show if the
            // text gives no new ones.
            const QList<QStringList> before = Rows(list);
            edit->setText(text);
            button->click();

            // The view passed below points into this array, so it is a named variable and not a
            // temporary.
            const QByteArray bytes = text.toUtf8();
            const BlockTable table = BuildBlockTable(
                std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
            errors += std::holds_alternative<ConversionError>(table) ? 1 : 0;
            const auto* rows = std::get_if<BlockRows>(&table);
            // A table without rows, whether a conversion error or not, means the press must leave
            // the list as it was.
            const QList<QStringList> expected = rows ? Expected(*rows) : before;
            QVERIFY2(Rows(list) == expected,
                     qPrintable(QStringLiteral("press %1, text '%2'").arg(press).arg(text)));
        }
        // Equal totals mean that neither a missing box nor an extra one went by, unless the two
        // cancelled out.
        QCOMPARE(boxes.Dismissed(), errors);
        qInfo("10000 presses, %d error boxes", errors);
    }
};

}  // namespace ipblocks::test

IPBLOCKS_TEST_MAIN(ipblocks::test::SoakTest)
#include "SoakTest.moc"
