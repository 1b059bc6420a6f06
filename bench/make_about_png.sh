#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Draws the About picture (320 x 200) with ImageMagick 6: a dark ground with a faint grid, two
# log traces that climb through the gears, and a tachometer on the right. The texts are not
# part of it; the About box lays its labels over it.
# Usage: bench/make_about_png.sh [output.png]   (default: data/about.png of the source tree)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-"$here/../data/about.png"}

# An engine-speed trace: four pulls through the gears, each cut back at the shift.
rpm=$(awk 'BEGIN {
    for (x = 0; x <= 228; x += 3) {
        g = int(x / 57); t = (x - g * 57) / 57;
        y = 132 - (18 + 8 * g) * sqrt(t) - 6 * g + 2 * sin(x / 5);
        printf "%d,%.1f ", x, y;
    }
}')
# A throttle trace below it: wide open in the pulls, off at each shift.
tps=$(awk 'BEGIN {
    for (x = 0; x <= 228; x += 3) {
        t = (x % 57) / 57;
        y = (t < 0.08) ? 140 : 128 + 1.5 * sin(x / 3);
        printf "%d,%.1f ", x, y;
    }
}')
grid=""
x=0
while [ $x -le 320 ]; do
    grid="$grid line $x,0 $x,200"
    x=$((x + 16))
done
y=0
while [ $y -le 200 ]; do
    grid="$grid line 0,$y 320,$y"
    y=$((y + 16))
done
# Tick marks of the tachometer: 0 to 8 (x1000 rpm) over 240 degrees, red from 6.5 on.
ticks=$(awk 'BEGIN {
    cx = 262; cy = 84; pi = atan2(0, -1);
    for (i = 0; i <= 16; i++) {
        a = (150 + i * 15) * pi / 180; r1 = (i % 2 == 0) ? 30 : 34; r2 = 38;
        printf "line %.1f,%.1f %.1f,%.1f ", cx + r1 * cos(a), cy + r1 * sin(a), cx + r2 * cos(a), cy + r2 * sin(a);
    }
}')
needle=$(awk 'BEGIN {
    cx = 262; cy = 84; pi = atan2(0, -1); a = (150 + 11 * 15) * pi / 180;
    printf "line %d,%d %.1f,%.1f", cx, cy, cx + 34 * cos(a), cy + 34 * sin(a);
}')

convert -size 320x200 gradient:'#12324F'-'#050E18' \
    -fill none -stroke '#FFFFFF14' -strokewidth 1 -draw "$grid" \
    -fill '#00000070' -stroke none -draw "rectangle 0,146 320,200" \
    -fill none -stroke '#F5A25D' -strokewidth 2 -draw "polyline $rpm" \
    -stroke '#5EC8C0' -strokewidth 1.5 -draw "polyline $tps" \
    -stroke '#F5A25D' -strokewidth 2 -draw "line 14,44 196,44" \
    -fill '#0A1624' -stroke '#8FA3B8' -strokewidth 2 -draw "circle 262,84 262,40" \
    -fill none -stroke '#D0473F' -strokewidth 3 -draw "arc 224,46 300,122 338,390" \
    -stroke '#E8EEF4' -strokewidth 1.5 -draw "$ticks" \
    -stroke '#E8483C' -strokewidth 2.5 -draw "$needle" \
    -fill '#E8EEF4' -stroke none -draw "circle 262,84 262,88" \
    -fill '#00000090' -stroke '#8FA3B8' -strokewidth 1 -draw "roundrectangle 244,98 280,114 3,3" \
    -depth 8 -strip -define png:compression-level=9 "$out"
