#!/usr/bin/env bash
# Packs the Windows build: zerone-<version>-win64.zip (a folder that runs from anywhere) and
# zerone-<version>-setup.exe (NSIS), both in BUILD (default build/windows). The program, the Qt and MinGW
# runtime DLLs it imports (followed from import to import by CMake, and no others), the windows platform and
# windowsvista style plugins, Qt's own translations (qtbase_*.qm: Qt's dialogs and buttons in the system's
# language, and a window turned right to left under Hebrew, Arabic or Persian), the language files,
# LICENSE.txt and README.txt.
# Reproducible: every time stamp is SOURCE_DATE_EPOCH (default: the last commit's time), files go in in a
# fixed order, and the program is linked without a time stamp.
# Environment: ZERONE_QT_WINDOWS, the Qt for Windows that scripts/build-qt-windows.sh built;
# ZERONE_QT_TRANSLATIONS, the folder of Qt's translations of the same Qt version (default: Debian's
# qt6-translations-l10n, /usr/share/qt6/translations).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build/windows}")
qt=${ZERONE_QT_WINDOWS:?ZERONE_QT_WINDOWS names the Qt for Windows}
version=$(sed -n 's/^project(zerone VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
qt_version=$(sed -n 's/^set(PACKAGE_VERSION "\(.*\)")/\1/p' "$qt/lib/cmake/Qt6/Qt6ConfigVersionImpl.cmake")
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct)}
triplet=x86_64-w64-mingw32
gcc_dir=$(dirname "$("$triplet-g++-posix" -print-file-name=libstdc++-6.dll)")
search=("$qt/bin" "$gcc_dir" "/usr/$triplet/lib")

name=zerone-$version-win64
stage=$build/package/$name
rm -rf "$build/package"
mkdir -p "$stage/platforms" "$stage/styles" "$stage/translations"
cp "$build/zerone.exe" "$stage/"
cp "$qt/plugins/platforms/qwindows.dll" "$stage/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"

# The DLLs imported, from Qt and the MinGW runtime, as CMake follows them; the others are Windows' own.
# CMake looks the imported names up in lower case (Windows ignores case in them), so on Linux's file
# system it searches a folder of links named so; the first folder that has a DLL wins.
links=$build/package/dll-links
mkdir -p "$links"
for dir in "${search[@]}"; do
    for dll in "$dir"/*.dll; do
        [[ -f "$dll" ]] || continue
        base=$(basename "$dll")
        [[ -e "$links/${base,,}" ]] || ln -s "$dll" "$links/${base,,}"
    done
done
cmake -DFILES="$stage/zerone.exe;$stage/platforms/qwindows.dll;$stage/styles/qwindowsvistastyle.dll" \
    -DDIRS="$links" -DOBJDUMP="$triplet-objdump" -DOUT="$build/package/dlls.txt" -P "$root/scripts/windows-dlls.cmake"
while read -r link; do
    [[ -n "$link" ]] || continue
    dll=$(readlink -f "$link")
    cp "$dll" "$stage/"
    "$triplet-strip" --strip-unneeded "$stage/$(basename "$dll")"
done < "$build/package/dlls.txt"
rm -r "$links"

translations=${ZERONE_QT_TRANSLATIONS:-/usr/share/qt6/translations}
compgen -G "$translations/qtbase_*.qm" > /dev/null || {
    echo "package-windows.sh: no qtbase_*.qm in $translations (Debian's qt6-translations-l10n)" >&2
    exit 1
}
cp "$translations"/qtbase_*.qm "$stage/translations/"
cp "$root"/lang/*.ini "$stage/"
sed 's/$/\r/' "$root/LICENSE" > "$stage/LICENSE.txt"
sed -e "s/@VERSION@/$version/" -e "s/@QT_VERSION@/$qt_version/" -e 's/$/\r/' \
    "$root/packaging/windows/README.txt" > "$stage/README.txt"
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

# The zip: one folder, files in a fixed order, each with the same time and attributes and no extra fields.
(cd "$build/package" && find "$name" -type f | LC_ALL=C sort > files.txt)
/usr/bin/python3 - "$build/package" "$build/$name.zip" "$SOURCE_DATE_EPOCH" << 'PYTHON'
import sys, time, zipfile
folder, out, epoch = sys.argv[1], sys.argv[2], int(sys.argv[3])
stamp = time.gmtime(max(epoch, 315532800))[:6]  # a zip time starts in 1980
with open(f"{folder}/files.txt") as names, zipfile.ZipFile(out, "w") as archive:
    for name in names.read().splitlines():
        entry = zipfile.ZipInfo(name, stamp)
        entry.compress_type = zipfile.ZIP_DEFLATED
        entry.external_attr = 0o100644 << 16
        with open(f"{folder}/{name}", "rb") as f:
            archive.writestr(entry, f.read(), compresslevel=9)
PYTHON

# The installer: the same files, and an uninstaller that deletes exactly those.
install_list=$build/package/install.nsh
uninstall_list=$build/package/uninstall.nsh
: > "$install_list"
: > "$uninstall_list"
current=
while read -r path; do
    relative=${path#"$name"/}
    folder=$(dirname "$relative")
    target='$INSTDIR'
    [[ $folder != . ]] && target+="\\${folder//\//\\}"
    if [[ $target != "$current" ]]; then
        printf 'SetOutPath "%s"\n' "$target" >> "$install_list"
        current=$target
    fi
    printf 'File "%s"\n' "$build/package/$path" >> "$install_list"
    printf 'Delete "$INSTDIR\\%s"\n' "${relative//\//\\}" >> "$uninstall_list"
done < "$build/package/files.txt"
size_kb=$(du -sk "$stage" | cut -f1)
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$build/zerone-$version-setup.exe" \
    -DFILELIST="$install_list" -DUNFILELIST="$uninstall_list" -DSIZE_KB="$size_kb" \
    "$root/packaging/windows/zerone.nsi"
touch -d "@$SOURCE_DATE_EPOCH" "$build/$name.zip" "$build/zerone-$version-setup.exe"
echo "$build/$name.zip"
echo "$build/zerone-$version-setup.exe"
