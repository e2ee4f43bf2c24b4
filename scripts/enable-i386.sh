#!/usr/bin/env bash
# Lets this machine run the 32-bit Windows build: Wine for i386, and, where
# the kernel itself runs no 32-bit code, QEMU's user-mode emulator registered
# for i386 programs. Idempotent. Prints one line and exits 1 where the machine
# cannot be made to run 32-bit code; the 32-bit tests are then skipped.
# Needs root. Debian 12's own QEMU (7.2) cannot start Wine: there the
# emulator is the one from Debian's backports (QEMU 10), on Debian 13 its own,
# unpacked into a folder of ours; no installed package changes for it.
set -euo pipefail
cannot() {
    echo "32-bit Windows tests skipped: $*"
    exit 1
}
[[ $(id -u) -eq 0 ]] || cannot "setting up 32-bit code needs root"
[[ $(dpkg --print-architecture) == amd64 ]] || cannot "this is no amd64 Debian"
home=/var/lib/ipblocks-i386
mkdir -p "$home"
export DEBIAN_FRONTEND=noninteractive
apt_get=(apt-get -o DPkg::Lock::Timeout=600 -q)

# A 32-bit program that only exits with status 0: whether i386 code runs.
probe=$home/probe
if [[ ! -x $probe ]]; then
    # shellcheck disable=SC2016 # assembler text: $1 and $0x80 are immediates
    printf '.globl _start\n_start: movl $1, %%eax\n xorl %%ebx, %%ebx\n int $0x80\n' >"$home/probe.s"
    { as --32 -o "$home/probe.o" "$home/probe.s" && ld -m elf_i386 -o "$probe" "$home/probe.o"; } ||
        cannot "no assembler for i386 (binutils)"
fi

if ! "$probe" 2>/dev/null; then
    binfmt=/proc/sys/fs/binfmt_misc
    if ! mountpoint -q "$binfmt"; then
        mount -t binfmt_misc binfmt_misc "$binfmt" 2>/dev/null || cannot "binfmt_misc cannot be mounted"
    fi
    emulator=$home/usr/bin/qemu-i386
    if [[ ! -x $emulator ]]; then
        # Debian 13's own QEMU (10) will do; Debian 12's comes from
        # backports, from the same mirror as the machine's own Debian.
        release=
        if [[ $(. /etc/os-release && echo "${VERSION_CODENAME:-}") == bookworm ]]; then
            sources=$("$(dirname "$0")/debian-mirror.sh") || cannot "no Debian mirror in the apt sources"
            printf 'Types: deb\nURIs: %s\nSuites: bookworm-backports\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
                "$sources" >/etc/apt/sources.list.d/ipblocks-backports.sources
            "${apt_get[@]}" update >/dev/null || cannot "apt-get update failed"
            release=/bookworm-backports
        fi
        (cd "$home" && "${apt_get[@]}" download "qemu-user$release" >/dev/null) ||
            cannot "QEMU's user-mode emulator could not be fetched"
        dpkg -x "$home"/qemu-user_*.deb "$home"
        rm -f "$home"/qemu-user_*.deb
        [[ -x $emulator ]] || cannot "qemu-user has no qemu-i386"
    fi
    if [[ ! -e $binfmt/ipblocks-i386 ]]; then
        # i386 ELF executables and shared objects; F: the kernel opens the
        # emulator now, so that it works in any mount or user namespace.
        magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
        mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
        echo ":ipblocks-i386:M::$magic:$mask:$emulator:F" >"$binfmt/register" 2>/dev/null ||
            cannot "i386 programs cannot be registered with binfmt_misc"
    fi
    "$probe" || cannot "i386 code does not run even under QEMU"
fi

if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
    "${apt_get[@]}" update >/dev/null || cannot "apt-get update failed"
fi
if [[ $(dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null) != "install ok installed" ]]; then
    echo "Installing: wine32:i386" >&2
    "${apt_get[@]}" update >/dev/null || cannot "apt-get update failed"
    "${apt_get[@]}" install -y --no-install-recommends wine32:i386 >/dev/null ||
        cannot "wine32:i386 could not be installed"
fi
