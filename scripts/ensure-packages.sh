#!/usr/bin/env bash
# Installs the Debian packages named on the command line that are missing.
# Quiet when everything is present; needs root (or sudo) otherwise.
set -euo pipefail

missing=()
for package in "$@"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ $status == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if ! command -v apt-get >/dev/null; then
    echo "error: missing packages (${missing[*]}) and no apt-get to install them; this needs Debian 12 or alike." >&2
    exit 1
fi
sudo=()
if [[ $(id -u) -ne 0 ]]; then
    if command -v sudo >/dev/null; then
        sudo=(sudo)
    else
        echo "error: missing packages (${missing[*]}); run as root to install them." >&2
        exit 1
    fi
fi
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt_get=("${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 -q)
if ! "${apt_get[@]}" update >/dev/null || ! "${apt_get[@]}" install -y --no-install-recommends "${missing[@]}" >/dev/null; then
    echo "error: could not install ${missing[*]} with apt-get." >&2
    exit 1
fi
