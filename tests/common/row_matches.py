#!/usr/bin/python3
# Whether a row of a window's screenshot is one of the reference drawings, placed within 4 pixels right of
# and below the given corner (a frame of 1 or 2 pixels, a style's margin). A pixel differs when a channel is
# more than 8 apart. Exits 0 on a match; else says how close the nearest placing came and exits 1.
# Usage: row_matches.py WINDOW.png X Y REFERENCE.png...
import subprocess
import sys


def pixels(path):
    ppm = subprocess.run(["convert", path, "ppm:-"], check=True, capture_output=True).stdout
    parts = ppm.split(b"\n", 3)
    w, h = map(int, parts[1].split())
    return w, h, parts[3]


window_png, x, y = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
ww, wh, win = pixels(window_png)
best = None
for reference_png in sys.argv[4:]:
    rw, rh, ref = pixels(reference_png)
    for dy in range(0, 5):
        for dx in range(0, 5):
            apart = 0
            for row in range(rh):
                a = ((y + dy + row) * ww + x + dx) * 3
                b = row * rw * 3
                w_row, r_row = win[a:a + rw * 3], ref[b:b + rw * 3]
                if w_row != r_row:
                    apart += sum(1 for i in range(0, rw * 3, 3)
                                 if max(abs(w_row[i + c] - r_row[i + c]) for c in range(3)) > 8)
            best = apart if best is None else min(best, apart)
            if best == 0:
                sys.exit(0)
print(f"closest placing differs in {best} pixels", file=sys.stderr)
sys.exit(1)
