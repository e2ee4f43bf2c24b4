// SPDX-License-Identifier: MIT
// Qt's messages while the application object opens its display, and after.
#include "Messages.h"

#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QString>
#include <ostream>
#include <vector>

namespace ipblocks::platform {
namespace {

struct Said {
    QtMsgType type;
    QByteArray category;
    QString text;
    bool operator==(const Said&) const = default;
    friend void PrintTo(const Said& said, std::ostream* out) {
        *out << said.category.constData() << ": " << said.text.toStdString();
    }
};

std::vector<Said>& Heard() {
    static std::vector<Said> heard;
    return heard;
}

void Listen(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    Heard().push_back({type, context.category, text});
}

Q_LOGGING_CATEGORY(lcTest, "ipblocks.test")

TEST(Messages, HeldBackAtStartAndSaidAfterwardsExceptTheExpectedOnes) {
    QtMessageHandler before = qInstallMessageHandler(Listen);
    HoldStartupMessages();
    qCWarning(lcTest, "the platform plugin has a word");
    qInfo("and another");
    qWarning("EGL not available");
    EXPECT_TRUE(Heard().empty());

    ReleaseStartupMessages();
    const std::vector<Said> released = {
        {QtWarningMsg, "ipblocks.test", QStringLiteral("the platform plugin has a word")},
        {QtInfoMsg, "default", QStringLiteral("and another")}};
    EXPECT_EQ(Heard(), released);

    Heard().clear();
    qWarning("No suitable graphics backend found, using software");
    qWarning("said at once");
    const std::vector<Said> after = {{QtWarningMsg, "default", QStringLiteral("said at once")}};
    EXPECT_EQ(Heard(), after);
    qInstallMessageHandler(before);
}

// What the browser engine says as it looks for the GPU's maker is dropped
// while it starts, and only then.
TEST(Messages, TheEnginesSearchForAGpuIsQuietWhileItStarts) {
    QtMessageHandler before = qInstallMessageHandler(Listen);
    HoldStartupMessages();
    ReleaseStartupMessages();
    const QString lines[] = {
        QStringLiteral("QXcbIntegration: Cannot create platform OpenGL context, neither GLX nor "
                       "EGL are enabled"),
        QStringLiteral("QXcbIntegration: Cannot create platform offscreen surface, neither GLX "
                       "nor EGL are enabled"),
        QStringLiteral("QRhiGles2: Failed to create temporary context"),
        QStringLiteral("QRhiGles2: Failed to create context"),
        QStringLiteral("Failed to create Vulkan instance: -9"),
        QStringLiteral("Failed to create platform Vulkan instance"),
        QStringLiteral("Unable to detect GPU vendor.")};
    for (const QString& line : lines) {
        Heard().clear();
        {
            const StartingEngine starting;
            qWarning("%s", qPrintable(line));
            qWarning("the engine has another word");
        }
        const std::vector<Said> whileStarting = {
            {QtWarningMsg, "default", QStringLiteral("the engine has another word")}};
        EXPECT_EQ(Heard(), whileStarting) << qPrintable(line);

        Heard().clear();
        qWarning("%s", qPrintable(line));
        const std::vector<Said> afterwards = {{QtWarningMsg, "default", line}};
        EXPECT_EQ(Heard(), afterwards) << qPrintable(line);
    }
    qInstallMessageHandler(before);
}

}  // namespace
}  // namespace ipblocks::platform
