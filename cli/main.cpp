// SPDX-License-Identifier: MIT
#include "Run.h"

#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

// Out of memory is the tool's failure, not the text's: it says so and ends
// as an uncaught failure would, never with a status that reads as "not an
// address". The tool is built without exceptions, so nothing would catch
// the runtime's std::bad_alloc but its terminate handler.
void ReportOutOfMemory() {
    std::fputs("ipblocks-cli: out of memory.\n", stderr);
    std::abort();
}

}  // namespace

#ifdef _WIN32

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

std::string Utf8From(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), size, nullptr, nullptr);
    utf8.pop_back();  // the terminating NUL
    return utf8;
}

}  // namespace

// Windows passes arguments in UTF-16, which the narrow main() would get in
// the ANSI code page ("?" for what it lacks); the tool works in UTF-8, as on
// Linux. Its streams are binary, so lines end in LF there too.
int wmain(int argc, wchar_t** wargv) {
    std::set_new_handler(ReportOutOfMemory);
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) args.push_back(Utf8From(wargv[i]));
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    for (int stream : {0, 1, 2}) _setmode(stream, _O_BINARY);
    return ipblocks::cli::Run(argc, argv.data());
}

#else

int main(int argc, char** argv) {
    std::set_new_handler(ReportOutOfMemory);
    return ipblocks::cli::Run(argc, argv);
}

#endif
