// SPDX-License-Identifier: MIT
#include "CommandLine.h"

#include <array>
#include <cstdio>
#include <string_view>

namespace ipblocks::platform {

namespace {

constexpr std::string_view kHelp =
    "Usage: ipblocks [QT OPTIONS]\n"
    "Works out the IPv4 address blocks that hold an address, in a window: type an\n"
    "address such as 192.168.1.10 and press Enter.\n"
    "\n"
    "Options:\n"
    "  -h, --help  show this help and exit\n"
    "  --version   show the version and exit\n"
    "Qt's own options (-platform NAME, -style NAME, -reverse, ...) work as in every\n"
    "Qt program.\n"
    "\n"
    "IPBLOCKS_NO_BANNER set to any non-empty value, or Show=false under [Banner] in\n"
    "~/.config/ipblocks/ipblocks.conf, turns the banner off and keeps the program\n"
    "off the network. Exit status: 0, or 1 when the window could not be opened (no\n"
    "display, or no such Qt platform plugin), 2 for an unknown option, 3 when this\n"
    "help or the version could not be written.\n";

// Qt's options (QGuiApplication, QApplication, X11), given as -name or
// --name; those that take a value take the next argument or "=value".
constexpr std::array<std::string_view, 15> kQtOptionsWithValue = {
    "platform",    "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry", "geometry",
    "qwindowicon", "qwindowtitle",       "title",         "session", "display",         "name",
    "style",       "stylesheet",         "dialogs"};
constexpr std::array<std::string_view, 6> kQtFlags = {"reverse", "widgetcount", "nograb",
                                                      "dograb",  "sync",        "qmljsdebugger"};

template <std::size_t N>
bool OneOf(std::string_view name, const std::array<std::string_view, N>& names) {
    for (std::string_view known : names) {
        if (name == known) return true;
    }
    return false;
}

// Exit status 3, as for ipblocks-cli, when the answer cannot be written.
int Answer(std::FILE* out, std::string_view text) {
    const bool written =
        std::fprintf(out, "%.*s", static_cast<int>(text.size()), text.data()) >= 0 &&
        std::fflush(out) == 0;
    return written ? 0 : 3;
}

}  // namespace

std::optional<int> AnswerCommandLine(int argc, const char* const* argv, std::FILE* out,
                                     std::FILE* err) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") return Answer(out, kHelp);
        if (argument == "--version") return Answer(out, "ipblocks " IPBLOCKS_VERSION "\n");

        // Not argument[0]: an empty argument has no first character.
        const bool dashed = argument.starts_with('-');
        std::string_view name = argument;
        if (name.size() > 1 && name[0] == '-') name.remove_prefix(name.starts_with("--") ? 2 : 1);
        const std::size_t equals = name.find('=');
        const bool hasValue = equals != std::string_view::npos;
        name = name.substr(0, equals);
        if (dashed && OneOf(name, kQtOptionsWithValue)) {
            if (!hasValue) ++i;  // its value follows
            continue;
        }
        if (dashed && OneOf(name, kQtFlags)) continue;

        std::fprintf(err, "ipblocks: unknown option '%s'; see 'ipblocks --help'\n", argv[i]);
        return 2;
    }
    return std::nullopt;
}

}  // namespace ipblocks::platform
