// SPDX-License-Identifier: MIT
#include "OneSize.h"

#include <wayland-client-core.h>

#include <qpa/qplatformnativeinterface.h>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace ipblocks::platform {

namespace {

// xdg_toplevel.set_max_size: request 7 of xdg_toplevel in xdg-shell.xml,
// a stable protocol whose requests keep their numbers.
constexpr std::uint32_t kSetMaxSize = 7;

// Sends the maximum once for each toplevel Qt makes for the window (a new
// one at each show), before its first buffer: the hint, like the buffer,
// takes effect at the surface's next commit. Qt sends its own (0, 0) only as
// it makes the toplevel or when the window's size limits change.
class OneSizeHint : public QObject {
public:
    explicit OneSizeHint(QWidget* window) : QObject(window), window_(window) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Show && window_->windowHandle() &&
            window_->windowHandle() != handle_) {
            handle_ = window_->windowHandle();
            handle_->installEventFilter(this);
        } else if (watched == handle_ && event->type() == QEvent::Expose) {
            Send();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Send() {
        auto* toplevel = static_cast<wl_proxy*>(
            QGuiApplication::platformNativeInterface()->nativeResourceForWindow("xdg_toplevel",
                                                                                handle_));
        if (!toplevel || toplevel == sentTo_) return;
        sentTo_ = toplevel;
        const QSize size = window_->minimumSize();
        wl_proxy_marshal_flags(toplevel, kSetMaxSize, nullptr, wl_proxy_get_version(toplevel), 0,
                               static_cast<std::int32_t>(size.width()),
                               static_cast<std::int32_t>(size.height()));
    }

    QWidget* window_;
    QWindow* handle_ = nullptr;
    wl_proxy* sentTo_ = nullptr;
};

}  // namespace

void AskForOneSize(QWidget* window) {
    if (QGuiApplication::platformName() != QLatin1String("wayland")) return;
    new OneSizeHint(window);
}

}  // namespace ipblocks::platform
