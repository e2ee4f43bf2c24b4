// SPDX-License-Identifier: MIT
#include "UrlLabel.h"

#include <QAccessible>
#include <QFile>
#include <QTemporaryDir>

#include "UiTestSupport.h"

namespace ipblocks::test {

// The tests swap the desktop for a ShellRecorder and let a BoxCatcher press OK in error boxes, so
// a click can be followed to its end without opening anything. The last test leaves the real
// handler in place.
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

    // Each address has at least one character above the space, so it counts as given, and blanks
    // around it must reach the shell untrimmed.
    void clickHandsTheAddressToTheShellAsStored_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("bare host") << "www.example.com";
        QTest::newRow("leading space") << " www.example.com";
        QTest::newRow("trailing tab") << "http://127.0.0.1:8080/\t";
        // The first character above the space is not blank.
        QTest::newRow("character 33") << "!";
    }

    void clickHandsTheAddressToTheShellAsStored() {
        QFETCH(QString, url);
        // The recorder has to exist before the click: it replaces the shell handler until its
        // destructor puts the former one back.
        ShellRecorder shell;
        // Without a catcher, the watchdog would fail the test on a box and close it; with one, the
        // box is recorded and the check at the end finds it.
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
        // Four blanks and the character with code 1: control characters count as blank just as
        // spaces do.
        QTest::newRow("control characters") << "\t\r\n \x01";
    }

    void blankAddressShowsTheErrorAndOpensNothing() {
        QFETCH(QString, url);
        ShellRecorder shell;
        BoxCatcher boxes;
        ui::TUrlLabel label;
        label.SetURL(url);
        // The label has no text to take a size from, so it gets one here for the click to land in.
        label.resize(80, 13);
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));

        QTest::mouseClick(&label, Qt::LeftButton);

        QVERIFY(shell.Calls().isEmpty());
        // The catcher polls every 5 ms from the box's own event loop and presses OK, so the box is
        // already recorded when the click returns.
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
        // Qt owns the interface, so the test does not delete it.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&label);
        QCOMPARE(accessible->role(), QAccessible::Link);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("www.example.com"));
        QVERIFY(accessible->actionInterface());
        QCOMPARE(accessible->actionInterface()->actionNames(),
                 QStringList{QAccessibleActionInterface::pressAction()});
        // The label was never shown and gets no mouse event, so the recorded call can only come
        // from this action.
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
        // x = 200 lies outside the label, which is 80 pixels wide, so the press at (5, 5) has no
        // release inside it.
        QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(200, 5));
        QTest::mouseClick(&label, Qt::RightButton);
        QTest::mousePress(&label, Qt::RightButton, {}, QPoint(5, 5));
        // A left release inside the label, but after a right press: the buttons must match for a
        // click.
        QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(5, 5));

        QVERIFY(shell.Calls().isEmpty());
    }

    // The one test that lets the real handler run: with a desktop opener of
    // its own on PATH, which writes down what it was given.
    void theDesktopOpenerGetsTheAddressAndTheUsersHome() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString record = folder.filePath(QStringLiteral("opened"));
        QFile opener(folder.filePath(QStringLiteral("xdg-open")));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        // The script writes to a ".part" file and then renames it, so the wait for the record
        // below cannot meet a half-written one. arg() fills in each %1 with the same path.
        opener.write(
            QStringLiteral("#!/bin/sh\necho \"$1 $HOME\" >\"%1.part\" && mv \"%1.part\" \"%1\"\n")
                .arg(record)
                .toUtf8());
        opener.close();
        // Without the execute permission, the search along PATH would pass this file over.
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray path = qgetenv("PATH"), home = qgetenv("HOME");
        // The folder goes in front so that this opener is found first; the rest of PATH stays,
        // because the script needs mv.
        qputenv("PATH", QFile::encodeName(folder.path()) + ':' + path);
        // As the banner's engine leaves it: a home of its own.
        qputenv("HOME", QFile::encodeName(folder.path()));

        platform::ShellExecute(QStringLiteral("Open"), QStringLiteral("www.example.com"));
        // The variables are put back at once, as a failed check returns from the test and would
        // leave them changed for later ones.
        qputenv("PATH", path);
        qputenv("HOME", home);

        QTRY_VERIFY(QFileInfo::exists(record));
        QFile opened(record);
        QVERIFY(opened.open(QIODevice::ReadOnly));
        QCOMPARE(opened.readAll().trimmed(), "http://www.example.com " + home);
    }
};

}  // namespace ipblocks::test

IPBLOCKS_TEST_MAIN(ipblocks::test::UrlLabelTest)
#include "UrlLabelTest.moc"
