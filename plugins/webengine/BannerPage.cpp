// SPDX-License-Identifier: MIT
#include "BannerPage.h"

#include <QAuthenticator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineNewWindowRequest>
#include <QtGlobal>
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
#include <QWebEnginePermission>
#endif
#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
#include <QWebEngineQuotaRequest>
#endif
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include "PageGuard.h"

namespace ipblocks::plugins {

namespace {

// A null authenticator cancels the request: no credentials are sent and no
// dialog is shown.
void RefuseCredentials(const QUrl&, QAuthenticator* authenticator) {
    *authenticator = QAuthenticator();
}

QWebEngineScript PageGuard() {
    QWebEngineScript script;
    script.setName(QStringLiteral("ipblocks-page-guard"));
    script.setSourceCode(QString::fromUtf8(kPageGuardSource));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    return script;
}

}  // namespace

BannerPage::BannerPage(BannerProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent), profile_(profile), limits_(new RendererLimits(this)) {
    RefuseFeatures();
    // The page's own, not the profile's: Qt gives a profile's scripts to a
    // renderer process only the first time it starts, and after a renderer
    // ended the page's next one would run without its guard.
    scripts().insert(PageGuard());
    // The banner is never heard; the page can tell it is muted.
    setAudioMuted(true);
    connect(this, &QWebEnginePage::fullScreenRequested, this,
            [](QWebEngineFullScreenRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::authenticationRequired, this, &RefuseCredentials);
    connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
            [](const QUrl& url, QAuthenticator* authenticator, const QString&) {
                RefuseCredentials(url, authenticator);
            });
    // A link that asks for a new window opens in the strip, as a click on it
    // would in a browser control; windows a script opens by itself are
    // dropped.
    connect(this, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest& request) {
                if (request.isUserInitiated() && profile_->MayNavigate(request.requestedUrl()))
                    FollowInPage(request.requestedUrl());
            });
}

// The page's own frame goes to `url`, as for a plain link. Not load(): in
// Qt 6.4, after the engine's own loads of downloads, a renderer that ends
// and a page that goes leave the engine using memory it has freed. The
// script runs in a world of our own, out of the page's scripts' reach.
void BannerPage::FollowInPage(const QUrl& url) {
    // ["…"], the address as a string of script.
    const QByteArray quoted =
        QJsonDocument(QJsonArray{url.toString(QUrl::FullyEncoded)}).toJson(QJsonDocument::Compact);
    const QString script =
        QStringLiteral("location.href = ") + QString::fromUtf8(quoted.mid(1, quoted.size() - 2));
    runJavaScript(script, QWebEngineScript::ApplicationWorld);
}

// Every request for a permission is refused. Qt 6.8 replaced the feature
// permission API and 6.5 stopped asking for quota; this is the one place
// that follows those changes.
void BannerPage::RefuseFeatures() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    connect(this, &QWebEnginePage::permissionRequested, this,
            [](QWebEnginePermission permission) { permission.deny(); });
#else
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, Feature feature) {
                setFeaturePermission(origin, feature, PermissionDeniedByUser);
            });
#endif
#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
    connect(this, &QWebEnginePage::quotaRequested, this,
            [](QWebEngineQuotaRequest request) { request.reject(); });
#endif
}

void BannerPage::javaScriptAlert(const QUrl&, const QString& message) {
    limits_->NoteMessage(message.size());
}

bool BannerPage::javaScriptConfirm(const QUrl&, const QString& message) {
    limits_->NoteMessage(message.size());
    return false;
}

bool BannerPage::javaScriptPrompt(const QUrl&, const QString& message, const QString& defaultValue,
                                  QString*) {
    limits_->NoteMessage(message.size() + defaultValue.size());
    return false;
}

void BannerPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message,
                                          int, const QString& sourceId) {
    limits_->NoteMessage(message.size() + sourceId.size());
}

// Asked before each navigation of every frame starts, and again before it
// follows a redirect.
bool BannerPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool) {
    return profile_->MayNavigate(url);
}

}  // namespace ipblocks::plugins
