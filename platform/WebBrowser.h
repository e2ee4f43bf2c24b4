// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QWidget>

namespace ipblocks::platform {

class BrowserEngine;

// The embedded web browser. Until the window has painted once it is an empty
// strip: the engine is loaded right after the first paint, so that it never
// delays the window. Addresses given before then are loaded once it is up.
class WebBrowser : public QWidget {
    Q_OBJECT

public:
    explicit WebBrowser(QWidget* parent = nullptr);

    // Loads `url` in the strip. Outcomes are not reported: the browser shows
    // whatever it gets, its own error page included.
    void Navigate(const QString& url);

    // The engine's view, or nullptr before the engine is up or without it.
    [[nodiscard]] QWidget* View() const { return view_; }

signals:
    // The engine is up (view != nullptr) or could not be loaded (nullptr).
    void EngineStarted(QWidget* view);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void StartEngine();

    BrowserEngine* engine_ = nullptr;
    QWidget* view_ = nullptr;
    QString pendingUrl_;
    bool engineRequested_ = false;
};

}  // namespace ipblocks::platform
