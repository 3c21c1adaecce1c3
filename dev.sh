#!/usr/bin/env bash
# Developer entry point. Installs what is missing, then:
#   ./dev.sh run     build the optimised program and start it
#   ./dev.sh test    build with AddressSanitizer + UndefinedBehaviorSanitizer and run every test
#   ./dev.sh bench   build the optimised program and run the benchmarks
#   ./dev.sh package build the Debian package with dpkg-buildpackage (build/deb/zerone_*.deb)
#   ./dev.sh windows build for 64-bit Windows (Qt for Windows is built once, the first time), run the tests
#                    under Wine, and leave the zip and the installer in build/windows/
set -euo pipefail
cd "$(dirname "$0")"

# A workflow of CMakePresets.json (configure, build and, where it has one, test), after the dependencies.
workflow() {
    bash scripts/install-deps.sh
    cmake --workflow --preset "$1"
}

case "${1:-}" in
run)
    workflow release
    exec build/release/zerone
    ;;
test)
    workflow debug
    ;;
package)
    bash scripts/install-deps.sh
    scripts/build-deb.sh build/deb
    ;;
windows)
    bash scripts/install-deps.sh --windows
    ZERONE_QT_WINDOWS=$(bash scripts/build-qt-windows.sh)
    export ZERONE_QT_WINDOWS
    cmake --workflow --preset windows # its tests pack the zip and the installer, then try them
    ;;
bench)
    workflow release
    for script in bench/*.sh; do
        [[ $script == bench/wayland.sh ]] && continue # run by bench/e2e.sh, beside the X11 run
        [[ $script == bench/windows.sh ]] && continue # needs the Windows build (./dev.sh windows)
        bash "$script"
    done
    ;;
*)
    echo "usage: $0 run|test|bench|package|windows" >&2
    exit 2
    ;;
esac
