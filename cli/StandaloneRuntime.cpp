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
// without exceptions may define them itself.

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "ipblocks-cli: %s\n", what);
    std::abort();
}

void* Allocate(std::size_t size) {
    if (void* memory = std::malloc(size != 0 ? size : 1)) return memory;
    Fail("out of memory");
}

}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}

void* operator new[](std::size_t size) {
    return Allocate(size);
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete[](void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}

// NOLINTBEGIN(bugprone-reserved-identifier, cert-dcl58-cpp)
namespace std {

void __throw_bad_alloc() {
    Fail("out of memory");
}

void __throw_bad_array_new_length() {
    Fail("out of memory");
}

void __throw_length_error(const char* what) {
    Fail(what);
}

void __throw_logic_error(const char* what) {
    Fail(what);
}

void __throw_out_of_range(const char* what) {
    Fail(what);
}

void __throw_out_of_range_fmt(const char* format, ...) {
    Fail(format);
}

}  // namespace std
// NOLINTEND(bugprone-reserved-identifier, cert-dcl58-cpp)
