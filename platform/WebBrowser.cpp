// SPDX-License-Identifier: MIT
#include "WebBrowser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QOpenGLContext>
#include <QPluginLoader>
#include <QUrl>
#include <QVBoxLayout>

#include "BrowserEngine.h"

namespace ipblocks::platform {

namespace {

bool BannerDisabled() {
    return qEnvironmentVariableIsSet("IPBLOCKS_NO_BANNER");
}

QString FindPlugin() {
    const QString appDir = QCoreApplication::applicationDirPath();
    const QStringList folders = {appDir,
                                 QDir(appDir).filePath(QStringLiteral(IPBLOCKS_PLUGIN_RELDIR))};
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(QStringLiteral(IPBLOCKS_BROWSER_PLUGIN));
        if (QFileInfo::exists(path)) return path;
    }
    return {};
}

// Loaded once and never unloaded: the engine cannot be torn down and started
// again within one process.
BrowserEngine* LoadEngine() {
    static BrowserEngine* const engine = []() -> BrowserEngine* {
        const QString path = FindPlugin();
        if (path.isEmpty()) return nullptr;
        auto* loader = new QPluginLoader(path, QCoreApplication::instance());
        if (auto* found = qobject_cast<BrowserEngine*>(loader->instance())) return found;
        qWarning("ipblocks: cannot load the browser engine: %s", qPrintable(loader->errorString()));
        return nullptr;
    }();
    return engine;
}

// Whether OpenGL works here: not so over a remote X display without GLX, nor
// on the offscreen platform. The application already tried, when it made the
// context that the engine shares.
bool OpenGLWorks() {
    const QOpenGLContext* shared = QOpenGLContext::globalShareContext();
    return shared && shared->isValid();
}

}  // namespace

void PrepareWindowsForBrowser() {
    if (BannerDisabled() || qEnvironmentVariableIsSet("QT_WIDGETS_RHI") || FindPlugin().isEmpty())
        return;
    if (OpenGLWorks()) qputenv("QT_WIDGETS_RHI", "1");
}

WebBrowser::WebBrowser(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void WebBrowser::Navigate(const QString& url) {
    if (view_) {
        engine_->Navigate(view_, QUrl(url));
    } else {
        pendingUrl_ = url;
    }
}

void WebBrowser::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (engineRequested_) return;
    engineRequested_ = true;
    // Queued, so that this first frame reaches the screen before the engine
    // takes its few hundred milliseconds to start.
    QMetaObject::invokeMethod(this, &WebBrowser::StartEngine, Qt::QueuedConnection);
}

void WebBrowser::StartEngine() {
    // IPBLOCKS_NO_BANNER keeps the strip empty and the program off the network.
    engine_ = BannerDisabled() ? nullptr : LoadEngine();
    if (engine_) {
        view_ = engine_->CreateView(this);
        layout()->addWidget(view_);
        if (!pendingUrl_.isEmpty()) engine_->Navigate(view_, QUrl(pendingUrl_));
        pendingUrl_.clear();
    }
    emit EngineStarted(view_);
}

}  // namespace ipblocks::platform
