#!/usr/bin/env bash
# Builds the Debian package twice and checks the two are identical and lintian-clean, installs it on this
# machine, runs the end-to-end test against the installed program (found on the PATH, languages beside it),
# reads its manual page, and removes it again, checking nothing is left behind.
set -euo pipefail
cd "$(dirname "$0")/../.."
sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)

echo "== validating the desktop entry and the AppStream metadata"
desktop-file-validate data/org.example.Zerone.desktop
appstreamcli validate --no-net data/org.example.Zerone.metainfo.xml

echo "== building the package twice, from two copies of the last commit in two folders"
bash scripts/install-deps.sh
copies=$(mktemp -d)
trap 'rm -rf "$copies"' EXIT
git clone -q . "$copies/first"
git clone -q . "$copies/second-copy"
"$copies/first/scripts/build-deb.sh" build/deb > /dev/null
"$copies/second-copy/scripts/build-deb.sh" build/deb > /dev/null
mkdir -p build/deb
deb=build/deb/$(basename "$(ls "$copies"/first/build/deb/zerone_*_*.deb | grep -v dbgsym | head -1)")
cp "$copies/first/build/deb/$(basename "$deb")" "$deb"
cmp "$deb" "$copies/second-copy/build/deb/$(basename "$deb")" ||
    { echo "two builds of the same commit differ" >&2; exit 1; }
rm -rf "$copies"
trap - EXIT
dpkg-deb -I "$deb" | grep -E '^ (Package|Version|Depends|Recommends):'

echo "== lintian"
lintian --fail-on error,warning "$deb"

if dpkg-query -W -f='${Status}' zerone 2> /dev/null | grep -q 'install ok installed'; then
    echo "zerone is already installed on this machine; not touching it" >&2
    exit 1
fi

echo "== installing"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "./$deb" > /dev/null
trap '"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q zerone > /dev/null 2>&1 || true' EXIT
installed=$(command -v zerone)
[[ "$installed" == /usr/bin/zerone ]] || { echo "zerone is not on the PATH as /usr/bin/zerone" >&2; exit 1; }
[[ -f /usr/lib/zerone/Deutsch.ini ]] || { echo "language files not installed beside the program" >&2; exit 1; }

echo "== the manual page"
man -l /usr/share/man/man1/zerone.1.gz | grep -q 'write text as binary code' ||
    { echo "the manual page does not read" >&2; exit 1; }

echo "== end-to-end test against the installed program"
tests/e2e/e2e.sh "$installed"

echo "== removing"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q zerone > /dev/null
trap - EXIT
for path in /usr/bin/zerone /usr/lib/zerone /usr/share/applications/org.example.Zerone.desktop \
            /usr/share/metainfo/org.example.Zerone.metainfo.xml /usr/share/man/man1/zerone.1.gz; do
    [[ ! -e "$path" && ! -L "$path" ]] || { echo "left behind after removal: $path" >&2; exit 1; }
done
echo "package: built, installed, tested and removed cleanly"
