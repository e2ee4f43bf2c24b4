// SPDX-License-Identifier: MIT
#include "BannerProfile.h"

#include <QDir>
#include <QWebEngineCookieStore>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

#include "ConnectionGate.h"
#include "LocalAddress.h"

namespace ipblocks::plugins {

namespace {

// The page is content from the network: nothing it does may reach past its
// strip. Every setting that would let it is off.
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

// Built-in resources (qrc:), local files and local services stay out of
// reach of the page, whatever it names and however it asks (subresources,
// scripts' requests, WebSockets, redirects).
class OnlyWebContent : public QWebEngineUrlRequestInterceptor {
public:
    explicit OnlyWebContent(BannerProfile* profile)
        : QWebEngineUrlRequestInterceptor(profile), profile_(profile) {}
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        if (!profile_->MayRequest(info.requestUrl())) info.block(true);
    }

private:
    const BannerProfile* profile_;
};

}  // namespace

bool IsWebAddress(const QUrl& url) {
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

bool MayLoad(const QUrl& url) {
    return IsWebAddress(url) || url.scheme() == QLatin1String("data") ||
           url.scheme() == QLatin1String("blob");
}

BannerProfile::BannerProfile(const QString& privateFolder, QObject* parent)
    : QWebEngineProfile(parent) {  // no name: off the record
    // Even off the record, Chromium makes folders under the profile's path.
    if (!privateFolder.isEmpty())
        setPersistentStoragePath(QDir(privateFolder).filePath(QStringLiteral("profile")));
    setHttpCacheType(NoCache);
    setPersistentCookiesPolicy(NoPersistentCookies);
    // Off the record, whatever a page keeps (IndexedDB, the Cache API, DOM
    // storage, cookies) is kept in this process's memory, as long as the
    // program runs, from any frame. The engine asks this filter before each
    // use of any of them; a banner needs none.
    cookieStore()->setCookieFilter(
        [](const QWebEngineCookieStore::FilterRequest&) { return false; });
    Restrict(settings());
    setUrlRequestInterceptor(new OnlyWebContent(this));
    // No handler for downloadRequested: a download nobody accepts is refused
    // and its request deleted as the signal returns. A cancelled one would
    // stay, with the engine's record of it, as long as the profile lives.
}

void BannerProfile::SetBannerAddress(const QUrl& url) {
    localAllowed_ = IsLocalAddress(url);
    ConnectionGate::SetLocalAllowed(localAllowed_);
}

bool BannerProfile::MayReach(const QUrl& url) const {
    return localAllowed_ || !IsLocalAddress(url);
}

bool BannerProfile::MayRequest(const QUrl& url) const {
    return MayLoad(url) && MayReach(url);
}

bool BannerProfile::MayNavigate(const QUrl& url) const {
    return IsWebAddress(url) && MayReach(url);
}

}  // namespace ipblocks::plugins
