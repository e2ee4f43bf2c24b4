// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ipblocks::platform {

// Qt's messages, as the program wants them:
// - while the application object opens its display they are held back. If
//   no display can be opened, Qt would abort with a page about reinstalling;
//   instead one line says which displays were tried (or which platform
//   plugin asked for is not there), and the program exits with status 1;
//   another fatal message is said as it is, after the held ones, with the
//   same status. Otherwise the held messages go out as usual;
// - messages that only restate that the program draws without OpenGL (its
//   own choice) are dropped, so that a normal start prints nothing; so are,
//   while a StartingEngine lives, those of the browser engine's search for
//   the GPU's maker.
void HoldStartupMessages();
void ReleaseStartupMessages();

// Lives while the browser engine starts. Qt WebEngine 6.8 on Linux asks an
// OpenGL context and then a Vulkan instance for the GPU's maker at its
// start, whatever it is told, and says so when neither can be made: here
// they never can (nothing draws with either, and no driver is loaded for
// them). Those lines, and only while the engine starts, are dropped; the
// same words later come from something else that asked for GL or Vulkan,
// and are said.
class StartingEngine {
public:
    StartingEngine();
    ~StartingEngine();
    StartingEngine(const StartingEngine&) = delete;
    StartingEngine& operator=(const StartingEngine&) = delete;
};

// The one line said for a fatal message while the application object is
// made, after Qt's `warnings`: the platform plugin asked for (by -platform
// or QT_QPA_PLATFORM) where it is not there, which displays were tried
// where Qt found none to open, otherwise the message itself.
[[nodiscard]] QByteArray StartupFailure(const QString& fatalMessage,
                                        const QStringList& warnings = {});

}  // namespace ipblocks::platform
