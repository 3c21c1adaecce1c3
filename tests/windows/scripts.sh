#!/usr/bin/env bash
# Hebrew and Arabic in the Windows program, under Wine in a private Xvfb, on a Hebrew system (code page 1255)
# and on an Arabic one (1256). Another program (xclip) holds a line of the script as UTF-8, as a Linux
# program offers it; Wine hands it to zerone.exe's Paste button. Then:
# - the input area's first row, in a screenshot, is what Qt's own text layout draws of the same characters in
#   the same faces: draw_row, built for Windows and shown from the unpacked zip beside zerone.exe, with the
#   same Qt, under the same locale and in the same Wine prefix, so that both find their faces through the
#   same font fallback and draw with the same font engine;
# - Convert and Copy give another program the code page's bytes as digits (the program runs in that code
#   page: on an English system the letters would become question marks).
# Usage: scripts.sh ZIP DRAW_ROW_EXE
set -euo pipefail
zip=$(realpath "$1")
draw_row_exe=$(realpath "$2")
source "$(dirname "$0")/drive.sh"
row_matcher=$(cd "$(dirname "$0")/../common" && pwd)/row_matches.py
holder=
drawer=
stop_started() {
    [[ -n "$drawer" ]] && kill "$drawer" 2> /dev/null || true
    [[ -n "$holder" ]] && kill "$holder" 2> /dev/null || true
    cleanup
}
trap stop_started EXIT

mkdir "$work/zip"
(cd "$work/zip" && cmake -E tar xf "$zip")
exe=$(find "$work/zip" -name zerone.exe)
cp "$draw_row_exe" "$(dirname "$exe")/draw_row.exe"
# Wine takes the system's locale, and with it the ANSI code page, from LC_ALL; for a locale that the
# machine has.
mkdir "$work/locale"
localedef -i he_IL -f UTF-8 "$work/locale/he_IL.UTF-8"
localedef -i ar_EG -f UTF-8 "$work/locale/ar_EG.UTF-8"
start_xvfb 1280x800 "$work/xvfb.log" || fail "Xvfb did not start"

# The faces the area draws each script in: DejaVu Sans Mono at 12 pixels (narrowed to 96 %, as the window's
# font is, or not), then the faces of the scripts it lacks.
faces="DejaVu Sans Mono,Liberation Mono,Tlwg Typo,Courier New,Tahoma"
# The input area's place in the window, and its size. Under both locales the window is mirrored (Qt's
# translation into Hebrew or Arabic, which the zip brings, turns it right to left): every control stands at
# the mirror image of its left-to-right place, so the row is looked for, and the buttons are pressed, there.
window_width=548
area_width=235 area_height=188
area_x=$((window_width - 24 - area_width)) area_y=49
mirror() { local -n point=$1; point[0]=$((window_width - point[0])); }
mirror clear_btn
mirror paste_btn
mirror convert_btn
mirror copy_btn

# Whether the input area's first row, in a screenshot of the window, is one of the reference drawings in
# FOLDER, placed within a few pixels of the area's corner (the style's frame is 1 or 2 pixels). Says how
# close it came when it is not.
row_matches() {
    import -window "$win" "$work/window.png" 2> /dev/null || return 1
    /usr/bin/python3 "$row_matcher" "$work/window.png" "$area_x" "$area_y" "$1"/*.png 2> "$work/apart"
}

# Shows TEXT with draw_row under the program's locale, in a window of WIDTH by 16 pixels, in the faces at
# STRETCH percent on BACKGROUND, and keeps a screenshot of it as OUT.
reference() {
    local width=$1 stretch=$2 background=$3 text=$4 out=$5 shown
    env "${program_env[@]}" /usr/lib/wine/wine64 "$(dirname "$exe")/draw_row.exe" "$width" 16 "$faces" 12 \
        "$stretch" "$background" "$text" > "$work/draw_row.log" 2>&1 &
    drawer=$!
    # Drawn once the window holds more than its background.
    shown() {
        local reference
        reference=$(xdotool search --onlyvisible --name '^draw_row$' 2> /dev/null | head -1 || true)
        [[ -n "$reference" ]] && import -window "$reference" "$out" 2> /dev/null &&
            [[ "$(convert "$out" -format '%k' info:)" -gt 1 ]]
    }
    wait_until 'draw_row showed no drawing: $(tail -3 "$work/draw_row.log" 2> /dev/null)' shown
    kill "$drawer" 2> /dev/null || true
    wait "$drawer" 2> /dev/null || true
    drawer=
    # Its window is gone before the next one shows, so that a search finds that one.
    wait_until "draw_row's window stayed" eval '[[ -z "$(xdotool search --onlyvisible --name "^draw_row$" 2> /dev/null)" ]]'
}

# One locale: LOCALE CODEC SAMPLE.
check_locale() {
    local locale=$1 codec=$2 sample=$3
    step "$locale"
    program_env=(LOCPATH="$work/locale" LC_ALL="$locale")
    start_program "$exe" "$work/zerone.log"
    printf '%s' "$sample" > "$work/sample"
    xclip -quiet -selection clipboard -i "$work/sample" > /dev/null 2>&1 &
    holder=$!
    wait_until "xclip did not take the clipboard" \
        eval '[[ "$(timeout 5 xclip -selection clipboard -o 2> /dev/null)" == "$sample" ]]'
    click "${clear_btn[@]}"
    click "${paste_btn[@]}"

    # The references: the sample drawn in the area's inner width (its frame of 1 or 2 pixels off each side)
    # and in the area's font narrowed to 96 % or not, as Qt resolves the window's font for it.
    local background
    import -window "$win" "$work/window.png"
    background=$(convert "$work/window.png" -format "%[hex:p{$((area_x + 100)),$((area_y + 150))}]" info:)
    : > "$work/apart"
    rm -rf "$work/references"
    mkdir "$work/references"
    for inner in $((area_width - 4)) $((area_width - 2)); do
        for stretch in 96 100; do
            reference "$inner" "$stretch" "#${background:0:6}" "$sample" "$work/references/$inner-$stretch.png"
        done
    done
    # A clock deadline: one comparison of a row that differs takes a while.
    local deadline=$((SECONDS + 60))
    until row_matches "$work/references"; do
        ((SECONDS < deadline)) || fail "the first row under $locale is not drawn as Qt lays out '$sample': $(< "$work/apart")"
        sleep 0.1
    done

    click "${convert_btn[@]}"
    click "${copy_btn[@]}"
    local digits
    digits=$(/usr/bin/python3 -c 'import sys; print("".join(f"{b:08b}" for b in sys.argv[1].encode(sys.argv[2])))' \
        "$sample" "$codec")
    wait_until 'another program did not read the $codec bytes of "$sample" as digits but $(timeout 5 xclip -selection clipboard -o 2> /dev/null | head -c 200)' \
        eval '[[ "$(timeout 5 xclip -selection clipboard -o 2> /dev/null)" == "$digits" ]]'
    close_program
    # The program took the clipboard over: xclip has ended, or ends now.
    kill "$holder" 2> /dev/null || true
    wait "$holder" 2> /dev/null || true
    holder=
}

check_locale he_IL.UTF-8 cp1255 'שלום עולם (abc) 123'
check_locale ar_EG.UTF-8 cp1256 'مرحبا بالعالم abc'
echo "PASS"
