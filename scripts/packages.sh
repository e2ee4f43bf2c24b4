# The Debian packages each part of the project needs; sourced by the scripts.
# shellcheck disable=SC2034
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config)
TEST_PACKAGES=(libgtest-dev)
