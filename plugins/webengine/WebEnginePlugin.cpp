// SPDX-License-Identifier: MIT
#include "WebEnginePlugin.h"

#include <QDir>
#include <QLoggingCategory>
#include <QNetworkProxyFactory>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QWebEngineLoadingInfo>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "BannerPage.h"
#include "BannerProfile.h"
#include "ConnectionGate.h"
#include "PrivateHome.h"
#include "RendererLimits.h"

namespace ipblocks::plugins {

namespace {

// Script heap of the renderer: a page that builds huge strings or arrays
// runs out of it long before the cap above.
constexpr int kScriptHeapMegabytes = 64;

class BannerView : public QWebEngineView {
public:
    BannerView(QWidget* parent, const QString& privateFolder,
               platform::BrowserEngine::LoadListener listener)
        : QWebEngineView(parent),
          profile_(new BannerProfile(privateFolder, this)),
          listener_(std::move(listener)) {
        // Its entries (save page, view source, open in new window) lead
        // outside the strip.
        setContextMenuPolicy(Qt::NoContextMenu);
        auto* page = new BannerPage(profile_, this);
        // The strip shows its own line when a load fails.
        page->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
        connect(page, &QWebEnginePage::loadingChanged, this, &BannerView::LoadingChanged);
        // A renderer that ended takes the page's loads with it: the engine
        // would go on with a navigation under way in a renderer started anew,
        // which it does not always give the page's guard.
        connect(page, &QWebEnginePage::renderProcessTerminated, this,
                [this, page](QWebEnginePage::RenderProcessTerminationStatus status) {
                    if (status == QWebEnginePage::NormalTerminationStatus) return;
                    page->triggerAction(QWebEnginePage::Stop);
                    Report(false);
                });
        // Pages may move themselves only to web addresses; about:blank and
        // the like commit without asking. Such a page has nothing left under
        // way to stop: the strip shows its line instead.
        connect(page, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
            if (!url.isEmpty() && !IsWebAddress(url)) Report(false);
        });
        setPage(page);
    }

    // Qt wants a page gone before its profile.
    ~BannerView() override { delete page(); }

    [[nodiscard]] BannerProfile* Profile() const { return profile_; }

private:
    void LoadingChanged(const QWebEngineLoadingInfo& info) {
        if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus)
            Report(IsWebAddress(info.url()));
        if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus) Report(false);
    }

    void Report(bool shown) {
        if (listener_) {
            listener_(shown ? platform::BrowserEngine::LoadOutcome::Shown
                            : platform::BrowserEngine::LoadOutcome::Failed);
        }
    }

    BannerProfile* profile_;
    platform::BrowserEngine::LoadListener listener_;
};

// Set once, before the engine starts. Returns the engine's private folder,
// or nothing when the banner cannot be shown safely (it says why).
QString PrepareEngine() {
    // Qt Quick, which the view draws through, renders in software here: on GL
    // the window it joins would have to become GL too, and Qt makes that
    // window anew, blinking, or the whole program would pay for GL before its
    // first paint. A banner strip does not need the GPU.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // The engine then lists its whole set-up on every start, at info level.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    RendererLimits::PrepareAllocator();

    const quint16 gate = ConnectionGate::Start();
    if (gate == 0) {
        qWarning(
            "ipblocks: the banner stays empty: its connection gate could not listen on 127.0.0.1");
        return {};
    }
    // Whatever proxy the environment names, the gate is the only way out.
    QString flags = QString::fromLocal8Bit(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"));
    flags.remove(QRegularExpression(QStringLiteral(R"((^|\s)--(no-)?proxy[-\w]*(=\S*)?)")));
    flags += QStringLiteral(" --js-flags=--max-old-space-size=%1").arg(kScriptHeapMegabytes);
    // A banner has no business with the speakers or the microphone, and the
    // sound server's client would leave its traces in the user's folders.
    flags += QStringLiteral(" --disable-audio-output --disable-audio-input");
    // Every connection goes through the gate, loopback too (which the engine
    // would otherwise send past any proxy), and WebRTC sends no UDP of its
    // own: only what goes through the proxy. QUIC would be UDP too. The
    // engine reads its proxy switches only where it is told to follow the
    // system's proxy settings; the switches then take precedence over them.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    flags += QStringLiteral(
                 " --proxy-server=http://127.0.0.1:%1 --proxy-bypass-list=<-loopback>"
                 " --force-webrtc-ip-handling-policy=disable_non_proxied_udp --disable-quic")
                 .arg(gate);
    // The unspecified addresses reach this machine's own services. The gate
    // refuses them; the engine need not even try.
    flags += QStringLiteral(
        " --host-resolver-rules=\"MAP 0.0.0.0 ~NOTFOUND, MAP [::] ~NOTFOUND,"
        " MAP :: ~NOTFOUND, MAP [::ffff:0:0] ~NOTFOUND, MAP ::ffff:0:0 ~NOTFOUND\"");
    // The engine reports its errors on stderr, one line for each of a page's
    // failed loads (a bad certificate, say): a page could fill the session's
    // log with them. Only fatal ones are written, unless asked otherwise.
    if (!flags.contains(QLatin1String("--log-level"))) flags += QStringLiteral(" --log-level=3");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed().toLocal8Bit());
    return MoveToPrivateHome();
}

}  // namespace

QWidget* WebEnginePlugin::CreateView(QWidget* parent, LoadListener listener) {
    static const QString privateFolder = PrepareEngine();
    if (privateFolder.isEmpty()) {
        // The engine would write into the user's own home, or reach past
        // the gate.
        qWarning(
            "ipblocks: the banner stays empty: no private folder could be made for its "
            "browser in XDG_RUNTIME_DIR or %s",
            qPrintable(QDir::tempPath()));
        return nullptr;
    }
    return new BannerView(parent, privateFolder, std::move(listener));
}

void WebEnginePlugin::Navigate(QWidget* view, const QUrl& url) {
    static_cast<BannerView*>(view)->Profile()->SetBannerAddress(url);
    static_cast<QWebEngineView*>(view)->load(url);
}

void WebEnginePlugin::Stop(QWidget* view) {
    static_cast<QWebEngineView*>(view)->stop();
}

}  // namespace ipblocks::plugins
