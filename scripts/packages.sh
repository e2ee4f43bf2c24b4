# The Debian packages each part of the project needs; sourced by the scripts.
# shellcheck disable=SC2034
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config
                qt6-base-dev qt6-webengine-dev libgl-dev libgl1-mesa-dri
                fonts-arphic-uming)
TEST_PACKAGES=(libgtest-dev xvfb xauth iproute2 strace python3 openssl procps openbox xdotool x11-utils dpkg-dev desktop-file-utils appstream
               at-spi2-core python3-pyatspi dbus-daemon)
BENCH_PACKAGES=(libbenchmark-dev hyperfine sipcalc python3 procps)
FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev)
