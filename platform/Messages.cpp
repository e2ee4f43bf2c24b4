// SPDX-License-Identifier: MIT
#include "Messages.h"

#include <QList>
#include <QMessageLogContext>
#include <QRegularExpression>
#include <QString>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace ipblocks::platform {

namespace {

struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

QtMessageHandler previousHandler = nullptr;

// Said on every start on some platforms, because nothing here uses OpenGL:
// the browser engine finding no GPU backend, and Qt's Wayland plugin finding
// no EGL driver (it is kept from loading one: see Application::Prepare).
std::atomic<int> enginesStarting{0};

// What the engine's search for the GPU's maker says when no OpenGL context
// (Qt's xcb plugin, its render hardware interface) and no Vulkan instance
// can be made.
bool FromEnginesGpuSearch(const QString& text) {
    static const QLatin1String said[] = {
        QLatin1String("QXcbIntegration: Cannot create platform OpenGL context, neither GLX nor "
                      "EGL are enabled"),
        QLatin1String("QXcbIntegration: Cannot create platform offscreen surface, neither GLX "
                      "nor EGL are enabled"),
        QLatin1String("QRhiGles2: Failed to create temporary context"),
        QLatin1String("QRhiGles2: Failed to create context"),
        QLatin1String("Failed to create platform Vulkan instance"),
        QLatin1String("Unable to detect GPU vendor.")};
    static const QRegularExpression vulkan(
        QStringLiteral("^Failed to create Vulkan instance: -?[0-9]+$"));
    for (QLatin1String line : said) {
        if (text == line) return true;
    }
    return vulkan.match(text).hasMatch();
}

bool Expected(const QString& text) {
    static const QLatin1String expected[] = {QLatin1String("No suitable graphics backend found"),
                                             QLatin1String("EGL not available")};
    for (QLatin1String start : expected) {
        if (text.startsWith(start)) return true;
    }
    return enginesStarting.load() > 0 && FromEnginesGpuSearch(text);
}

void Filter(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (!Expected(text)) previousHandler(type, context, text);
}

QList<HeldMessage>& Held() {
    static QList<HeldMessage> held;
    return held;
}

QByteArray Described(const char* variable) {
    const QByteArray value = qgetenv(variable);
    return value.isEmpty() ? QByteArray(variable) + " is not set"
                           : QByteArray(variable) + "=" + value;
}

void Hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (Expected(text)) return;
    if (type != QtFatalMsg) {
        Held().append({type, context.category, text});
        return;
    }
    // What led to it may be among the held messages, unless it is the
    // display or the platform plugin: then they only say the same at length.
    QStringList warnings;
    for (const HeldMessage& message : std::as_const(Held())) warnings << message.text;
    const QByteArray line = StartupFailure(text, warnings);
    if (!line.startsWith("ipblocks: no display") && !line.contains("no such Qt platform plugin")) {
        for (const HeldMessage& message : std::as_const(Held())) {
            const QMessageLogContext held(nullptr, 0, nullptr, message.category.constData());
            previousHandler(message.type, held, message.text);
        }
    }
    std::fprintf(stderr, "%s\n", line.constData());
    // Quickly, from inside the half-made application object.
    std::_Exit(1);
}

}  // namespace

QByteArray StartupFailure(const QString& fatalMessage, const QStringList& warnings) {
    if (!fatalMessage.startsWith(
            QLatin1String("This application failed to start because no Qt platform plugin"))) {
        return "ipblocks: " + fatalMessage.toLocal8Bit();
    }
    // A plugin that is not there was asked for by name: by the variable
    // where that names it, otherwise by the option.
    static const QRegularExpression missing(
        QStringLiteral("^Could not find the Qt platform plugin \"([^\"]*)\""));
    for (const QString& warning : warnings) {
        const QRegularExpressionMatch match = missing.match(warning);
        if (!match.hasMatch()) continue;
        const QString name = match.captured(1);
        const bool fromVariable =
            qEnvironmentVariable("QT_QPA_PLATFORM").split(QLatin1Char(';')).contains(name);
        QByteArray line =
            "ipblocks: " + (fromVariable ? "QT_QPA_PLATFORM=" : QByteArray("-platform ")) +
            name.toLocal8Bit() + ": no such Qt platform plugin";
        static const QRegularExpression available(
            QStringLiteral("Available platform plugins are: ([^\n]*)\\."));
        const QRegularExpressionMatch plugins = available.match(fatalMessage);
        if (plugins.hasMatch()) line += " (there are " + plugins.captured(1).toLocal8Bit() + ")";
        return line;
    }
    QByteArray line = "ipblocks: no display could be opened (" + Described("DISPLAY") + "; " +
                      Described("WAYLAND_DISPLAY");
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) line += "; " + Described("QT_QPA_PLATFORM");
    return line + ")";
}

void HoldStartupMessages() {
    previousHandler = qInstallMessageHandler(Hold);
}

void ReleaseStartupMessages() {
    qInstallMessageHandler(Filter);
    for (const HeldMessage& message : std::as_const(Held())) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        previousHandler(message.type, context, message.text);
    }
    Held().clear();
}

StartingEngine::StartingEngine() {
    ++enginesStarting;
}

StartingEngine::~StartingEngine() {
    --enginesStarting;
}

}  // namespace ipblocks::platform
