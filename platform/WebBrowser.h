// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>
#include <chrono>

class QLabel;

namespace ipblocks::platform {

class BrowserEngine;

// The embedded web browser. Until the window has painted once it is an empty
// strip: the engine is loaded right after the first paint, so that it never
// delays the window. Addresses given before then are loaded once it is up.
//
// What the page shows stays inside the strip (see ViewContainment). When a
// load fails, the strip shows one line saying so instead of the engine's
// error page; without a browser at all, it shows one line saying why.
class WebBrowser : public QWidget {
    Q_OBJECT

public:
    explicit WebBrowser(QWidget* parent = nullptr);

    // Loads `url` in the strip. Outcomes are not reported: the strip shows
    // the page, or its own line when the page could not be loaded.
    void Navigate(const QString& url);

    // The engine's view, or nullptr before the engine is up or without it.
    [[nodiscard]] QWidget* View() const { return view_; }

    // The line shown in place of a page that could not be loaded.
    [[nodiscard]] static QString FailureText();
    // The lines shown when the user turned the banner off, and when its
    // plugin is not installed (or was left out of the build).
    [[nodiscard]] static QString TurnedOffText();
    [[nodiscard]] static QString NotInstalledText();

    // How long a load may take before the strip gives it up and shows its
    // failure line (20 s unless set).
    void SetLoadTimeout(std::chrono::milliseconds timeout) { loadTimeout_.setInterval(timeout); }

signals:
    // The engine is up (view != nullptr) or could not be loaded (nullptr).
    void EngineStarted(QWidget* view);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void StartEngine();
    void ShowFailure(bool failed);
    void ShowLine(const QString& text);

    BrowserEngine* engine_ = nullptr;
    QWidget* view_ = nullptr;
    QLabel* line_ = nullptr;
    QWidget* focusFrame_ = nullptr;
    QString pendingUrl_;
    QString pageDescription_;
    QTimer loadTimeout_;
    bool engineRequested_ = false;
};

}  // namespace ipblocks::platform
