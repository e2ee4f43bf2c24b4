// SPDX-License-Identifier: MIT
#include "Application.h"

#include <QFileInfo>
#include <QMessageBox>

#include "BlockTable.h"
#include "StartupMessages.h"

namespace ipblocks::platform {

void Application::Prepare() {
    // Nothing here draws with OpenGL, the banner included (it composites in
    // software). Without this, the banner's engine asking whether OpenGL is
    // there would load GLX and Mesa: some 35 MB.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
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
    QString name = QFileInfo(path).fileName();
    if (const qsizetype dot = name.indexOf(QLatin1Char('.')); dot >= 0) name.truncate(dot);
    return name.left(1) + name.mid(1).toLower();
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
