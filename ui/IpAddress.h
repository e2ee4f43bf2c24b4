// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QPair>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

namespace Ui {
class TfmIpaddress;
}

namespace ipblocks {
class BlockRows;
}

namespace ipblocks::ui {

// What happens to the window when it closes: hidden, or freed as well.
enum class CloseAction { Hide, Free };

// The program's one window: the address field, the OK button, the block table,
// the link to the maker's site and the banner strip.
class TfmIpaddress : public QWidget {
    Q_OBJECT

public:
    // `makerHost` (a host name or address, optionally with ":port") is where
    // the banner comes from and where the link leads.
    explicit TfmIpaddress(QWidget* parent = nullptr);
    explicit TfmIpaddress(const QString& makerHost, QWidget* parent = nullptr);
    ~TfmIpaddress() override;

    [[nodiscard]] static QString DefaultMakerHost();

    // Event handlers.
    void FormCreate();
    void BitBtn1Click();
    void FormClose(CloseAction& action);

    // The selected row, or the headings and every row, tab-separated, to the
    // clipboard (Ctrl+C and the list's context menu).
    void CopySelectedRow();
    void CopyAllRows();
    // The same as CIDR text, one block a line, for the rows that are real
    // address blocks (192.168.1.8/29).
    void CopySelectedRowAsCidr();
    void CopyAllRowsAsCidr();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ApplyLayout();
    void ApplyLayoutSettings();
    void AnnounceRows(const BlockRows& rows);
    void CentreOnScreen();
    void AddCopyActions();

    std::unique_ptr<Ui::TfmIpaddress> ui;
    QString makerHost_;
    bool centredByFrame_ = false;
    QWidget* titleBar_ = nullptr;
    // The controls that keep their stored places in the client area.
    QList<QPair<QWidget*, QPoint>> fixedPlaces_;
};

// The main window, once the application has created it.
inline QPointer<TfmIpaddress> fmIpaddress;

}  // namespace ipblocks::ui
