#!/usr/bin/env bash
# Builds Qt for 64-bit Windows from Debian's own qt6-base source package, of the same version as the host Qt
# (whose moc, rcc and uic the cross build uses), with only what Zerone needs: Core, Gui, Widgets and Test, the
# windows and offscreen platform plugins and the windowsvista style. Built once into a cache folder named for
# the version and reused from then on; prints that folder.
#
# The source comes through a private apt source list: the machine's own apt configuration is never touched.
# Environment: ZERONE_CACHE (default ~/.cache/zerone), JOBS (default: the number of cores).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
cache=${ZERONE_CACHE:-${XDG_CACHE_HOME:-${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}/.cache}/zerone}
prefix=$cache/qt-$version-mingw-w64-x86_64
# The offscreen platform, which the window tests use under Wine, finds no system fonts on Windows: it reads
# the fonts in Qt's own lib/fonts. Liberation Sans has Arial's metrics, the window's font on Windows.
offscreen_fonts() {
    mkdir -p "$prefix/lib/fonts"
    cp -u /usr/share/fonts/truetype/dejavu/DejaVuSans*.ttf /usr/share/fonts/truetype/liberation2/LiberationSans-*.ttf \
        "$prefix/lib/fonts/"
}
if [[ -f "$prefix/.complete" ]]; then
    offscreen_fonts
    echo "$prefix"
    exit 0
fi

work=$cache/qt-$version-work
mkdir -p "$work"
log=$work/build.log
echo "Building Qt $version for Windows in $work (the first time takes long; see $log)" >&2

# The source package, fetched with apt's own verification of the archive's signatures.
apt_dir=$work/apt
if [[ ! -d "$work/src" ]]; then
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
    mirror=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2> /dev/null |
        grep -E '^(deb|URIs:)' | grep -oE 'https?://[^ ]*debian/?( |$)' | head -n 1 | tr -d ' ' || true)
    [[ -n "$mirror" ]] || { echo "no Debian archive in the apt configuration" >&2; exit 1; }
    printf 'deb-src %s %s main\n' "$mirror" "$suite" > "$apt_dir/sources.list"
    apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
        -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
    apt-get "${apt_opts[@]}" update -q >> "$log" 2>&1
    rm -rf "$work/fetch" && mkdir -p "$work/fetch"
    (cd "$work/fetch" && apt-get "${apt_opts[@]}" source --download-only "qt6-base=$version" >> "$log" 2>&1)
    (cd "$work/fetch" && dpkg-source --no-check -x ./*.dsc src >> "$log" 2>&1)
    mv "$work/fetch/src" "$work/src"
    rm -rf "$work/fetch"
fi

# The build: shared libraries (the program ships the DLLs beside it), release, no debug information, and every
# third-party library bundled so that nothing is looked for on the host.
features=(
    network sql opengl dbus printsupport concurrent xml
    vulkan openssl icu glib fontconfig
    androiddeployqt macdeployqt windeployqt
    system_zlib system_pcre2 system_harfbuzz system_freetype system_png system_jpeg system_doubleconversion
    sql_sqlite
    tabletevent # Debian's source leaves out the Wintab header that pen tablets need on Windows
    dynamicgl   # choosing an OpenGL at run time, which without OpenGL does not build
)
off=()
for f in "${features[@]}"; do off+=("-DFEATURE_$f=OFF"); done
cmake -G Ninja -S "$work/src" -B "$work/build" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" \
    -DCMAKE_CROSSCOMPILING_EMULATOR= \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_gui=ON -DFEATURE_widgets=ON -DFEATURE_testlib=ON -DFEATURE_style_windowsvista=ON \
    -DFEATURE_freetype=ON -DFEATURE_harfbuzz=ON -DFEATURE_png=ON -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF \
    "${off[@]}" >> "$log" 2>&1
cmake --build "$work/build" --parallel "${JOBS:-$(nproc)}" >> "$log" 2>&1
cmake --install "$work/build" >> "$log" 2>&1
offscreen_fonts
touch "$prefix/.complete"
rm -rf "$work" # the source and the build tree, 1.2 GB: only the installed Qt is kept
echo "$prefix"
