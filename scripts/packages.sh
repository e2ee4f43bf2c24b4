# The Debian packages each part of the project needs; sourced by the scripts.
# shellcheck disable=SC2034
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config dpkg-dev
                qt6-base-dev qt6-webengine-dev qt6-wayland libgl-dev libgl1-mesa-dri
                fonts-arphic-uming xdg-utils)
TEST_PACKAGES=(libgtest-dev xvfb xauth iproute2 strace python3 openssl procps
               openbox xdotool x11-utils weston desktop-file-utils appstream lintian devscripts
               at-spi2-core python3-pyatspi dbus-daemon orca kwin-wayland
               build-essential debhelper git)
# Debian's cross compilers for Windows, and Wine to run what they build (the
# 64-bit Wine: these machines run no 32-bit code).
WINDOWS_PACKAGES=(g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix googletest wine64 nsis unzip python3
                  python3-pefile python3-jsonschema python3-yaml file)
BENCH_PACKAGES=(libbenchmark-dev hyperfine sipcalc iprange python3 procps)
FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev)
