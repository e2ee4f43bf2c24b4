# Pieces shared by the scripts that test in Debian systems of their own, made
# with mmdebstrap from the mirror this machine's apt uses: where the systems
# are kept, how they are named, how they are unpacked and entered. Sourced;
# the script sets `suite` (the release) and `recipe` (raised when the way its
# systems are made changes).
# shellcheck shell=bash
cache=${IPBLOCKS_CHROOT_CACHE:-/var/cache/ipblocks-chroots}
# shellcheck disable=SC2034 # for the scripts that source this
aptopts=(--aptopt='Acquire::Check-Valid-Until "false"' --aptopt='Acquire::Retries "3"')

# shellcheck disable=SC2154 # suite and recipe are the sourcing script's
# A name for a system made of what FILES hold (package lists, control files).
key() { { echo "$suite $recipe"; cat "$@"; } | sha256sum | cut -c1-16; }

# Held while a run looks for a kept system, makes it and unpacks it, so that
# two runs side by side make it once: the second waits, then finds it (both
# once wrote the same part file, and the slower one's move failed). And a
# run from a checkout with other packages, which makes its own and removes
# the one kept, removes none that another run has found and not yet unpacked
# ("Cannot open: No such file or directory"). Released by cache_unlock, or
# as the script ends.
cache_lock() {
    mkdir -p "$cache"
    exec {cache_fd}>>"$cache/.$suite.lock"
    flock "$cache_fd"
}
cache_unlock() { exec {cache_fd}>&-; }

# Runs a command in the system ROOT, in mounts and (unless NET=host) a
# network of its own that hold only loopback, as USER (root by default).
# With CONTAINER=1 the system becomes the root of its mount namespace
# (pivot_root, not chroot), so that programs in it can make namespaces of
# their own, as on a machine; the host's root is unmounted there.
in_chroot() {
    local root=$1 user=$2
    shift 2
    local net=--net
    [[ ${NET:-} == host ]] && net=
    # $net is one word or none; the script is the inner shell's.
    # shellcheck disable=SC2086,SC2016
    unshare --mount --pid --fork $net --propagation private sh -euc '
        root=$1 user=$2
        shift 2
        ip link set lo up 2>/dev/null || true
        # pivot_root wants the new root to be a mount point.
        [ -n "${CONTAINER:-}" ] && mount --rbind "$root" "$root"
        mount -t proc proc "$root/proc"
        mount --rbind /dev "$root/dev"
        mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
        mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
        mount --rbind /sys "$root/sys"
        [ -n "${NET_OK:-}" ] && cp /etc/resolv.conf "$root/etc/resolv.conf"
        if [ -n "${CONTAINER:-}" ]; then
            cd "$root"
            mkdir -p .host-root
            pivot_root . .host-root
            root=/
            umount -l /.host-root
            rmdir /.host-root
        fi
        exec chroot --userspec="$user" "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin \
            HOME=/build LC_ALL=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"' \
        sh "$root" "$user" "$@"
}

unpack() {  # TARBALL ROOT
    mkdir -p "$2"
    tar -C "$2" -xf "$1"
    # The ordinary user that builds and tests, as a build daemon's does.
    if ! grep -q '^builder:' "$2/etc/passwd"; then
        echo 'builder:x:1000:1000:builder:/build:/bin/sh' >>"$2/etc/passwd"
        echo 'builder:x:1000:' >>"$2/etc/group"
    fi
    mkdir -p "$2/build"
    chown 1000:1000 "$2/build"
}
