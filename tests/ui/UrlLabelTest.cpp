// SPDX-License-Identifier: MIT
#include "UrlLabel.h"

#include <QAccessible>

#include "UiTestSupport.h"

namespace ipblocks::test {

class UrlLabelTest : public QObject {
    Q_OBJECT

private slots:
    void newLabelIsBlueAndUnderlined() {
        ui::TUrlLabel label;
        QCOMPARE(label.palette().color(QPalette::WindowText), QColor(0, 0, 255));
        QVERIFY(label.font().underline());
        QVERIFY(!label.font().bold());
        QVERIFY(!label.font().italic());
        QVERIFY(!label.font().strikeOut());
        QCOMPARE(label.URL(), QString());
    }

    void clickHandsTheAddressToTheShellAsStored_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("bare host") << "www.example.com";
        QTest::newRow("leading space") << " www.example.com";
        QTest::newRow("trailing tab") << "http://127.0.0.1:8080/\t";
    }

    void clickHandsTheAddressToTheShellAsStored() {
        QFETCH(QString, url);
        ShellRecorder shell;
        BoxCatcher boxes;
        ui::TUrlLabel label;
        label.setText(QStringLiteral("link"));
        label.SetURL(url);
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        QSignalSpy clicked(&label, &ui::TUrlLabel::clicked);

        QTest::mouseClick(&label, Qt::LeftButton);

        QCOMPARE(clicked.count(), 1);
        QCOMPARE(shell.Calls().size(), 1);
        QCOMPARE(shell.Calls().first().first, QStringLiteral("Open"));
        QCOMPARE(shell.Calls().first().second, url);
        QVERIFY(boxes.Boxes().isEmpty());
    }

    void blankAddressShowsTheErrorAndOpensNothing_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("empty") << "";
        QTest::newRow("spaces") << "   ";
        QTest::newRow("control characters") << "\t\r\n \x01";
    }

    void blankAddressShowsTheErrorAndOpensNothing() {
        QFETCH(QString, url);
        ShellRecorder shell;
        BoxCatcher boxes;
        ui::TUrlLabel label;
        label.SetURL(url);
        label.resize(80, 13);
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));

        QTest::mouseClick(&label, Qt::LeftButton);

        QVERIFY(shell.Calls().isEmpty());
        QCOMPARE(boxes.Boxes().size(), 1);
        QCOMPARE(boxes.Boxes().first().text, QStringLiteral("Error: Property URL not Specified."));
        QCOMPARE(boxes.Boxes().first().icon, QMessageBox::Critical);
        QCOMPARE(label.URL(), url);
    }

    void assistiveTechnologyCanPressTheLink() {
        ShellRecorder shell;
        ui::TUrlLabel label;
        label.setText(QStringLiteral("www.example.com"));
        label.SetURL(QStringLiteral("www.example.com"));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&label);
        QCOMPARE(accessible->role(), QAccessible::Link);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("www.example.com"));
        QVERIFY(accessible->actionInterface());
        QCOMPARE(accessible->actionInterface()->actionNames(),
                 QStringList{QAccessibleActionInterface::pressAction()});
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(shell.Calls().size(), 1);
    }

    void pressAndReleaseElsewhereIsNoClick() {
        ShellRecorder shell;
        ui::TUrlLabel label;
        label.SetURL(QStringLiteral("www.example.com"));
        label.resize(80, 13);
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));

        QTest::mousePress(&label, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(200, 5));
        QTest::mouseClick(&label, Qt::RightButton);

        QVERIFY(shell.Calls().isEmpty());
    }
};

}  // namespace ipblocks::test

IPBLOCKS_TEST_MAIN(ipblocks::test::UrlLabelTest)
#include "UrlLabelTest.moc"
