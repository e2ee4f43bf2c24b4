# shellcheck shell=bash
# The Debian packages each part of the project needs, on Debian 12 or 13;
# sourced by the scripts.
# shellcheck disable=SC2034
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config dpkg-dev
                qt6-base-dev qt6-base-private-dev qt6-webengine-dev qt6-wayland libwayland-dev libgl-dev libgl1-mesa-dri
                fonts-arphic-uming xdg-utils)
# test.sh's steps: each installs its own list (and BUILD_PACKAGES where it
# builds on this machine). The suite, on the host and again under the
# sanitizers (its package test: lintian, hardening-check, man; its lint
# checks: ShellCheck, and clang-format, whose Debian 12 version the tree keeps to):
TEST_PACKAGES=(libgtest-dev xvfb xauth iproute2 strace python3 openssl procps
               openbox xdotool x11-utils weston desktop-file-utils appstream lintian devscripts man-db
               at-spi2-core python3-pyatspi dbus-daemon orca kwin-wayland mutter
               zsh fish bash-completion mesa-vulkan-drivers shellcheck clang-format)
# The Debian source package, built twice from a clone of HEAD, with lintian
# and the autopkgtest of the installed programs (debian/tests).
SOURCE_PACKAGE_PACKAGES=(build-essential debhelper git lintian iproute2 libgtest-dev python3 xvfb xauth xdotool)
# The clean chroots, and the Debian 13 system the suite runs in, made with
# mmdebstrap from the machine's mirror.
CHROOT_PACKAGES=(mmdebstrap uidmap ca-certificates git dpkg-dev python3)
# Debian's cross compilers for Windows, and Wine to run what they build (the
# 64-bit Wine: these machines run no 32-bit code).
WINDOWS_PACKAGES=(g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix googletest wine64 nsis unzip python3
                  python3-pefile python3-jsonschema python3-yaml file)
BENCH_PACKAGES=(libbenchmark-dev hyperfine sipcalc iprange grepcidr prips time python3 procps)
# The release's own clang, whose libFuzzer the fuzz targets link.
case $(. /etc/os-release && echo "${VERSION_ID:-}") in
    12) CLANG_VERSION=14 ;;
    *) CLANG_VERSION=19 ;;
esac
FUZZ_PACKAGES=("clang-$CLANG_VERSION" "libclang-rt-$CLANG_VERSION-dev")
