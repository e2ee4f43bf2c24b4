// SPDX-License-Identifier: MIT
#include "Application.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QScopeGuard>

#include "BlockTable.h"
#include "MessageText.h"
#include "Messages.h"
#include "Rules.h"

namespace ipblocks::platform {

namespace {

// With no session bus to name, libdbus (asked by Qt's accessibility bridge)
// would run dbus-launch: a daemon that outlives the program and a note in the
// home folder. A bus at the runtime folder's usual place is still found.
void StartNoSessionBus() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo::exists(QDir(runtime).filePath(QStringLiteral("bus"))))
        return;
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

// A folder that is the user's alone: a folder (not a link), owned by the
// user, that no one else may enter.
bool IsPrivateFolder(const QByteArray& path) {
    struct stat status {};
    return ::lstat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == ::geteuid() && (status.st_mode & 0777) == 0700;
}

// What Qt complains of in XDG_RUNTIME_DIR, and cannot use: unset, no folder,
// or another user's that this one cannot write (as `su` leaves it). A folder
// of the user's own with loose permissions Qt mends itself, and one root
// can write stays: the Wayland socket may be there.
bool RuntimeFolderUnusable(const QByteArray& path) {
    struct stat status {};
    if (path.isEmpty() || ::stat(path.constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return true;
    return status.st_uid != ::geteuid() && ::access(path.constData(), W_OK | X_OK) != 0;
}

// Qt needs a runtime folder; without a usable one (as root, in CI, after
// su), it says so on stderr at every start and makes one in the temporary
// folder: that same folder is used, quietly.
void UseARuntimeFolder() {
    if (!RuntimeFolderUnusable(qgetenv("XDG_RUNTIME_DIR"))) return;
    const passwd* user = ::getpwuid(::geteuid());
    if (!user) return;
    const QByteArray folder =
        QFile::encodeName(QDir::tempPath()) + "/runtime-" + QByteArray(user->pw_name);
    ::mkdir(folder.constData(), 0700);
    if (IsPrivateFolder(folder)) qputenv("XDG_RUNTIME_DIR", folder);
}

}  // namespace

void Application::Prepare() {
    // Nothing here draws with OpenGL, the banner included (it composites in
    // software). Without these, the banner's engine asking whether OpenGL is
    // there would load a GLX or EGL driver, Mesa and LLVM: some 35 MB on X11,
    // 20 MB on Wayland. On Wayland, an EGL library (glvnd) with no driver
    // to hand out (no vendor file) is what Qt then finds.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    if (!qEnvironmentVariableIsSet("__EGL_VENDOR_LIBRARY_FILENAMES"))
        qputenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/dev/null");
    // The engine of Qt 6.8 also makes a Vulkan instance and device at its
    // start, to learn the GPU's maker: with Mesa's Vulkan drivers installed,
    // that loads them and LLVM, and the window's share of memory grows by
    // some 70 MB. The Vulkan loader is given no driver to load.
    if (!qEnvironmentVariableIsSet("VK_DRIVER_FILES") &&
        !qEnvironmentVariableIsSet("VK_ICD_FILENAMES"))
        qputenv("VK_DRIVER_FILES", "/dev/null");
    UseARuntimeFolder();
    StartNoSessionBus();
    HoldStartupMessages();
}

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv), title_(TitleFromExecutable(applicationFilePath())) {
    ReleaseStartupMessages();
}

Application::~Application() {
    for (const QPointer<QWidget>& form : std::as_const(owned_)) delete form.data();
}

QString Application::TitleFromExecutable(const QString& path) {
    return QString::fromStdString(frontend::TitleFromFileName(
        QFileInfo(path).fileName().toStdString(), [](std::string_view text) {
            return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
                .toLower()
                .toStdString();
        }));
}

// The engine's objects come from a library built without run-time type
// information, which UndefinedBehaviorSanitizer's type check cannot read.
__attribute__((no_sanitize("vptr"))) bool Application::notify(QObject* receiver, QEvent* event) {
    if (event->type() != QEvent::Timer ||
        qstrcmp(receiver->metaObject()->className(), "QWebEngineMessagePumpScheduler") != 0) {
        return QApplication::notify(receiver, event);
    }
    ++engineTaskDepth_;
    const auto done = qScopeGuard([] { --engineTaskDepth_; });
    return QApplication::notify(receiver, event);
}

int Application::Run() {
    if (mainForm_) mainForm_->show();
    return exec();
}

void Application::ShowError(const QString& message) {
    const QString text = QString::fromStdString(WithFullStop(message.toStdString()));

    const auto* app = qobject_cast<Application*>(QCoreApplication::instance());
    const QString title = app ? app->Title() : QCoreApplication::applicationName();
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.exec();
}

}  // namespace ipblocks::platform
