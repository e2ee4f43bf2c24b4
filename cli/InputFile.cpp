// SPDX-License-Identifier: MIT
#include "InputFile.h"

#include <fcntl.h>

#include <cerrno>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace ipblocks::cli {

#ifdef _WIN32

// The narrow open() reads a name in the ANSI code page, and opens in text
// mode, which would drop each CR and stop at the first Ctrl-Z.
int OpenInputFile(const std::string& path) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
    if (size <= 0) {
        errno = ENOENT;
        return -1;
    }
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide.data(), size);
    return _wopen(wide.c_str(), _O_RDONLY | _O_BINARY);
}

void CloseInputFile(int fd) {
    _close(fd);
}

#else

int OpenInputFile(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

void CloseInputFile(int fd) {
    ::close(fd);
}

#endif

}  // namespace ipblocks::cli
