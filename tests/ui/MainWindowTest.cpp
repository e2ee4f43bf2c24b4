// SPDX-License-Identifier: MIT
#include "IpAddress.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QClipboard>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QXmlStreamReader>
#include <cmath>
#include <optional>

#include "Messages.h"
#include "TitleBar.h"
#include "UiTestSupport.h"
#include "WebBrowser.h"

namespace ipblocks::test {

namespace {

// Nothing listens on port 1: the banner, if it were loaded, would be refused.
const QString kNowhere = QStringLiteral("127.0.0.1:1");

QStringList RowTexts(const QTreeWidget* list, int row) {
    QStringList texts;
    for (int column = 0; column < list->columnCount(); ++column) {
        texts << list->topLevelItem(row)->text(column);
    }
    return texts;
}

QList<QStringList> AllRows(const QTreeWidget* list) {
    QList<QStringList> rows;
    for (int row = 0; row < list->topLevelItemCount(); ++row) rows << RowTexts(list, row);
    return rows;
}

// WCAG's contrast ratio, from 1 to 21.
double Contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How a button's glyph stands out in `image`: its most contrasting pixel
// against the button's own background, read at its corner.
double GlyphContrast(const QImage& image, const QRect& button) {
    const QColor background = image.pixelColor(button.topLeft() + QPoint(1, 1));
    double most = 1;
    for (int y = button.top(); y <= button.bottom(); ++y) {
        for (int x = button.left(); x <= button.right(); ++x)
            most = std::max(most, Contrast(image.pixelColor(x, y), background));
    }
    return most;
}

// The window with its controls at hand.
struct Window {
    Window()
        : form(kNowhere),
          edit(form.findChild<QLineEdit*>(QStringLiteral("IpaddressEdit"))),
          button(form.findChild<QPushButton*>(QStringLiteral("BitBtn1"))),
          list(form.findChild<QTreeWidget*>(QStringLiteral("ListView"))) {}

    // Shows the window; false when it did not become active.
    [[nodiscard]] bool Show() {
        form.show();
        return QTest::qWaitForWindowActive(&form) && edit && button && list;
    }

    void Calculate(const QString& text) {
        edit->clear();
        // QTest types ASCII only; other text is pasted in as an input method would.
        bool ascii =
            std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128; });
        if (ascii) {
            QTest::keyClicks(edit, text);
        } else {
            edit->insert(text);
        }
        QTest::mouseClick(button, Qt::LeftButton);
    }

    ui::TfmIpaddress form;
    QLineEdit* edit;
    QPushButton* button;
    QTreeWidget* list;
};

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qputenv("IPBLOCKS_NO_BANNER", "1"); }

    void showsTheNineRowsOfAnAddress() {
        Window w;
        QVERIFY(w.Show());
        BoxCatcher boxes;
        w.Calculate(QStringLiteral("192.168.1.10"));

        const QList<QStringList> expected = {
            {"1", "192.168.1.10", "192.168.1.10", "255.255.255.255", "192.168.1.10"},
            {"2", "192.168.1.10", "192.168.1.11", "255.255.255.254", "192.168.1.11"},
            {"4", "192.168.1.8", "192.168.1.11", "255.255.255.252", "192.168.1.11"},
            {"8", "192.168.1.8", "192.168.1.15", "255.255.255.248", "192.168.1.15"},
            {"16", "192.168.1.0", "192.168.1.15", "255.255.255.240", "192.168.1.15"},
            {"32", "192.168.1.0", "192.168.1.31", "255.255.255.224", "192.168.1.31"},
            {"64", "192.168.1.0", "192.168.1.63", "255.255.255.192", "192.168.1.63"},
            {"128", "192.168.1.0", "192.168.1.127", "255.255.255.128", "192.168.1.127"},
            {"256", "192.168.1.0", "192.168.1.255", "255.255.255.0", "192.168.1.255"},
        };
        QCOMPARE(AllRows(w.list), expected);
        QVERIFY(boxes.Boxes().isEmpty());
    }

    void enterDoesWhatTheButtonDoes() {
        Window w;
        QVERIFY(w.Show());
        BoxCatcher boxes;
        QSignalSpy clicks(w.button, &QPushButton::clicked);
        QVERIFY(w.edit->hasFocus());
        QTest::keyClicks(w.edit, QStringLiteral("10.0.0.200"));
        QTest::keyClick(w.edit, Qt::Key_Return);

        QCOMPARE(clicks.count(), 1);
        QCOMPARE(w.list->topLevelItemCount(), 9);
        QCOMPARE(RowTexts(w.list, 6),
                 (QStringList{"64", "10.0.0.192", "10.0.0.255", "255.255.255.192", "10.0.0.255"}));

        QTest::keyClick(w.edit, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(clicks.count(), 2);
        QVERIFY(boxes.Boxes().isEmpty());
    }

    void textWithoutAFourthFieldChangesNothing_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("two dots") << "192.168.1";
        QTest::newRow("nothing after the third dot") << "192.168.1.";
    }

    void textWithoutAFourthFieldChangesNothing() {
        QFETCH(QString, text);
        Window w;
        QVERIFY(w.Show());
        w.Calculate(QStringLiteral("10.0.0.200"));
        const QList<QStringList> before = AllRows(w.list);
        BoxCatcher boxes;

        w.Calculate(text);

        QCOMPARE(AllRows(w.list), before);
        QVERIFY(boxes.Boxes().isEmpty());
    }

    void conversionErrorShowsTheBoxAndKeepsTheRows_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("letters") << "192.168.1.abc"
                                 << "'abc' is not a valid integer value.";
        QTest::newRow("trailing space") << "192.168.1.10 "
                                        << "'10 ' is not a valid integer value.";
        QTest::newRow("five fields") << "1.2.3.4.5"
                                     << "'4.5' is not a valid integer value.";
        QTest::newRow("chinese") << "1.2.3.網"
                                 << "'網' is not a valid integer value.";
    }

    void conversionErrorShowsTheBoxAndKeepsTheRows() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        Window w;
        QVERIFY(w.Show());
        w.Calculate(QStringLiteral("10.0.0.200"));
        const QList<QStringList> before = AllRows(w.list);
        BoxCatcher boxes;

        w.Calculate(text);

        QCOMPARE(boxes.Boxes().size(), 1);
        QCOMPARE(boxes.Boxes().first().text, message);
        QCOMPARE(boxes.Boxes().first().title, QStringLiteral("main_window_tests"));
        QCOMPARE(boxes.Boxes().first().icon, QMessageBox::Critical);
        QCOMPARE(AllRows(w.list), before);
        // The program goes on: the next calculation works.
        w.Calculate(QStringLiteral("1.1.1.1"));
        QCOMPARE(w.list->topLevelItem(0)->text(1), QStringLiteral("1.1.1.1"));
    }

    void aSecondCalculationReplacesTheFirst() {
        Window w;
        QVERIFY(w.Show());
        w.Calculate(QStringLiteral("192.168.1.10"));
        w.Calculate(QStringLiteral("網.路.一.7"));
        QCOMPARE(w.list->topLevelItemCount(), 9);
        QCOMPARE(RowTexts(w.list, 3),
                 (QStringList{"8", "網.路.一.0", "網.路.一.7", "255.255.255.248", "網.路.一.7"}));
    }

    void windowHasTheFixedLayout() {
        Window w;
        QVERIFY(w.Show());
        QCOMPARE(w.form.windowTitle(), QStringLiteral("IP 計算"));
        QCOMPARE(w.form.size(), QSize(548, 399));
        QCOMPARE(w.form.minimumSize(), QSize(548, 399));
        QCOMPARE(w.form.maximumSize(), QSize(548, 399));
        QVERIFY(!(w.form.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(w.form.windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(w.form.windowFlags() & Qt::WindowSystemMenuHint);
        QVERIFY(!w.form.windowIcon().isNull());
        // The frame's size is known only once shown, so allow for its margins.
        const QPoint offCentre =
            w.form.frameGeometry().center() - w.form.screen()->geometry().center();
        QVERIFY2(offCentre.manhattanLength() <= 8, "window is not centred");

        const QList<QPair<QString, QRect>> places = {
            {"Label1", {8, 20, 77, 13}},          {"Bevel1", {0, 0, 548, 45}},
            {"IpaddressEdit", {88, 16, 173, 21}}, {"BitBtn1", {268, 12, 75, 25}},
            {"ListView", {0, 45, 548, 247}},      {"Panel1", {0, 292, 548, 107}},
            {"WebBrowser", {2, 2, 544, 103}},
        };
        for (const auto& [name, place] : places) {
            auto* control = w.form.findChild<QWidget*>(name);
            QVERIFY2(control, qPrintable(name));
            QCOMPARE(control->geometry(), place);
        }
        auto* link = w.form.findChild<QLabel*>(QStringLiteral("UrlLabel1"));
        QCOMPARE(link->pos(), QPoint(440, 28));
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(link->text(), kNowhere);
        QCOMPARE(link->property("URL").toString(), kNowhere);

        QCOMPARE(w.button->text(), QStringLiteral("確定"));
        QVERIFY(!w.button->icon().isNull());
        // Sharp at twice the scale: the glyph and the icon come in larger sizes.
        QVERIFY(w.button->icon().availableSizes().contains(QSize(36, 36)));
        QVERIFY(w.form.windowIcon().availableSizes().contains(QSize(48, 48)));
        QVERIFY(w.form.windowIcon().availableSizes().contains(QSize(128, 128)));
        QCOMPARE(w.form.font().pixelSize(), 13);
        // The Ming face itself, or its free look-alike that the scripts install.
        const QStringList ming = {QStringLiteral("細明體"), QStringLiteral("MingLiU"),
                                  QStringLiteral("AR PL UMing TW")};
        QVERIFY2(ming.contains(QFontInfo(w.form.font()).family()),
                 qPrintable(QFontInfo(w.form.font()).family()));

        QStringList headings;
        QList<int> widths;
        for (int column = 0; column < w.list->columnCount(); ++column) {
            headings << w.list->headerItem()->text(column);
            widths << w.list->columnWidth(column);
        }
        QCOMPARE(headings, (QStringList{"IP", "Start IP", "End IP", "Subnet Mask", "Brocase IP"}));
        QCOMPARE(widths, (QList<int>{50, 120, 120, 120, 120}));
    }

    // The form holds the controls under the program's own names; their
    // places and texts are the layout's alone, which the Windows window reads
    // too. One put back into the form (Qt Designer writes a place for every
    // control it saves) would be a second source that could disagree.
    void theFormHoldsTheControlsButNoPlaceOrText() {
        QFile form(QStringLiteral(IPBLOCKS_FORM));
        QVERIFY2(form.open(QIODevice::ReadOnly), IPBLOCKS_FORM);
        QXmlStreamReader xml(&form);
        QStringList widgets, placesAndTexts;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) continue;
            const QString name = xml.attributes().value(QLatin1String("name")).toString();
            if (xml.name() == QLatin1String("widget")) widgets << name;
            const bool placeOrText =
                xml.name() == QLatin1String("column") ||
                (xml.name() == QLatin1String("property") &&
                 QStringList{"geometry", "text", "windowTitle", "toolTip"}.contains(name));
            if (placeOrText) placesAndTexts << widgets.last() + QLatin1Char(' ') + name;
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(placesAndTexts, QStringList());
        QCOMPARE(widgets,
                 (QStringList{"TfmIpaddress", "Label1", "Bevel1", "UrlLabel1", "IpaddressEdit",
                              "BitBtn1", "ListView", "Panel1", "WebBrowser"}));
    }

    void tabGoesRoundTheControlsInOrder() {
        Window w;
        QVERIFY(w.Show());
        const QStringList order = {"IpaddressEdit", "BitBtn1",   "ListView",
                                   "WebBrowser",    "UrlLabel1", "IpaddressEdit"};
        QStringList visited = {QApplication::focusWidget()->objectName()};
        for (qsizetype i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, order);
        QStringList back = {visited.takeLast()};
        for (qsizetype i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            back.prepend(QApplication::focusWidget()->objectName());
        }
        QCOMPARE(back, order);
    }

    void enterOnTheBannerStripDoesNotPressOk() {
        Window w;
        QVERIFY(w.Show());
        QSignalSpy clicks(w.button, &QPushButton::clicked);
        auto* strip = w.form.findChild<QWidget*>(QStringLiteral("WebBrowser"));
        strip->setFocus(Qt::TabFocusReason);
        QVERIFY(strip->hasFocus());
        QTest::keyClick(strip, Qt::Key_Return);
        QTest::keyClick(strip, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(clicks.count(), 0);
    }

    // A real block's row as a firewall rule wants it; rows whose start is
    // no real address have none, and say only their size.
    void copiesRowsAsCidrAndTellsTheirBlockInATip() {
        Window w;
        QVERIFY(w.Show());
        auto* copyCidr = w.form.findChild<QAction*>(QStringLiteral("CopyCidrAction"));
        auto* copyAllCidr = w.form.findChild<QAction*>(QStringLiteral("CopyAllCidrAction"));
        QVERIFY(copyCidr && copyAllCidr);
        QVERIFY(!copyAllCidr->isEnabled());

        w.Calculate(QStringLiteral("192.168.1.10"));
        w.list->setCurrentItem(w.list->topLevelItem(3));
        QVERIFY(copyCidr->isEnabled());
        copyCidr->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("192.168.1.8/29\n"));
        copyAllCidr->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("192.168.1.10/32\n192.168.1.10/31\n192.168.1.8/30\n"
                                "192.168.1.8/29\n192.168.1.0/28\n192.168.1.0/27\n"
                                "192.168.1.0/26\n192.168.1.0/25\n192.168.1.0/24\n"));
        QCOMPARE(w.list->topLevelItem(3)->toolTip(2),
                 QStringLiteral("192.168.1.8/29, 8 addresses"));
        QCOMPARE(w.list->topLevelItem(0)->toolTip(0), QStringLiteral("192.168.1.10/32, 1 address"));
        // Every column of the row, the last one too.
        QCOMPARE(w.list->topLevelItem(3)->toolTip(w.list->columnCount() - 1),
                 QStringLiteral("192.168.1.8/29, 8 addresses"));

        w.Calculate(QStringLiteral("網.路.一.10"));
        QCOMPARE(w.list->topLevelItemCount(), 9);
        w.list->setCurrentItem(w.list->topLevelItem(3));
        QVERIFY(!copyCidr->isEnabled());
        QVERIFY(!copyAllCidr->isEnabled());
        QCOMPARE(w.list->topLevelItem(3)->toolTip(1), QStringLiteral("8 addresses"));
        // The window's own columns are as they were.
        QCOMPARE(w.list->columnCount(), 5);

        // Only the larger rows are blocks: Copy All as CIDR gives those.
        w.Calculate(QStringLiteral("192.168.1.-5"));
        QVERIFY(copyAllCidr->isEnabled());
        copyAllCidr->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("192.168.1.0/29\n192.168.1.0/28\n192.168.1.0/27\n"
                                "192.168.1.0/26\n192.168.1.0/25\n192.168.1.0/24\n"));
    }

    void copiesRowsAsTabSeparatedText() {
        Window w;
        QVERIFY(w.Show());
        w.Calculate(QStringLiteral("192.168.1.10"));
        w.list->setFocus();
        w.list->setCurrentItem(w.list->topLevelItem(2));
        QTest::keyClick(w.list, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("4\t192.168.1.8\t192.168.1.11\t255.255.255.252\t192.168.1.11\n"));

        QStringList menu;
        for (const QAction* action : w.list->actions()) menu << action->text();
        QCOMPARE(menu, (QStringList{"Copy", "Copy All", "Copy as CIDR", "Copy All as CIDR"}));
        QCOMPARE(w.list->contextMenuPolicy(), Qt::ActionsContextMenu);

        w.form.findChild<QAction*>(QStringLiteral("CopyAllAction"))->trigger();
        const QStringList lines = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 11);  // headings, nine rows, and the empty rest after the last break
        QCOMPARE(lines.first(), QStringLiteral("IP\tStart IP\tEnd IP\tSubnet Mask\tBrocase IP"));
        QCOMPARE(lines.at(9),
                 QStringLiteral("256\t192.168.1.0\t192.168.1.255\t255.255.255.0\t192.168.1.255"));
    }

    void controlsCarryAccessibleNames() {
        Window w;
        QVERIFY(w.Show());
        const auto name = [](QObject* object) {
            return QAccessible::queryAccessibleInterface(object)->text(QAccessible::Name);
        };
        QCOMPARE(name(w.edit), QStringLiteral("IP Address:"));
        QCOMPARE(name(w.button), QStringLiteral("確定"));
        QCOMPARE(name(w.list), QStringLiteral("Address blocks"));
        QCOMPARE(name(w.form.findChild<QWidget*>(QStringLiteral("WebBrowser"))),
                 QStringLiteral("Banner"));
        QAccessibleInterface* link = QAccessible::queryAccessibleInterface(
            w.form.findChild<QLabel*>(QStringLiteral("UrlLabel1")));
        QCOMPARE(link->role(), QAccessible::Link);
        QCOMPARE(link->text(QAccessible::Name), kNowhere);
    }

    // The browser plugin lies beside this test: turned off, it is not loaded.
    void aTurnedOffBannerLoadsNoBrowser() {
        Window w;
        auto* strip = w.form.findChild<platform::WebBrowser*>(QStringLiteral("WebBrowser"));
        QSignalSpy started(strip, &platform::WebBrowser::EngineStarted);
        QVERIFY(w.Show());
        QTRY_COMPARE(started.size(), 1);
        const auto* line = strip->findChild<QLabel*>(QStringLiteral("BannerLine"));
        QVERIFY(line && line->isVisible());
        QCOMPARE(line->text(), platform::WebBrowser::TurnedOffText());
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        QVERIFY(!maps.readAll().contains("libQt6WebEngine"));
    }

    void theLinkOpensFromTheKeyboard() {
        Window w;
        QVERIFY(w.Show());
        ShellRecorder shell;
        auto* link = w.form.findChild<QLabel*>(QStringLiteral("UrlLabel1"));
        link->setFocus(Qt::TabFocusReason);
        QVERIFY(link->hasFocus());
        QTest::keyClick(link, Qt::Key_Return);
        QTest::keyClick(link, Qt::Key_Space);
        // Through the window, as a keyboard's keys come.
        QTest::keyClick(w.form.windowHandle(), Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(shell.Calls().size(), 3);
        QCOMPARE(shell.Calls().first(), qMakePair(QStringLiteral("Open"), kNowhere));
        // Enter on the link opens it; it does not press the OK button.
        QCOMPARE(w.list->topLevelItemCount(), 0);
    }

    void onlyTheFirstColumnCanBeEditedInPlace() {
        Window w;
        QVERIFY(w.Show());
        w.Calculate(QStringLiteral("192.168.1.10"));
        QTreeWidgetItem* item = w.list->topLevelItem(2);
        QVERIFY(item->flags() & Qt::ItemIsEditable);
        QVERIFY(w.list->itemDelegate()->createEditor(w.list->viewport(), {},
                                                     w.list->model()->index(2, 0)));
        QVERIFY(!w.list->itemDelegate()->createEditor(w.list->viewport(), {},
                                                      w.list->model()->index(2, 1)));
    }

    void f2EditsTheFirstColumnWhereverTheCurrentCellIs_data() {
        QTest::addColumn<int>("column");
        for (int column = 0; column < 5; ++column)
            QTest::newRow(qPrintable(QStringLiteral("current cell in column %1").arg(column)))
                << column;
    }

    void f2EditsTheFirstColumnWhereverTheCurrentCellIs() {
        QFETCH(int, column);
        Window w;
        QVERIFY(w.Show());
        w.Calculate(QStringLiteral("192.168.1.10"));
        QSignalSpy clicks(w.button, &QPushButton::clicked);
        w.list->setFocus();
        w.list->setCurrentIndex(w.list->model()->index(2, column));

        QTest::keyClick(w.list, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor && w.list->isAncestorOf(editor));
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("edited"));
        QTest::keyClick(editor, Qt::Key_Return);

        QTRY_COMPARE(w.list->topLevelItem(2)->text(0), QStringLiteral("edited"));
        QCOMPARE(w.list->topLevelItem(2)->text(1), QStringLiteral("192.168.1.8"));
        // Enter ended the edit; it did not press OK.
        QCOMPARE(clicks.count(), 0);
        QCOMPARE(w.list->topLevelItemCount(), 9);
    }

    void aPastedLineBreakAndWhatFollowsItStayOut_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("cursorAfter");  // just past what was kept of the paste
        QTest::newRow("line feed") << "" << 0 << "192.168.1.10\n"
                                   << "192.168.1.10" << 12;
        QTest::newRow("carriage return and line feed") << "" << 0 << "192.168.1.10\r\n"
                                                       << "192.168.1.10" << 12;
        QTest::newRow("two lines") << "" << 0 << "192.168.1.10\n10.0.0.1\n"
                                   << "192.168.1.10" << 12;
        QTest::newRow("into the middle") << "192.1.10" << 4 << "168.\nxyz"
                                         << "192.168.1.10" << 8;
        QTest::newRow("one line into the middle") << "192.1.10" << 4 << "168."
                                                  << "192.168.1.10" << 8;
    }

    void aPastedLineBreakAndWhatFollowsItStayOut() {
        QFETCH(QString, before);
        QFETCH(int, cursor);
        QFETCH(QString, pasted);
        QFETCH(QString, after);
        QFETCH(int, cursorAfter);
        Window w;
        QVERIFY(w.Show());
        w.edit->setText(before);
        w.edit->setCursorPosition(cursor);
        QGuiApplication::clipboard()->setText(pasted);

        QTest::keyClick(w.edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(w.edit->text(), after);
        QCOMPARE(w.edit->cursorPosition(), cursorAfter);
        QTest::keyClick(w.edit, Qt::Key_Return);
        QCOMPARE(RowTexts(w.list, 0), (QStringList{"1", "192.168.1.10", "192.168.1.10",
                                                   "255.255.255.255", "192.168.1.10"}));
    }

    void theLinkIsReadableInEveryTheme_data() {
        QTest::addColumn<QColor>("window");
        QTest::addColumn<QColor>("link");
        QTest::addColumn<QColor>("shown");
        QTest::newRow("light: the link's own blue")
            << QColor(0xEF, 0xEF, 0xEF) << QColor(0x00, 0x00, 0xFF) << QColor(0x00, 0x00, 0xFF);
        QTest::newRow("dark: the palette's link colour")
            << QColor(0x22, 0x20, 0x20) << QColor(0x8A, 0xB4, 0xF8) << QColor(0x8A, 0xB4, 0xF8);
        QTest::newRow("dark with a dark link colour: made readable")
            << QColor(0x22, 0x20, 0x20) << QColor(0x00, 0x00, 0x80) << QColor();
        // Around the grey where white and black read equally well, only one
        // of them gets there: the darker side, however light the grey looks.
        for (const int grey : {0x70, 0x80, 0x95, 0xA0}) {
            QTest::addRow("mid-grey #%X: made readable", grey)
                << QColor(grey, grey, grey) << QColor(0x00, 0x00, 0xFF) << QColor();
        }
    }

    void theLinkIsReadableInEveryTheme() {
        QFETCH(QColor, window);
        QFETCH(QColor, link);
        QFETCH(QColor, shown);
        const QPalette original = QGuiApplication::palette();
        QPalette theme = original;
        theme.setColor(QPalette::Window, window);
        theme.setColor(QPalette::WindowText, window.lightness() < 128 ? Qt::white : Qt::black);
        theme.setColor(QPalette::Link, link);
        QApplication::setPalette(theme);
        Window w;
        QVERIFY(w.Show());
        auto* label = w.form.findChild<QLabel*>(QStringLiteral("UrlLabel1"));
        const QColor drawn = label->palette().color(QPalette::WindowText);
        QApplication::setPalette(original);

        const double contrast = Contrast(drawn, window);
        QVERIFY2(
            contrast >= 4.5,
            qPrintable(
                QStringLiteral("%1 on %2: %3:1").arg(drawn.name(), window.name()).arg(contrast)));
        if (shown.isValid()) QCOMPARE(drawn, shown);
    }

    void theTitleBarGlyphsStandOutInEveryPalette_data() {
        QTest::addColumn<QColor>("bar");
        QTest::addColumn<QColor>("text");
        QTest::newRow("light") << QColor(0xEF, 0xEF, 0xEF) << QColor(Qt::black);
        QTest::newRow("dark") << QColor(0x35, 0x35, 0x35) << QColor(Qt::white);
        QTest::newRow("dark with a faint text colour")
            << QColor(0x2B, 0x2B, 0x2B) << QColor(0x5A, 0x5A, 0x5A);
    }

    // Measured from what the bar draws, as each button is at rest, under
    // the mouse and pressed: at least WCAG's 3:1 for a control's glyph.
    void theTitleBarGlyphsStandOutInEveryPalette() {
        QFETCH(QColor, bar);
        QFETCH(QColor, text);
        QWidget window;
        QPalette palette = window.palette();
        palette.setColor(QPalette::Button, bar);
        palette.setColor(QPalette::ButtonText, text);
        window.setPalette(palette);
        auto* titleBar = new ui::TitleBar(&window);
        window.resize(548, 100);
        titleBar->setGeometry(0, 0, 548, ui::TitleBar::kHeight);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        for (const char* name : {"TitleBarMinimize", "TitleBarClose"}) {
            auto* button = titleBar->findChild<QAbstractButton*>(QLatin1String(name));
            QVERIFY(button);
            const QRect place = button->geometry();
            QCOMPARE(titleBar->grab().toImage().pixelColor(place.topLeft() + QPoint(1, 1)), bar);
            const auto measure = [&](const char* state) {
                const double contrast = GlyphContrast(titleBar->grab().toImage(), place);
                QVERIFY2(contrast >= 3.0,
                         qPrintable(QStringLiteral("%1, %2: %3:1")
                                        .arg(QLatin1String(name), QLatin1String(state))
                                        .arg(contrast, 0, 'f', 2)));
            };
            measure("at rest");
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)));
            QCoreApplication::sendEvent(button, &enter);
            measure("under the mouse");
            button->setDown(true);
            measure("pressed");
            button->setDown(false);
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(button, &leave);
        }
    }

    void aFatalStartSaysWhatFailed_data() {
        QTest::addColumn<QString>("fatal");
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<QByteArray>("platformVariable");  // unset where empty
        QTest::addColumn<QByteArray>("said");
        const QString noPlugin = QStringLiteral(
            "This application failed to start because no Qt platform plugin could be "
            "initialized. Reinstalling the application may fix this problem.\n\nAvailable "
            "platform plugins are: offscreen, xcb, wayland.\n");
        QTest::newRow("no display")
            << noPlugin
            << QStringList{QStringLiteral("could not connect to display :79"),
                           QStringLiteral("Could not load the Qt platform plugin \"xcb\" in \"\" "
                                          "even though it was found.")}
            << QByteArray()
            << QByteArray(
                   "ipblocks: no display could be opened (DISPLAY=:79; "
                   "WAYLAND_DISPLAY is not set)");
        QTest::newRow("no display where the variable asks for one")
            << noPlugin << QStringList() << QByteArray("xcb")
            << QByteArray(
                   "ipblocks: no display could be opened (DISPLAY=:79; "
                   "WAYLAND_DISPLAY is not set; QT_QPA_PLATFORM=xcb)");
        const QStringList bogus = {
            QStringLiteral("Could not find the Qt platform plugin \"bogus\" in \"\"")};
        QTest::newRow("no such plugin, by the option")
            << noPlugin << bogus << QByteArray()
            << QByteArray(
                   "ipblocks: -platform bogus: no such Qt platform plugin (there are offscreen, "
                   "xcb, wayland)");
        QTest::newRow("no such plugin, by the variable")
            << noPlugin << bogus << QByteArray("bogus")
            << QByteArray(
                   "ipblocks: QT_QPA_PLATFORM=bogus: no such Qt platform plugin (there are "
                   "offscreen, xcb, wayland)");
        QTest::newRow("anything else")
            << QStringLiteral(
                   "Cannot mix incompatible Qt library (6.9.0) with this library (6.4.2)")
            << bogus << QByteArray()
            << QByteArray(
                   "ipblocks: Cannot mix incompatible Qt library (6.9.0) with this library "
                   "(6.4.2)");
    }

    void aFatalStartSaysWhatFailed() {
        QFETCH(QString, fatal);
        QFETCH(QStringList, warnings);
        QFETCH(QByteArray, platformVariable);
        QFETCH(QByteArray, said);
        // The variables named in the line, as the case wants them; put back
        // after.
        const char* const names[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
        QHash<QByteArray, std::optional<QByteArray>> saved;
        for (const char* name : names) {
            saved[name] =
                qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
            qunsetenv(name);
        }
        qputenv("DISPLAY", ":79");
        if (!platformVariable.isEmpty()) qputenv("QT_QPA_PLATFORM", platformVariable);
        const QByteArray line = platform::StartupFailure(fatal, warnings);
        for (const char* name : names) {
            if (saved[name]) {
                qputenv(name, *saved[name]);
            } else {
                qunsetenv(name);
            }
        }
        QCOMPARE(line, said);
    }

    void titleComesFromTheExecutableName_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("plain") << "/usr/bin/ipblocks"
                               << "ipblocks";
        QTest::newRow("capitals") << "C:/Tools/IPBlocks.EXE"
                                  << "Ipblocks";
        QTest::newRow("first dot") << "/opt/my.tool.bin"
                                   << "my";
        QTest::newRow("no name") << ""
                                 << "";
        QTest::newRow("dot first") << "/usr/bin/.ipblocks"
                                   << "";
        // Outside the Basic Multilingual Plane: four bytes, two UTF-16 units.
        QTest::newRow("four-byte first character") << QStringLiteral("/opt/\U0001F40DIPBLOCKS.bin")
                                                   << QStringLiteral("\U0001F40Dipblocks");
    }

    void theErrorBoxAddsAFullStopAfterCharactersPastTheDot_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "not valid"
                                << "not valid.";
        QTest::newRow("slash, just past the dot") << "ends in /"
                                                  << "ends in /.";
        QTest::newRow("dot") << "ends in ."
                             << "ends in .";
        QTest::newRow("dash, just before it") << "ends in -"
                                              << "ends in -";
        QTest::newRow("Chinese") << "網"
                                 << "網.";
        QTest::newRow("empty") << ""
                               << "";
    }

    // The caption is the application's title even where Qt's own name for
    // the application differs.
    void theErrorBoxAddsAFullStopAfterCharactersPastTheDot() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        const QString qtName = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(QStringLiteral("not-the-title"));
        BoxCatcher boxes;
        platform::Application::ShowError(message);
        QCoreApplication::setApplicationName(qtName);

        QCOMPARE(boxes.Boxes().size(), 1);
        QCOMPARE(boxes.Boxes().first().text, shown);
        QCOMPARE(boxes.Boxes().first().title, QStringLiteral("main_window_tests"));
        QCOMPARE(boxes.Boxes().first().icon, QMessageBox::Critical);
    }

    void titleComesFromTheExecutableName() {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(platform::Application::TitleFromExecutable(path), title);
    }

    // Last: it runs the application's loop to its end.
    void closingTheWindowEndsTheProgram() {
        auto* app = qobject_cast<platform::Application*>(QCoreApplication::instance());
        QPointer<ui::TfmIpaddress> form = app->CreateForm<ui::TfmIpaddress>(kNowhere);
        QTimer::singleShot(50, form, &QWidget::close);
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, app, [app] { app->exit(99); });
        watchdog.start(10000);

        QCOMPARE(app->Run(), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(form.isNull());
    }
};

}  // namespace ipblocks::test

IPBLOCKS_TEST_MAIN(ipblocks::test::MainWindowTest)
#include "MainWindowTest.moc"
