// SPDX-License-Identifier: MIT
// What the window program sets up before its application object exists.
#include "Application.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <optional>

#include "Messages.h"

namespace ipblocks::platform {
namespace {

// Sets a variable for one scope, then puts it back as it was.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const QByteArray& value)
        : name_(name),
          before_(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt) {
        qputenv(name, value);
    }
    ~ScopedVariable() {
        if (before_) {
            qputenv(name_, *before_);
        } else {
            qunsetenv(name_);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<QByteArray> before_;
};

// The runtime folder Qt is given: the one it was given where it can use it,
// else one of the user's own in the temporary folder.
TEST(Application, KeepsAUsableRuntimeFolderAndReplacesTheRest) {
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QByteArray temp = QFile::encodeName(work.filePath(QStringLiteral("tmp")));
    ASSERT_EQ(::mkdir(temp.constData(), 0700), 0);
    const QByteArray own = QFile::encodeName(work.filePath(QStringLiteral("own")));
    ASSERT_EQ(::mkdir(own.constData(), 0700), 0);
    const QByteArray others = QFile::encodeName(work.filePath(QStringLiteral("others")));
    ASSERT_EQ(::mkdir(others.constData(), 0700), 0);
    const passwd* user = ::getpwuid(::geteuid());
    // A build chroot's user may have none; then no folder is made for it.
    if (user == nullptr) GTEST_SKIP() << "this user has no entry in the password database";
    const QByteArray replacement = temp + "/runtime-" + QByteArray(user->pw_name);

    struct Case {
        const char* what;
        QByteArray given;
        bool kept;
        bool needsRoot;
    };
    const Case cases[] = {
        {"the user's own", own, true, false},
        {"no such folder", QFile::encodeName(work.filePath(QStringLiteral("none"))), false, false},
        // As `sudo -E` on Wayland leaves it: the compositor's socket is there.
        {"another user's, that root can write", others, true, true},
    };
    for (const Case& c : cases) {
        if (c.needsRoot) {
            if (::geteuid() != 0) GTEST_SKIP() << "'" << c.what << "' needs root";
            ASSERT_EQ(::chown(c.given.constData(), 65534, 65534), 0) << c.what;
        }
        const ScopedVariable tmpdir("TMPDIR", temp);
        const ScopedVariable runtime("XDG_RUNTIME_DIR", c.given);
        Application::Prepare();
        ReleaseStartupMessages();
        EXPECT_EQ(qgetenv("XDG_RUNTIME_DIR").toStdString(),
                  (c.kept ? c.given : replacement).toStdString())
            << c.what;
        EXPECT_EQ(QFileInfo::exists(QFile::decodeName(replacement)), !c.kept) << c.what;
        QDir(QFile::decodeName(replacement)).removeRecursively();
    }
}

}  // namespace
}  // namespace ipblocks::platform
