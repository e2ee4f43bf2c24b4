// SPDX-License-Identifier: MIT
//
// The tool needs nothing from the shared C++ runtime but memory and the
// reports of impossible sizes, so it does without it: mapping and relocating
// libstdc++.so (and libm, which it drags in) costs more than the tool's whole
// run on one address. The tool is built without exceptions; what would throw
// here says why on stderr and aborts, as an uncaught exception would.
//
// Allocation goes through the standard's replaceable operator new and delete.
// The std::__throw_* functions are the hooks through which the library's
// headers report errors; GCC's runtime defines them, and a program built
// without exceptions may define them itself. Only the hooks and forms the
// tool's code calls are here: the build checks that the program loads the C
// library alone (OnlyTheCLibrary.cmake), so a call to any other is a build
// error, not a runtime quietly loaded again.

// The library's own declarations of the hooks: each definition below names
// its hook with `std::`, which compiles only if it matches one of them.
#include <bits/functexcept.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "ipblocks-cli: %s\n", what);
    std::abort();
}

}  // namespace

void* operator new(std::size_t size) {
    if (void* memory = std::malloc(size != 0 ? size : 1)) return memory;
    std::__throw_bad_alloc();
}

void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

// Not called, but a program that replaces the sized form must replace this
// one too (the compiler says so).
void operator delete(void* memory) noexcept {
    std::free(memory);
}

// NOLINTBEGIN(bugprone-reserved-identifier, cert-dcl58-cpp)
void std::__throw_bad_alloc() {
    Fail("out of memory");
}

void std::__throw_length_error(const char* what) {
    Fail(what);
}

void std::__throw_logic_error(const char* what) {
    Fail(what);
}

// The library's format holds only %zu and %s, which printf reads alike.
void std::__throw_out_of_range_fmt(const char* format, ...) {
    std::fputs("ipblocks-cli: ", stderr);
    std::va_list values;
    va_start(values, format);
    std::vfprintf(stderr, format, values);
    va_end(values);
    std::fputc('\n', stderr);
    std::abort();
}
// NOLINTEND(bugprone-reserved-identifier, cert-dcl58-cpp)
