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

// Exported by Qt Gui, declared only in its private headers.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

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

// The engine reads the format of the application's shared GL context as it
// loads, and warns when there is none. It draws in software here, so it gets
// a context that is never created: no GL is loaded for it.
void GiveEngineASharedContext() {
    if (QOpenGLContext::globalShareContext()) return;
    auto* context = new QOpenGLContext(QCoreApplication::instance());
    qt_gl_set_global_share_context(context);
    QObject::connect(context, &QObject::destroyed, [] { qt_gl_set_global_share_context(nullptr); });
}

// Loaded once and never unloaded: the engine cannot be torn down and started
// again within one process.
BrowserEngine* LoadEngine() {
    static BrowserEngine* const engine = []() -> BrowserEngine* {
        const QString path = FindPlugin();
        if (path.isEmpty()) return nullptr;
        GiveEngineASharedContext();
        auto* loader = new QPluginLoader(path, QCoreApplication::instance());
        if (auto* found = qobject_cast<BrowserEngine*>(loader->instance())) return found;
        qWarning("ipblocks: cannot load the browser engine: %s", qPrintable(loader->errorString()));
        return nullptr;
    }();
    return engine;
}

}  // namespace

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
