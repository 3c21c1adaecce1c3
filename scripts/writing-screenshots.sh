#!/usr/bin/env bash
# Screenshots of the window under the locales whose scripts the text engine draws, for the README's
# character-set section: docs/zerone-script-<locale>.png, each with a sample pasted through xclip (as UTF-8,
# as another program gives it) before the start-up line, then converted to digits.
# Usage: scripts/writing-screenshots.sh [program]
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/release/zerone}
declare -A sample=(
    [he_IL.UTF-8]='שלום עולם (abc) 123'
    [ar_EG.UTF-8]='مرحبا بالعالم abc'
    [th_TH.UTF-8]='สวัสดีครับ ที่นี่'
    [vi_VN.UTF-8]='Tiếng Việt: thế giới'
)
for locale in he_IL.UTF-8 ar_EG.UTF-8 th_TH.UTF-8 vi_VN.UTF-8; do
    short=${locale%%.*}
    LANG=$locale LC_ALL= LANGUAGE= scripts/screenshot.sh "docs/zerone-script-$short.png" "$program" -- bash -c '
        w=$(xdotool search --onlyvisible --name "^Zerone" | head -1)
        xdotool windowfocus --sync "$w"
        printf "%s\n" "$0" | xclip -selection clipboard -i -loops 2 &
        sleep 0.3
        xdotool key --window "$w" Tab; sleep 0.2; xdotool key --window "$w" space; sleep 0.5
        xdotool key --window "$w" Tab Tab Tab; xdotool key --window "$w" space; sleep 0.5' "${sample[$locale]}"
done
