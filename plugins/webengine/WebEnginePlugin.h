// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include "BrowserEngine.h"

namespace ipblocks::plugins {

// The browser engine over Qt WebEngine. Each view has its own off-the-record
// profile: the banner leaves nothing on disk.
class WebEnginePlugin : public QObject, public platform::BrowserEngine {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IPBLOCKS_BROWSER_ENGINE_IID)
    Q_INTERFACES(ipblocks::platform::BrowserEngine)

public:
    QWidget* CreateView(QWidget* parent) override;
    void Navigate(QWidget* view, const QUrl& url) override;
};

}  // namespace ipblocks::plugins
