#!/usr/bin/env bash
# End to end, for the scripts that the text engine draws. Under he_IL, ar_EG, th_TH and vi_VN the real
# program runs in a private Xvfb server and takes a sample from xclip (UTF-8, as another program offers it)
# with its Paste button, driven by the keyboard as a person would. Then:
# - the input area's first row, in a screenshot, is what Qt's own text layout draws of the same characters
#   in the same faces (draw_row, run on the same display, so with the same font settings);
# - Convert and Copy give another program the code page's bytes as digits;
# - under Hebrew and Arabic the window is mirrored: Convert stands left of Paste, as a screen reader reads
#   their places (AT-SPI), and right of it elsewhere;
# - with the Hebrew keyboard layout, typed letters land in order and the caret follows them.
# Usage: scripts.sh PATH_TO_ZERONE PATH_TO_DRAW_ROW
set -euo pipefail
zerone=$1
draw_row=$2
work=$(mktemp -d)
source "$(dirname "$0")/../../scripts/x11.sh"
row_matcher=$(cd "$(dirname "$0")/../common" && pwd)/row_matches.py
xvfb=
app=
clip=
bus=
cleanup() {
    [[ -n "$app" ]] && kill "$app" 2> /dev/null || true
    [[ -n "$clip" ]] && kill "$clip" 2> /dev/null || true
    stop_session_bus
    [[ -n "$xvfb" ]] && kill "$xvfb" 2> /dev/null || true
    if [[ -n "${KEEP:-}" ]]; then echo "work folder: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    cat "$work/zerone.log" >&2 2> /dev/null || true
    exit 1
}

start_xvfb 1280x800 "$work/xvfb.log" || fail "Xvfb did not start"
start_session_bus "$work" # the accessibility bus starts on it and ends with it
export HOME=$work/home XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# The faces the areas draw each script in: DejaVu Sans Mono at 12 pixels (narrowed to 96 %, as the window's
# font is), then the faces of the scripts it lacks (Vietnamese first in Liberation Mono, which has its
# precomposed letters).
faces="DejaVu Sans Mono,Liberation Mono,Tlwg Typo,Courier New,Tahoma"
vietnamese_faces="Liberation Mono,DejaVu Sans Mono,Tlwg Typo,Courier New,Tahoma"

# One locale: LOCALE CODEC SAMPLE STORED FACES MIRRORED. STORED is the sample as the area holds it (a
# Vietnamese tone the set lacks precomposed becomes the letter and its mark).
check_locale() {
    local locale=$1 codec=$2 sample=$3 stored=$4 faces=$5 mirrored=$6
    step "$locale"
    : > "$work/zerone.log"
    env -u LC_ALL LANG="$locale" LANGUAGE= QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$zerone" >> "$work/zerone.log" 2>&1 &
    app=$!
    wait_for_window
    [[ -n "$win" ]] || fail "no window under $locale"
    xdotool windowfocus --sync "$win"
    printf '%s' "$sample" | xclip -selection clipboard -i -quiet > /dev/null 2>&1 &
    clip=$!
    wait_until "xclip did not take the clipboard" \
        eval '[[ "$(xclip -selection clipboard -o 2> /dev/null)" == "$sample" ]]'

    # The focus starts on the Kind list: Tab to Clear (list, Paste, input area, Clear), back to Paste.
    xdotool key --window "$win" Tab Tab Tab space shift+Tab shift+Tab space

    # The input area's place in the window: 16,41 in its group box, the window's border of 8 around it,
    # mirrored within the window's 548 pixels where the window is.
    local x=24 y=49 width=235 height=188
    [[ $mirrored == yes ]] && x=$((548 - x - width))
    # The reference: the stored characters, drawn by Qt's layout in a window of the area's inner width,
    # under the same locale, in the area's font: narrowed to 96 %, which it takes from the window on both Qt
    # releases. The style's frame around the area is 1 or 2 pixels: each is drawn, and the row is searched a
    # few pixels around the area's corner.
    local background inner
    import -window "$win" "$work/window.png"
    background=$(convert "$work/window.png" -format "%[hex:p{$((x + 100)),$((y + 150))}]" info:)
    rm -f "$work"/reference-*.png
    for variant in "$((width - 4)) 96" "$((width - 2)) 96"; do
        local inner=${variant% *} stretch=${variant#* }
        env -u LC_ALL LANG="$locale" LANGUAGE= "$draw_row" "$inner" 16 "$faces" 12 "$stretch" "#${background:0:6}" \
            "$stored" > /dev/null 2>&1 &
        local drawer=$! reference
        for _ in $(seq 150); do
            reference=$(xdotool search --onlyvisible --pid "$drawer" --name '^draw_row$' 2> /dev/null | head -1 || true)
            [[ -n "$reference" ]] && import -window "$reference" "$work/reference-$inner-$stretch.png" 2> /dev/null &&
                [[ "$(convert "$work/reference-$inner-$stretch.png" -format '%k' info:)" -gt 1 ]] && break
            sleep 0.1
        done
        kill "$drawer" 2> /dev/null || true
        wait "$drawer" 2> /dev/null || true
        [[ -s "$work/reference-$inner-$stretch.png" ]] || fail "draw_row showed no window"
    done
    row_matches() {
        import -window "$win" "$work/window.png" 2> /dev/null || return 1
        /usr/bin/python3 "$row_matcher" "$work/window.png" "$x" "$y" "$work"/reference-*.png
    }
    wait_until "the first row under $locale is not drawn as Qt lays out '$stored' (see $work if KEEP=1)" row_matches

    # Convert (Paste, input area, Clear, Convert), then Copy (output area, Copy).
    xdotool key --window "$win" Tab Tab Tab space Tab Tab space
    local digits
    digits=$(/usr/bin/python3 -c 'import sys; print("".join(f"{b:08b}" for b in sys.argv[1].encode(sys.argv[2])))' \
        "$stored" "$codec")
    wait_until "another program did not read the $codec bytes of '$stored' as digits" \
        eval '[[ "$(xclip -selection clipboard -o 2> /dev/null)" == "$digits" ]]'

    # Where a screen reader finds the buttons (once the program has joined the accessibility bus).
    buttons_found() {
        places=$(/usr/bin/python3 - "$app" 2>> "$work/atspi.log" << 'PYTHON'
import sys
import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi

pid = int(sys.argv[1])
def find(node, names, found):
    if node.get_role() == Atspi.Role.PUSH_BUTTON and node.get_name() in names:
        found[node.get_name()] = node.get_extents(Atspi.CoordType.WINDOW).x
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            find(child, names, found)

desktop = Atspi.get_desktop(0)
for i in range(desktop.get_child_count()):
    application = desktop.get_child_at_index(i)
    if application is not None and application.get_process_id() == pid:
        found = {}
        find(application, {"Convert", "Paste text ..."}, found)
        if len(found) == 2:
            print(found["Convert"], found["Paste text ..."])
PYTHON
        )
        [[ -n "$places" ]]
    }
    local places=
    wait_until 'no screen reader could find the buttons under $locale: $(tail -3 "$work/atspi.log" 2> /dev/null)' \
        buttons_found
    read -r convert paste <<< "$places"
    if [[ $mirrored == yes ]]; then
        ((convert < paste)) || fail "under $locale Convert ($convert) is not left of Paste ($paste)"
    else
        ((convert > paste)) || fail "under $locale Convert ($convert) is not right of Paste ($paste)"
    fi

    [[ ${7:-} == typing ]] && type_hebrew

    kill "$app" "$clip" 2> /dev/null || true
    wait "$app" 2> /dev/null || true
    app=
    clip=
}

# Typing with the Hebrew keyboard layout (xkb's "il"): the keys a, k, u, o are שלום there. The keys are
# pressed by their place on the keyboard (XTest, keycodes of the evdev keymap), as a person presses them;
# the letters must land in the order typed, the caret after the last (where a screen reader asks for it).
type_hebrew() {
    step "typing with the Hebrew layout"
    # From Copy back to Clear (output area, Convert, Clear), press it, then into the input area.
    xdotool key --window "$win" shift+Tab shift+Tab shift+Tab space shift+Tab
    setxkbmap -layout il
    /usr/bin/python3 - << 'PYTHON'
import ctypes
x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
display = x11.XOpenDisplay(None)
for keycode in (38, 45, 30, 32):  # a k u o
    xtst.XTestFakeKeyEvent(ctypes.c_void_p(display), keycode, True, 0)
    xtst.XTestFakeKeyEvent(ctypes.c_void_p(display), keycode, False, 0)
x11.XFlush(ctypes.c_void_p(display))
x11.XCloseDisplay(ctypes.c_void_p(display))
PYTHON
    setxkbmap -layout us
    # Convert and Copy (input area, Clear, Convert, output area, Copy).
    xdotool key --window "$win" Tab Tab space Tab Tab space
    local digits
    digits=$(/usr/bin/python3 -c 'print("".join(f"{b:08b}" for b in "שלום".encode("cp1255")))')
    wait_until "the typed Hebrew letters did not come out as שלום in order" \
        eval '[[ "$(xclip -selection clipboard -o 2> /dev/null)" == "$digits" ]]'
    local caret
    caret=$(/usr/bin/python3 - "$app" << 'PYTHON'
import sys
import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi

def areas(node, found):
    if node.get_role() == Atspi.Role.TEXT and node.get_text_iface() is not None:
        found.append(node)
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            areas(child, found)

desktop = Atspi.get_desktop(0)
for i in range(desktop.get_child_count()):
    application = desktop.get_child_at_index(i)
    if application is not None and application.get_process_id() == int(sys.argv[1]):
        found = []
        areas(application, found)
        for area in found:
            text = area.get_text_iface()
            if text.get_character_count() == 4:
                print(text.get_caret_offset())
PYTHON
    )
    [[ "$caret" == 4 ]] || fail "the caret is not after the typed letters (AT-SPI says '$caret')"
}

check_locale he_IL.UTF-8 cp1255 'שלום עולם (abc) 123' 'שלום עולם (abc) 123' "$faces" yes typing
check_locale ar_EG.UTF-8 cp1256 'مرحبا بالعالم abc' 'مرحبا بالعالم abc' "$faces" yes
check_locale th_TH.UTF-8 cp874 'สวัสดีครับ ที่นี่' 'สวัสดีครับ ที่นี่' "$faces" no
check_locale vi_VN.UTF-8 cp1258 'thế giới' $'th\u00ea\u0301 gi\u01a1\u0301i' "$vietnamese_faces" no
echo "PASS"
