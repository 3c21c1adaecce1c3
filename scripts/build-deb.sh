#!/usr/bin/env bash
# Builds the Debian package from the project's files (committed or new, not ignored) with dpkg-buildpackage,
# in OUTDIR (default build/deb), where zerone_<version>_<arch>.deb lands. File times in the package come
# from SOURCE_DATE_EPOCH, by default the last commit's time, so two builds of one commit are identical.
# Usage: scripts/build-deb.sh [OUTDIR]
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build/deb}")
version=$(dpkg-parsechangelog -l debian/changelog -S Version)
source="$out/zerone-$version"
rm -rf "$out"
mkdir -p "$source"
git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [[ -e "$f" ]] && printf '%s\0' "$f"; done |
    tar --null -T - -cf - | tar -xf - -C "$source"
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
(cd "$source" && dpkg-buildpackage -b -us -uc > "$out/build.log" 2>&1) || { tail -40 "$out/build.log" >&2; exit 1; }
ls "$out"/zerone_"$version"_*.deb
