// SPDX-License-Identifier: MIT
#pragma once

#include <QClipboard>
#include <QMimeData>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>

namespace ipblocks::platform {

// Keeps what an embedded view does inside its strip, whatever its content
// asks for:
// - a window it opens (a dialog, a picker, a popup list, a tool tip) is
//   never shown: dialogs are rejected, other windows closed;
// - the keyboard always leaves it: Tab and Shift+Tab go to the window's next
//   and previous controls, and Escape to its first; the content never sees
//   these keys, nor copy, cut and paste;
// - nothing is pasted into it: no paste keys, middle button or drops;
// - the clipboard and the selection stay as they were: whatever the engine
//   writes to them, for any frame at any time, is undone.
class ViewContainment : public QObject {
public:
    // Watches `strip` and every widget inside it, from now on.
    explicit ViewContainment(QWidget* strip);
    ~ViewContainment() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Inside(const QWidget* widget) const;
    bool FocusInside() const;
    void HideWindow(QWidget* window);
    void FocusNextStop(QWidget* start, bool forward);
    void KeepClipboard();
    void ClipboardChanged(QClipboard::Mode mode);

    QWidget* strip_;
    // What the clipboard and the selection hold as far as this program knows:
    // read as focus enters the strip, and at each change but the engine's.
    std::unique_ptr<QMimeData> keptClipboard_;
    std::unique_ptr<QMimeData> keptSelection_;
    bool restoring_ = false;
};

}  // namespace ipblocks::platform
