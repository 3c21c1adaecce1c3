#!/usr/bin/env bash
# Builds, tests and packages Zerone on Debian 13 "trixie" from this Debian 12 machine, in a trixie tree made
# here with debootstrap (from the Debian archive that apt here already uses, read from its configuration,
# which stays untouched) and kept in ~/.cache/zerone/trixie, so that only the first run makes it. Each run
# copies the project's files (committed or new, not ignored) into the tree and works on that copy.
#
# The tree is entered in private mount and process namespaces, with pivot_root rather than chroot: the
# kernel lets no chrooted process make a user namespace, which the Wayland tests need to run sway as an
# ordinary user; after pivot_root the tree is the namespace's own root. Everything started inside ends
# with the namespace's first process, and a process ended by name inside is one of the tree's.
#
# Usage: scripts/trixie.sh [ci]     the release build, the tests that need no Wine (the debug preset, with
#                                   AddressSanitizer and UndefinedBehaviorSanitizer) and the package check
#        scripts/trixie.sh run CMD  CMD in the copy of the project inside the tree (e.g. run bash)
set -euo pipefail
cd "$(dirname "$0")/.."
[[ $(id -u) -eq 0 ]] || exec sudo "$0" "$@"

release=trixie
# The cache folder that scripts/build-qt-windows.sh uses too.
cache=${ZERONE_CACHE:-${XDG_CACHE_HOME:-${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}/.cache}/zerone}
root=$cache/$release
inside=/zerone # where the project's copy lives inside the tree

# The Debian archive and its security archive as apt here has them (its own suites end in -security).
archives() {
    local codename
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Identifier: Packages' |
        awk -v main="$codename" -v security="$codename-security" \
            '$2 == main && !m { m = $1 } $2 == security && !s { s = $1 } END { print m; print s }'
}

make_tree() {
    local main security
    { read -r main; read -r security; } < <(archives)
    [[ -n "$main" ]] || { echo "no Debian archive in apt's configuration" >&2; exit 1; }
    command -v debootstrap > /dev/null ||
        env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends debootstrap > /dev/null
    echo "== making a Debian 13 tree in $root (once)"
    rm -rf "$root" "$root.new"
    mkdir -p "$cache"
    debootstrap --variant=minbase --include=git,ca-certificates \
        --keyring=/usr/share/keyrings/debian-archive-keyring.gpg "$release" "$root.new" "$main" \
        > "$cache/$release-debootstrap.log" 2>&1 || { tail -20 "$cache/$release-debootstrap.log" >&2; exit 1; }
    {
        echo "deb $main $release main"
        echo "deb $main $release-updates main"
        [[ -n "$security" ]] && echo "deb $security $release-security main"
    } > "$root.new/etc/apt/sources.list"
    # Packages installed inside start no services: the tests start what they need themselves.
    printf '#!/bin/sh\nexit 101\n' > "$root.new/usr/sbin/policy-rc.d"
    chmod 755 "$root.new/usr/sbin/policy-rc.d"
    mv "$root.new" "$root"
}

# Runs CMD... as root in the tree, in the project's copy, in private mount and process namespaces.
enter() {
    cp -L /etc/resolv.conf "$root/etc/resolv.conf"
    unshare --mount --pid --fork --propagation private -- bash -euo pipefail -c '
        root=$1 inside=$2
        shift 2
        mount --bind "$root" "$root"
        mount -t proc proc "$root/proc"
        mount --rbind /sys "$root/sys"
        mount --rbind /dev "$root/dev"
        mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
        mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
        mount -t tmpfs -o mode=755 tmpfs "$root/run"
        mkdir -p "$root/.host"
        cd "$root"
        pivot_root . .host
        umount -l /.host
        rmdir /.host
        cd "$inside"
        exec env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
            LANG=C.UTF-8 TERM="${TERM:-dumb}" CI="${CI:-}" \
            ${CMAKE_BUILD_PARALLEL_LEVEL:+CMAKE_BUILD_PARALLEL_LEVEL=$CMAKE_BUILD_PARALLEL_LEVEL} \
            ${DEB_BUILD_OPTIONS:+DEB_BUILD_OPTIONS=$DEB_BUILD_OPTIONS} "$@"
    ' enter "$root" "$inside" "$@"
}

# Copies the project's files (as scripts/build-deb.sh takes them) into the tree, with the git history that
# the package's file times come from. The build folders of the last run stay, for a quicker build.
copy_project() {
    local copy=$root$inside
    mkdir -p "$copy"
    find "$copy" -mindepth 1 -maxdepth 1 ! -name build -exec rm -rf {} +
    rm -rf "$copy/build/.clone"
    git clone -q --no-checkout . "$copy/build/.clone"
    mv "$copy/build/.clone/.git" "$copy/.git"
    rm -rf "$copy/build/.clone"
    git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' f; do [[ -e "$f" ]] && printf '%s\0' "$f"; done |
        tar --null -T - -cf - | tar -xf - -C "$copy"
    git -C "$copy" reset -q
}

[[ -f "$root/etc/debian_version" ]] || make_tree
copy_project
echo "== Debian 13: the project's dependencies"
enter bash scripts/install-deps.sh > "$cache/$release-deps.log" 2>&1 || { tail -30 "$cache/$release-deps.log" >&2; exit 1; }

case "${1:-ci}" in
run)
    shift
    enter "$@"
    ;;
ci)
    # The package check runs even when a test failed, so that one run says all that fails.
    enter bash -euo pipefail -c '
        echo "== Debian 13 ($(cat /etc/debian_version)), Qt $(qtpaths6 --qt-version), $(gcc --version | head -1)"
        echo "== Debian 13: the optimised build"
        cmake --preset release > /dev/null
        cmake --build --preset release
        echo "== Debian 13: the tests (AddressSanitizer and UndefinedBehaviorSanitizer)"
        cmake --preset debug > /dev/null
        cmake --build --preset debug
        tests=0
        ctest --preset debug -j "$(nproc)" || tests=$?
        tests/package/check-deb.sh
        exit "$tests"
    '
    ;;
*)
    echo "usage: $0 [ci | run CMD...]" >&2
    exit 2
    ;;
esac
