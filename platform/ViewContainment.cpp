// SPDX-License-Identifier: MIT
#include "ViewContainment.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>

#include "Application.h"

namespace ipblocks::platform {

namespace {

bool TakesTabFocus(const QWidget* widget) {
    return (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() &&
           widget->isVisibleTo(widget->window());
}

// The key's meaning here, or nothing to do with it.
enum class KeyRole { None, Forward, Backward, Leave, Clipboard };

bool IsPaste(const QKeyEvent* key) {
    // Ctrl+Shift+V pastes as plain text in the engine.
    return key->matches(QKeySequence::Paste) ||
           (key->key() == Qt::Key_V &&
            key->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier));
}

KeyRole RoleOf(const QKeyEvent* key) {
    if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut) || IsPaste(key))
        return KeyRole::Clipboard;
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return KeyRole::None;
    if (key->key() == Qt::Key_Backtab ||
        (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier))) {
        return KeyRole::Backward;
    }
    if (key->key() == Qt::Key_Tab) return KeyRole::Forward;
    if (key->key() == Qt::Key_Escape) return KeyRole::Leave;
    return KeyRole::None;
}

std::unique_ptr<QMimeData> CopyOf(const QMimeData* data) {
    if (!data) return nullptr;
    auto copy = std::make_unique<QMimeData>();
    for (const QString& format : data->formats()) copy->setData(format, data->data(format));
    return copy;
}

}  // namespace

ViewContainment::ViewContainment(QWidget* strip) : QObject(strip), strip_(strip) {
    // Application-wide, so that widgets the engine makes later, and windows
    // it opens outside the strip, are watched from their first event.
    qApp->installEventFilter(this);
    // A platform's own dialogs are not widgets, and would escape the filter.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (Inside(now) && !Inside(old)) KeepClipboard();
    });
    connect(QGuiApplication::clipboard(), &QClipboard::changed, this,
            &ViewContainment::ClipboardChanged);
}

ViewContainment::~ViewContainment() {
    qApp->removeEventFilter(this);
}

bool ViewContainment::Inside(const QWidget* widget) const {
    for (; widget; widget = widget->parentWidget()) {
        if (widget == strip_) return true;
    }
    return false;
}

bool ViewContainment::FocusInside() const {
    return Inside(QApplication::focusWidget());
}

// Events also reach objects of Qt WebEngine's own classes, which are built
// without RTTI: UndefinedBehaviorSanitizer's type check cannot read their
// vtables and would report every call on them.
__attribute__((no_sanitize("vptr"))) bool ViewContainment::eventFilter(QObject* watched,
                                                                       QEvent* event) {
    switch (event->type()) {
        case QEvent::Polish:
        case QEvent::Show:
        case QEvent::ToolTip:
        case QEvent::WhatsThis:
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            break;
        default:
            return false;
    }
    if (!watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget == strip_ || !Inside(widget)) return false;

    switch (event->type()) {
        case QEvent::Polish:
        case QEvent::Show:
            if (widget->isWindow() && !widget->testAttribute(Qt::WA_DontShowOnScreen))
                HideWindow(widget);
            // The strip is one stop in the window's tab order: Tab reaches
            // it, and the focus goes inside from there.
            if (!widget->isWindow() && (widget->focusPolicy() & Qt::TabFocus))
                widget->setFocusPolicy(Qt::ClickFocus);
            return false;
        case QEvent::ToolTip:
        case QEvent::WhatsThis:
            return true;
        // The middle button pastes the selection, and a drop pastes what it
        // carries: the page has no use for either.
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            event->ignore();
            return true;
        default:
            break;
    }
    const KeyRole role = RoleOf(static_cast<QKeyEvent*>(event));
    if (role == KeyRole::None) return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // Claimed here, so that no shortcut of the window takes the key
        // before the press below moves the focus.
        event->accept();
        return true;
    }
    if (role == KeyRole::Leave) FocusNextStop(strip_->window(), true);
    if (role == KeyRole::Forward || role == KeyRole::Backward)
        FocusNextStop(strip_, role == KeyRole::Forward);
    return true;
}

// Polish comes before a window is made, and Show before it is mapped (a
// widget polished as a child may become a window later): marked so, it never
// reaches the screen, and blocks no other window while it lives.
void ViewContainment::HideWindow(QWidget* window) {
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->setWindowModality(Qt::NonModal);
    QPointer<QWidget> guarded(window);
    QMetaObject::invokeMethod(
        this,
        [guarded] {
            if (!guarded) return;
            if (auto* dialog = qobject_cast<QDialog*>(guarded.data())) {
                dialog->reject();
            } else {
                guarded->close();
            }
        },
        Qt::QueuedConnection);
}

// The first stop outside the strip after (or before) `start` in the window's
// tab order.
void ViewContainment::FocusNextStop(QWidget* start, bool forward) {
    QWidget* candidate = start;
    do {
        candidate = forward ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        if (!Inside(candidate) && TakesTabFocus(candidate)) {
            candidate->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    } while (candidate != start);
}

void ViewContainment::KeepClipboard() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    keptClipboard_ = CopyOf(clipboard->mimeData(QClipboard::Clipboard));
    if (clipboard->supportsSelection())
        keptSelection_ = CopyOf(clipboard->mimeData(QClipboard::Selection));
}

// The engine writes the clipboard and the selection for any frame of the
// page, at any time after a click in the strip (the page then counts as the
// user's doing for a while): whatever it writes is undone. What was there
// is known from when the focus entered the strip, or from this program's own
// writes since; a later change by another program is not read (that would
// cost a round trip to it at every change), and an engine's write after it
// is cleared instead.
void ViewContainment::ClipboardChanged(QClipboard::Mode mode) {
    if (restoring_ || (mode != QClipboard::Clipboard && mode != QClipboard::Selection)) return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    const bool selection = mode == QClipboard::Selection;
    std::unique_ptr<QMimeData>& kept = selection ? keptSelection_ : keptClipboard_;
    if (!Application::InEngineTask()) {
        const bool ours = selection ? clipboard->ownsSelection() : clipboard->ownsClipboard();
        // While the strip has focus, another program's content is read as
        // before: it is what a paste there would have met.
        kept = ours || FocusInside() ? CopyOf(clipboard->mimeData(mode)) : nullptr;
        return;
    }
    restoring_ = true;
    if (kept && !kept->formats().isEmpty()) {
        clipboard->setMimeData(CopyOf(kept.get()).release(), mode);
    } else {
        clipboard->clear(mode);
    }
    restoring_ = false;
}

}  // namespace ipblocks::platform
