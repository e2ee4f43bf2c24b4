// SPDX-License-Identifier: MIT
#pragma once

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <utility>

#include "Error.h"

namespace ipblocks::platform {

// The application object: its title, its main window, and the one place where
// errors that leave event handlers are caught and shown.
class Application : public QApplication {
    Q_OBJECT

public:
    // Settings that must be in place before the application object exists.
    // Without any display to open, the application object then ends the
    // program with one line on stderr and status 1.
    static void Prepare();

    Application(int& argc, char** argv);
    ~Application() override;

    // The executable's name up to its first dot, every letter after the first
    // in lower case. Shown in the task bar and as the caption of error boxes.
    [[nodiscard]] static QString TitleFromExecutable(const QString& path);
    [[nodiscard]] QString Title() const { return title_; }

    // Creates a window that the application owns; the first one becomes the
    // main window, which Run shows.
    template <class Form, class... Args>
    Form* CreateForm(Args&&... args) {
        auto* form = new Form(std::forward<Args>(args)...);
        owned_.append(form);
        if (!mainForm_) mainForm_ = form;
        return form;
    }

    // Shows the main window and runs the message loop until it closes.
    int Run();

    // The standard error box: the message with a full stop when its last
    // character sorts after "." (WithFullStop), the title as caption, a stop
    // icon and OK.
    static void ShowError(const QString& message);

    // Whether the browser engine's own work is what runs now. The engine
    // does all of its work on this thread from timer events to one object of
    // its own, whatever page or frame it works for.
    [[nodiscard]] static bool InEngineTask() { return engineTaskDepth_ > 0; }

    // Runs an event handler; an Error that leaves it is shown in the error box.
    template <class Handler>
    static void Dispatch(Handler&& handler) {
        try {
            std::forward<Handler>(handler)();
        } catch (const Error& error) {
            ShowError(error.Message());
        }
    }

protected:
    bool notify(QObject* receiver, QEvent* event) override;

private:
    static inline int engineTaskDepth_ = 0;
    QString title_;
    QPointer<QWidget> mainForm_;
    QList<QPointer<QWidget>> owned_;
};

// Connects a signal to an event handler that may raise an Error.
template <class Sender, class Signal, class Receiver, class Handler>
QMetaObject::Connection ConnectHandler(Sender* sender, Signal signal, Receiver* receiver,
                                       Handler handler) {
    return QObject::connect(sender, signal, receiver, [receiver, handler] {
        Application::Dispatch([&] { (receiver->*handler)(); });
    });
}

}  // namespace ipblocks::platform
