// SPDX-License-Identifier: MIT
#include "Application.h"
#include "IpAddress.h"

int main(int argc, char** argv) {
    using namespace ipblocks;
    platform::Application::Prepare();
    platform::Application application(argc, argv);
    ui::fmIpaddress = application.CreateForm<ui::TfmIpaddress>();
    return application.Run();
}
