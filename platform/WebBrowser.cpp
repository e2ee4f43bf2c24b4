// SPDX-License-Identifier: MIT
#include "WebBrowser.h"

#include <unistd.h>

#include <QAccessibleWidget>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QOpenGLContext>
#include <QPainter>
#include <QPluginLoader>
#include <QSettings>
#include <QStackedLayout>
#include <QUrl>
#include <optional>
#include <string_view>

#include "BrowserEngine.h"
#include "Messages.h"
#include "Rules.h"
#include "ViewContainment.h"

// Exported by Qt Gui, declared only in its private headers.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace ipblocks::platform {

namespace {

// The rule is frontend::BannerTurnedOff; the setting is Show under [Banner]
// in the user's ipblocks.conf.
bool BannerTurnedOff() {
    const QByteArray variable = qgetenv(frontend::kNoBannerVariable.data());
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                             QStringLiteral("ipblocks"), QStringLiteral("ipblocks"));
    const QVariant show = settings.value(QStringLiteral("Banner/Show"));
    return frontend::BannerTurnedOff(
        std::string_view(variable.constData(), static_cast<std::size_t>(variable.size())),
        show.isValid() ? std::optional<bool>(show.toBool()) : std::nullopt);
}

// The engine's helper processes render a page from the network; as root
// they cannot run in their sandbox, and nothing would contain the page. The
// engine's own variable turns the sandbox off for someone who means it.
bool RefusedAsRoot() {
    if (geteuid() != 0 || qEnvironmentVariableIntValue("QTWEBENGINE_DISABLE_SANDBOX") == 1)
        return false;
    qWarning(
        "ipblocks: the banner stays empty: run as root, its browser cannot be sandboxed "
        "(QTWEBENGINE_DISABLE_SANDBOX=1 shows it without a sandbox)");
    return true;
}

QString FindPlugin() {
    if (!IPBLOCKS_BANNER_BUILT) return {};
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
    QObject::connect(context, &QObject::destroyed, context,
                     [] { qt_gl_set_global_share_context(nullptr); });
}

// Loaded once and never unloaded: the engine cannot be torn down and started
// again within one process. `path` is the plugin's.
BrowserEngine* LoadEngine(const QString& path) {
    static BrowserEngine* const engine = [&path]() -> BrowserEngine* {
        GiveEngineASharedContext();
        auto* loader = new QPluginLoader(path, QCoreApplication::instance());
        if (auto* found = qobject_cast<BrowserEngine*>(loader->instance())) return found;
        qWarning("ipblocks: the banner stays empty: its browser plugin could not be loaded: %s",
                 qPrintable(loader->errorString()));
        return nullptr;
    }();
    return engine;
}

// Drawn over the page while the strip has the keyboard, so that a keyboard
// user sees where it is.
class FocusFrame : public QWidget {
public:
    explicit FocusFrame(QWidget* strip) : QWidget(strip) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
        connect(qApp, &QApplication::focusChanged, this, [this, strip](QWidget*, QWidget* now) {
            const bool inside = now && (now == strip || strip->isAncestorOf(now));
            setVisible(inside);
            if (inside) raise();
        });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawRect(rect().adjusted(1, 1, -1, -1));
    }
};

// A screen reader names the strip as a panel, not the bare "filler" of a
// plain widget, which it passes over in silence.
QAccessibleInterface* AccessibleFor(const QString& className, QObject* object) {
    // The class name alone: the engine's objects, asked about too, carry no
    // run-time type information to call through.
    if (className != QLatin1String("ipblocks::platform::WebBrowser")) return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Grouping);
}

// What a screen reader says the strip holds.
QString DescriptionOf(const QUrl& url) {
    return QStringLiteral("Web page from %1").arg(url.authority());
}

}  // namespace

WebBrowser::WebBrowser(QWidget* parent) : QWidget(parent) {
    static const bool accessibleInstalled = (QAccessible::installFactory(AccessibleFor), true);
    (void)accessibleInstalled;
    setFocusPolicy(Qt::StrongFocus);
    loadTimeout_.setSingleShot(true);
    loadTimeout_.setInterval(std::chrono::seconds(20));
    connect(&loadTimeout_, &QTimer::timeout, this, [this] {
        engine_->Stop(view_);
        ShowFailure(true);
    });
    auto* layout = new QStackedLayout(this);
    layout->setStackingMode(QStackedLayout::StackAll);
    layout->setContentsMargins(0, 0, 0, 0);
    focusFrame_ = new FocusFrame(this);
}

void WebBrowser::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    focusFrame_->setGeometry(rect());
}

QString WebBrowser::FailureText() {
    return QStringLiteral("The banner could not be loaded.");
}

QString WebBrowser::TurnedOffText() {
    return QString::fromUtf8(frontend::kBannerTurnedOffText.data(),
                             static_cast<qsizetype>(frontend::kBannerTurnedOffText.size()));
}

QString WebBrowser::NotInstalledText() {
    return QStringLiteral("The banner is not installed.");
}

void WebBrowser::Navigate(const QString& url) {
    pageDescription_ = DescriptionOf(QUrl(url));
    if (!line_ || line_->isHidden()) setAccessibleDescription(pageDescription_);
    if (view_) {
        engine_->Navigate(view_, QUrl(url));
        loadTimeout_.start();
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

// The strip is one stop in the window's tab order; focus that reaches it goes
// on to the view. (A focus proxy would move the strip in the tab order.)
void WebBrowser::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    if (view_) view_->setFocus(event->reason());
}

// Enter is the page's: it never presses the window's default button.
void WebBrowser::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    QWidget::keyPressEvent(event);
}

void WebBrowser::StartEngine() {
    // Without its plugin, or turned off, the strip says so quietly: both are
    // the user's or the system's choice, not faults.
    const QString plugin = FindPlugin();
    if (BannerTurnedOff()) {
        ShowLine(TurnedOffText());
    } else if (plugin.isEmpty()) {
        ShowLine(NotInstalledText());
    } else if (!RefusedAsRoot() && (engine_ = LoadEngine(plugin))) {
        auto* containment = new ViewContainment(this);
        // The first view starts the engine.
        const StartingEngine starting;
        view_ = engine_->CreateView(this, [this](BrowserEngine::LoadOutcome outcome) {
            loadTimeout_.stop();
            ShowFailure(outcome == BrowserEngine::LoadOutcome::Failed);
        });
        if (!view_) {
            delete containment;
            engine_ = nullptr;
        }
    }
    if (view_) {
        layout()->addWidget(view_);
        if (!pendingUrl_.isEmpty()) Navigate(std::exchange(pendingUrl_, QString()));
    } else if (!line_) {
        ShowLine(FailureText());
    }
    emit EngineStarted(view_);
}

void WebBrowser::ShowLine(const QString& text) {
    if (!line_) {
        line_ = new QLabel(this);
        line_->setObjectName(QStringLiteral("BannerLine"));
        line_->setAlignment(Qt::AlignCenter);
        line_->setAutoFillBackground(true);
        line_->setForegroundRole(QPalette::WindowText);
        line_->setBackgroundRole(QPalette::Window);
        layout()->addWidget(line_);
    }
    line_->setText(text);
    setAccessibleDescription(text);
    line_->show();
    line_->raise();
    focusFrame_->raise();
}

void WebBrowser::ShowFailure(bool failed) {
    if (failed) {
        ShowLine(FailureText());
    } else if (line_) {
        setAccessibleDescription(pageDescription_);
        line_->hide();
        focusFrame_->raise();
    }
}

}  // namespace ipblocks::platform
