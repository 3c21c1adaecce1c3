#!/usr/bin/env bash
# Two builds of one commit give identical Windows packages: builds the commit checked out here a second
# time, from a clone in another folder, and compares its zip and installer, byte for byte, with those in
# build/windows (which ./dev.sh windows made from a clean tree of the same commit).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
[[ -z "$(git -C "$root" status --porcelain --untracked-files=no)" ]] || {
    echo "the work tree has changes: commit them first" >&2
    exit 1
}
ZERONE_QT_WINDOWS=$(bash "$root/scripts/build-qt-windows.sh") # built already: only names it
export ZERONE_QT_WINDOWS
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git clone -q "$root" "$work/another folder"
cd "$work/another folder"
cmake --preset windows > /dev/null
cmake --build --preset windows --target zerone > /dev/null
bash scripts/package-windows.sh build/windows > /dev/null
status=0
for file in "$root"/build/windows/zerone-*-win64.zip "$root"/build/windows/zerone-*-setup.exe; do
    if cmp -s "$file" "build/windows/$(basename "$file")"; then
        echo "identical: $(basename "$file") $(sha256sum < "$file" | cut -c1-16)"
    else
        echo "FAIL: $(basename "$file") differs between two builds of $(git rev-parse --short HEAD)" >&2
        status=1
    fi
done
exit "$status"
