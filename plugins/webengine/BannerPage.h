// SPDX-License-Identifier: MIT
#pragma once

#include <QWebEnginePage>

#include "BannerProfile.h"
#include "RendererLimits.h"

namespace ipblocks::plugins {

// A page from the network, refused everything beyond showing itself in its
// strip: permissions, windows, dialogs, credentials, and navigation, in any
// frame, to anything but web addresses the profile lets it reach.
class BannerPage : public QWebEnginePage {
    Q_OBJECT

public:
    BannerPage(BannerProfile* profile, QObject* parent);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
    QStringList chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) override {
        return {};
    }
    // Script dialogs would be modal boxes over the whole window, and console
    // messages are of no use here. The page's guard script keeps most from
    // being sent at all; these drop the rest, and count them.
    void javaScriptAlert(const QUrl&, const QString& message) override;
    bool javaScriptConfirm(const QUrl&, const QString& message) override;
    bool javaScriptPrompt(const QUrl&, const QString& message, const QString& defaultValue,
                          QString*) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int,
                                  const QString& sourceId) override;

private:
    void RefuseFeatures();
    void FollowInPage(const QUrl& url);

    const BannerProfile* profile_;
    RendererLimits* limits_;
};

}  // namespace ipblocks::plugins
