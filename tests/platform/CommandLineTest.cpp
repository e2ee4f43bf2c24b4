// SPDX-License-Identifier: MIT
// What the window program answers from its command line before it needs a
// display.
#include "CommandLine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ipblocks::platform {
namespace {

std::string ReadAll(std::FILE* file) {
    std::string text;
    std::rewind(file);
    for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
    return text;
}

struct Answered {
    std::optional<int> status;
    std::string out;
    std::string err;
};

Answered Answer(std::vector<const char*> args, std::FILE* out = nullptr) {
    args.insert(args.begin(), "ipblocks");
    std::FILE* own = std::tmpfile();
    std::FILE* err = std::tmpfile();
    Answered answered;
    answered.status = AnswerCommandLine(static_cast<int>(args.size()), args.data(),
                                        out != nullptr ? out : own, err);
    answered.out = ReadAll(own);
    answered.err = ReadAll(err);
    std::fclose(own);
    std::fclose(err);
    return answered;
}

TEST(CommandLine, LeavesQtItsOptionsAndTheirValues) {
    const std::vector<std::vector<const char*>> cases = {
        {},
        {"-platform", "xcb"},
        {"--platform", "offscreen"},
        {"-platform=wayland"},
        {"-style", "fusion", "-reverse"},
        {"-qwindowtitle", "unknown-looking words", "-geometry", "100x100"},
        {"-display", ":1", "-sync"},
        // A value that looks like an option is still the value.
        {"-title", "--bogus"},
    };
    for (const auto& args : cases) {
        const Answered a = Answer(args);
        EXPECT_FALSE(a.status.has_value()) << (args.empty() ? "(none)" : args[0]);
        EXPECT_EQ(a.out, "");
        EXPECT_EQ(a.err, "");
    }
}

TEST(CommandLine, AnswersHelpAndVersionAndRefusesTheRest) {
    struct Case {
        std::vector<const char*> args;
        int status;
        std::string outStart;
        std::string err;
    };
    const Case cases[] = {
        {{"--help"}, 0, "Usage: ipblocks [QT OPTIONS]\n", ""},
        {{"-h"}, 0, "Usage: ipblocks [QT OPTIONS]\n", ""},
        {{"-platform", "xcb", "--help"}, 0, "Usage: ipblocks", ""},
        {{"--version"}, 0, "ipblocks " IPBLOCKS_VERSION "\n", ""},
        {{"--bogus"}, 2, "", "ipblocks: unknown option '--bogus'; see 'ipblocks --help'\n"},
        {{"192.168.1.10"},
         2,
         "",
         "ipblocks: unknown option '192.168.1.10'; see 'ipblocks --help'\n"},
        // Past a value, words are looked at again.
        {{"-style", "fusion", "fusion"},
         2,
         "",
         "ipblocks: unknown option 'fusion'; see 'ipblocks --help'\n"},
        {{"-platformx"}, 2, "", "ipblocks: unknown option '-platformx'; see 'ipblocks --help'\n"},
        // A value given with "=" takes no next argument.
        {{"-platform=xcb", "--bogus"},
         2,
         "",
         "ipblocks: unknown option '--bogus'; see 'ipblocks --help'\n"},
        // Qt's options are options only with their dash.
        {{"sync"}, 2, "", "ipblocks: unknown option 'sync'; see 'ipblocks --help'\n"},
        {{"platform", "xcb"},
         2,
         "",
         "ipblocks: unknown option 'platform'; see 'ipblocks --help'\n"},
    };
    for (const Case& c : cases) {
        const Answered a = Answer(c.args);
        ASSERT_TRUE(a.status.has_value()) << c.args.back();
        EXPECT_EQ(*a.status, c.status) << c.args.back();
        EXPECT_EQ(a.out.substr(0, c.outStart.size()), c.outStart) << c.args.back();
        if (c.outStart.empty()) {
            EXPECT_EQ(a.out, "") << c.args.back();
        }
        EXPECT_EQ(a.err, c.err) << c.args.back();
    }
}

// Alone in an allocation of one byte, so that a read past its end is one
// that AddressSanitizer (or libstdc++'s assertions, for the view's end) stops.
TEST(CommandLine, RefusesAnEmptyArgumentWithoutReadingPastItsEnd) {
    const auto empty = std::make_unique<char[]>(1);
    const Answered a = Answer({empty.get()});
    EXPECT_EQ(a.status, std::optional<int>(2));
    EXPECT_EQ(a.out, "");
    EXPECT_EQ(a.err, "ipblocks: unknown option ''; see 'ipblocks --help'\n");
}

TEST(CommandLine, FailsWithStatus3WhenTheAnswerCannotBeWritten) {
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    for (const char* option : {"--help", "-h", "--version"}) {
        const Answered a = Answer({option}, full);
        EXPECT_EQ(a.status, std::optional<int>(3)) << option;
    }
    std::fclose(full);
}

}  // namespace
}  // namespace ipblocks::platform
