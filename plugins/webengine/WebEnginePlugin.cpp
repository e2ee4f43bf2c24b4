// SPDX-License-Identifier: MIT
#include "WebEnginePlugin.h"

#include <QLoggingCategory>
#include <QQuickWindow>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineQuotaRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace ipblocks::plugins {

namespace {

bool IsWebAddress(const QUrl& url) {
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

// The banner is content from the network: nothing it does may reach past its
// strip. Every request for more than showing a page is refused.
void Restrict(QWebEngineSettings* settings) {
    using S = QWebEngineSettings;
    const std::pair<S::WebAttribute, bool> attributes[] = {
        {S::AutoLoadIconsForPage, false},      // the page load is the only traffic
        {S::FocusOnNavigationEnabled, false},  // the address field keeps the keyboard
        {S::JavascriptCanOpenWindows, false},
        {S::JavascriptCanAccessClipboard, false},
        {S::JavascriptCanPaste, false},
        {S::LocalContentCanAccessFileUrls, false},
        {S::LocalContentCanAccessRemoteUrls, false},
        {S::LocalStorageEnabled, false},
        {S::FullScreenSupportEnabled, false},
        {S::ScreenCaptureEnabled, false},
        {S::AllowWindowActivationFromJavaScript, false},
        {S::AllowGeolocationOnInsecureOrigins, false},
        {S::NavigateOnDropEnabled, false},  // a dropped file would open from disk
        {S::PluginsEnabled, false},
        {S::PdfViewerEnabled, false},
        {S::DnsPrefetchEnabled, false},
        {S::HyperlinkAuditingEnabled, false},
        {S::WebRTCPublicInterfacesOnly, true},
        {S::PlaybackRequiresUserGesture, true},
    };
    for (const auto& [attribute, on] : attributes) settings->setAttribute(attribute, on);
}

class BannerPage : public QWebEnginePage {
public:
    BannerPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {
        connect(this, &QWebEnginePage::featurePermissionRequested, this,
                [this](const QUrl& origin, Feature feature) {
                    setFeaturePermission(origin, feature, PermissionDeniedByUser);
                });
        connect(this, &QWebEnginePage::fullScreenRequested, this,
                [](QWebEngineFullScreenRequest request) { request.reject(); });
        connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
                [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
        connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
                [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
        connect(this, &QWebEnginePage::quotaRequested, this,
                [](QWebEngineQuotaRequest request) { request.reject(); });
        // A link that asks for a new window opens in the strip, as a click on
        // it would in a browser control; windows a script opens by itself
        // are dropped.
        connect(this, &QWebEnginePage::newWindowRequested, this,
                [this](QWebEngineNewWindowRequest& request) {
                    if (request.isUserInitiated() && IsWebAddress(request.requestedUrl()))
                        load(request.requestedUrl());
                });
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
        return IsWebAddress(url);
    }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
    QStringList chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) override {
        return {};
    }
    // Script dialogs would be modal boxes over the whole window.
    void javaScriptAlert(const QUrl&, const QString&) override {}
    bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override {
        return false;
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                  const QString&) override {}
};

class BannerView : public QWebEngineView {
public:
    explicit BannerView(QWidget* parent)
        : QWebEngineView(parent),
          profile_(new QWebEngineProfile(this)) {  // no name: off the record
        Restrict(profile_->settings());
        profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        connect(profile_, &QWebEngineProfile::downloadRequested, this,
                [](QWebEngineDownloadRequest* download) { download->cancel(); });
        // Its entries (save page, view source, open in new window) lead
        // outside the strip.
        setContextMenuPolicy(Qt::NoContextMenu);
        setPage(new BannerPage(profile_, this));
    }

    // Qt wants a page gone before its profile.
    ~BannerView() override { delete page(); }

private:
    QWebEngineProfile* profile_;
};

// Qt Quick, which the view draws through, renders in software here: on GL
// the window it joins would have to become GL too, and Qt makes that window
// anew, blinking, or the whole program would pay for GL before its first
// paint. A banner strip does not need the GPU.
void DrawInSoftware() {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // The engine then lists its whole set-up on every start, at info level.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
}

}  // namespace

QWidget* WebEnginePlugin::CreateView(QWidget* parent) {
    DrawInSoftware();
    return new BannerView(parent);
}

void WebEnginePlugin::Navigate(QWidget* view, const QUrl& url) {
    static_cast<QWebEngineView*>(view)->load(url);
}

}  // namespace ipblocks::plugins
