// SPDX-License-Identifier: MIT
#pragma once

#include <QtPlugin>
#include <functional>

class QUrl;
class QWidget;

namespace ipblocks::platform {

// What the embedded browser needs of a browser engine. The engine lives in a
// plugin so that the program starts without loading it.
class BrowserEngine {
public:
    enum class LoadOutcome {
        Shown,  // a page arrived and is shown
        Failed  // no page: refused, unreachable, an error status, or its renderer ended
    };
    using LoadListener = std::function<void(LoadOutcome)>;

    virtual ~BrowserEngine() = default;

    // A new view that shows pages inside `parent`; `listener` hears how each
    // load in it ends. Null when the engine cannot run here (it says why).
    virtual QWidget* CreateView(QWidget* parent, LoadListener listener) = 0;

    // Makes `view`, made by CreateView, load `url`. Does not wait.
    virtual void Navigate(QWidget* view, const QUrl& url) = 0;

    // Stops what `view` is loading.
    virtual void Stop(QWidget* view) = 0;
};

}  // namespace ipblocks::platform

#define IPBLOCKS_BROWSER_ENGINE_IID "org.ipblocks.BrowserEngine/2.0"
Q_DECLARE_INTERFACE(ipblocks::platform::BrowserEngine, IPBLOCKS_BROWSER_ENGINE_IID)
