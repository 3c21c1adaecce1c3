#!/usr/bin/env bash
# The Windows installer as a user meets it, under Wine in a new prefix and a private Xvfb: installed
# silently for the current user and then for all users, it puts exactly the zip's files in the folder it
# records, a Start-menu entry, and an Apps & features entry with name, version and publisher. The installed
# program runs: for the current user on a Russian system, where typed Cyrillic becomes its Windows-1251
# codes; for all users on an English one. Its uninstaller, run as Apps & features runs it, removes all of
# that and leaves the prefix's files as they were before the install.
# Usage: installer.sh SETUP_EXE ZIP
set -euo pipefail
setup=$(realpath "$1")
zip=$(realpath "$2")
source "$(dirname "$0")/drive.sh"
wine() { /usr/lib/wine/wine64 "$@" 2> /dev/null; }
key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Zerone'
version=$(basename "$zip" | sed -n 's/^zerone-\(.*\)-win64\.zip$/\1/p')

# The value NAME of the uninstall key under ROOT (HKCU or HKLM), empty when there is none.
value() {
    wine reg query "$1\\$key" /v "$2" | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z]* *//p" || true
}
# The Unix path of a Windows folder named with environment variables (%APPDATA%\...).
windows_folder() {
    wine winepath -u "$(wine cmd /c echo "$1" | tr -d '\r"')" | tr -d '\r'
}
# Every file in the prefix's drive but Windows' own folder and the temporary ones, with its checksum.
files() {
    (cd "$WINEPREFIX/drive_c" && find . -path ./windows -prune -o -path '*/Temp' -prune -o -type f -print0 |
        LC_ALL=C sort -z | xargs -0r sha256sum)
}

# Wine takes the system's locale, and with it the code page, from LC_ALL; for a locale that the machine has.
mkdir "$work/locale"
localedef -i ru_RU -f UTF-8 "$work/locale/ru_RU.UTF-8"
start_xvfb 1280x800 "$work/xvfb.log" || fail "Xvfb did not start"

step "a new Wine prefix"
wine wineboot --init
/usr/lib/wine/wineserver -w
mkdir -p "$work/zip"
(cd "$work/zip" && /usr/bin/python3 -m zipfile -e "$zip" .)
expected=$(cd "$work/zip"/zerone-* && find . -type f | LC_ALL=C sort)
before=$(files)

for mode in CurrentUser AllUsers; do
    root=HKCU
    [[ $mode == AllUsers ]] && root=HKLM
    step "install for $mode"
    wine "$setup" /S "/$mode"
    /usr/lib/wine/wineserver -w
    location=$(value "$root" InstallLocation)
    [[ -n "$location" ]] || fail "no InstallLocation under $root"
    folder=$(wine winepath -u "$location" | tr -d '\r')
    [[ -d "$folder" ]] || fail "no folder $folder"
    installed=$(cd "$folder" && find . -type f ! -name uninstall.exe | LC_ALL=C sort)
    [[ "$installed" == "$expected" ]] || fail "installed files differ from the zip's: $(diff <(echo "$expected") <(echo "$installed"))"
    while read -r file; do
        cmp -s "$folder/$file" "$work/zip"/zerone-*/"$file" || fail "$file differs from the zip's"
    done <<< "$expected"
    [[ -f "$folder/uninstall.exe" ]] || fail "no uninstaller"
    [[ "$(value "$root" DisplayName)" == Zerone ]] || fail "DisplayName: $(value "$root" DisplayName)"
    [[ "$(value "$root" DisplayVersion)" == "$version" ]] || fail "DisplayVersion: $(value "$root" DisplayVersion)"
    [[ -n "$(value "$root" Publisher)" ]] || fail "no Publisher"
    if [[ $mode == CurrentUser ]]; then
        start_menu=$(windows_folder '%APPDATA%\Microsoft\Windows\Start Menu\Programs')
        [[ $folder != *"Program Files"* ]] || fail "a user's install went to $folder"
    else
        start_menu=$(windows_folder '%ProgramData%\Microsoft\Windows\Start Menu\Programs')
        [[ $folder == *"Program Files/"* ]] || fail "an install for all users went to $folder"
    fi
    [[ -f "$start_menu/Zerone.lnk" ]] || fail "no Start-menu entry in $start_menu"
    echo "installed in $folder, $(wc -l <<< "$expected") files, version $version, Start-menu entry"

    if [[ $mode == CurrentUser ]]; then
        step "the installed program on a Russian system: typed Cyrillic, Convert, Copy; xclip reads the digits"
        # A Russian keyboard, which Wine reads from the X server when the program starts; Привет in
        # Windows-1251 is CF F0 E8 E2 E5 F2.
        setxkbmap ru
        program_env=(LOCPATH="$work/locale" LC_ALL=ru_RU.UTF-8)
        convert_and_copy "$folder/zerone.exe" Привет 110011111111000011101000111000101110010111110010 \
            "$work/zerone.log"
        program_env=()
        setxkbmap us
    else
        step "the installed program: typed Hi, Convert, Copy; xclip reads the digits"
        convert_and_copy "$folder/zerone.exe" Hi 0100100001101001 "$work/zerone.log"
    fi

    step "uninstall for $mode, as Apps & features does"
    uninstall=$(value "$root" QuietUninstallString)
    [[ -n "$uninstall" ]] || fail "no QuietUninstallString"
    program=${uninstall#\"}
    program=${program%%\"*}
    read -ra arguments <<< "${uninstall#\"$program\"}"
    wine "$program" "${arguments[@]}"
    # The uninstaller copies itself to a temporary folder and runs from there; wait for that copy too.
    /usr/lib/wine/wineserver -w
    [[ ! -e "$folder" ]] || fail "$folder is left: $(find "$folder")"
    [[ ! -e "$start_menu/Zerone.lnk" ]] || fail "the Start-menu entry is left"
    [[ -z "$(value "$root" DisplayName)" ]] || fail "the Apps & features entry is left"
    [[ "$(files)" == "$before" ]] || fail "files left behind: $(diff <(echo "$before") <(files))"
    echo "nothing left"
done
echo "installer: installs for one user and for all users, and uninstalls to nothing"
