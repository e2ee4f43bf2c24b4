// SPDX-License-Identifier: MIT
#include "Application.h"
#include "CommandLine.h"
#include "IpAddress.h"

int main(int argc, char** argv) {
    using namespace ipblocks;
    if (const auto status = platform::AnswerCommandLine(argc, argv)) return *status;
    platform::Application::Prepare();
    platform::Application application(argc, argv);
    // Names the desktop entry: docks and task switchers show its icon and name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.ipblocks.ipblocks"));
    ui::fmIpaddress = application.CreateForm<ui::TfmIpaddress>();
    return application.Run();
}
