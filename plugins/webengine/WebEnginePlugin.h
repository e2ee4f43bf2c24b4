// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include "BrowserEngine.h"

namespace ipblocks::plugins {

// The browser engine over Qt WebEngine. Each view shows its page as untrusted
// content: see BannerProfile and BannerPage for what it is refused.
class WebEnginePlugin : public QObject, public platform::BrowserEngine {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IPBLOCKS_BROWSER_ENGINE_IID)
    Q_INTERFACES(ipblocks::platform::BrowserEngine)

public:
    QWidget* CreateView(QWidget* parent, LoadListener listener) override;
    void Navigate(QWidget* view, const QUrl& url) override;
    void Stop(QWidget* view) override;
};

}  // namespace ipblocks::plugins
