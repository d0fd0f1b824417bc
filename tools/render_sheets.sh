#!/usr/bin/env bash
# Renders the popup sprite sheets and writes, next to each, its layout file (the same path with
# .json): the frame rectangles in the sheet, each layer's place on the 512 x 512 design canvas
# and the layer names by frame number. Both come from the tables below, so a sheet and its
# layout never disagree. The popups cut the frames out again and put each at its canvas place.
#
# Each sheet is written at its size in content units and, with "@2x", at twice that size; the
# layout is in content units and serves both. ImageMagick writes the PNGs with -strip and
# without date chunks, and the layouts are plain printf, so a second run gives identical files.
#
# Usage: tools/render_sheets.sh [--preview DIR]
#   --preview DIR  also rebuilds each design canvas from the rendered sheet and its layout
#                  (DIR/<sheet>.png), to check by eye that every layer sits where it should.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
src=$root/assets-src/images
res=${RESOURCES_DIR:-$root/resources}
preview=
if [[ ${1:-} == --preview ]]; then
  preview=${2:?--preview needs a folder}
  mkdir -p "$preview"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
canvas=512  # every popup is designed on a square canvas of this side

# First line: the sheet (under resources/, without .png), its width and height.
# Then one line per frame, in frame order (the order the popups draw them, lowest first):
#   source SVG (under assets-src/images)  x y width height in the sheet  left top on the canvas  layer name
# Frames of one rectangle (the settings ticks, the gate's keys) show the same picture.
settings_sheet=(
  "lib/popups/AppSettingsPopup/app_settings_popup 834 424"
  "popups/settings/popup.svg                1   1 502 422    2  40 Popup"
  "popups/settings/headline.svg           505  91 278 106  134 104 Headline"
  "popups/common/close_button.svg         755 199  70  72  418  95 CloseButton"
  "popups/settings/music_button.svg       505 199 248  46   65 208 MusicButton"
  "popups/common/tick.svg                 785  91  24  20  277 218 MusicTick"
  "popups/settings/parent_gate_button.svg 505   1 328  46   70 325 ParentGateButton"
  "popups/common/tick.svg                 785  91  24  20  362 335 ParentGateTick"
  "popups/settings/sound_button.svg       505 247 246  46   67 268 SoundButton"
  "popups/common/tick.svg                 785  91  24  20  277 278 SoundTick"
)
rate_sheet=(
  "lib/popups/RatePopup/rate_popup 1364 446"
  "popups/rate/popup.svg                    1   1 482 444   15  53 Popup"
  "popups/rate/stars_and_logo.svg         485   1 512 404    0   0 StarsAndLogo"
  "popups/rate/rate_button.svg            999 143 148  74  182 387 RateButton"
  "popups/rate/header.svg                 999   1 364 140   74 157 Header"
  "popups/common/close_button.svg        1149 143  70  72  418  74 CloseButton"
)
gate_sheet=(
  "lib/popups/ParentGatePopup/parent_gate_popup 1744 376"
  "popups/parentgate/popup_shadow.svg       1   1 502 374    2  88 Popup Shadow"
  "popups/parentgate/popup_background.svg 505   1 482 372   15  88 PopupBackground"
  "popups/parentgate/lock.svg            1465 109 114 152   69  21 Lock"
  "popups/parentgate/path.svg             989   1 474 340   19 114 Path"
  "popups/parentgate/headline.svg        1465   1 278 106  134 104 Headline"
  "popups/common/close_button.svg        1465 263  70  72  418  95 CloseButton"
  "popups/parentgate/text_background.svg 1581 109 158  50  177 208 TextBackground"
  "popups/parentgate/key.svg             1537 263  60  60   84 271 1"
  "popups/parentgate/key.svg             1537 263  60  60  368 347 10"
  "popups/parentgate/key.svg             1537 263  60  60  155 271 2"
  "popups/parentgate/key.svg             1537 263  60  60  226 271 3"
  "popups/parentgate/key.svg             1537 263  60  60  297 271 4"
  "popups/parentgate/key.svg             1537 263  60  60  368 271 5"
  "popups/parentgate/key.svg             1537 263  60  60   84 347 6"
  "popups/parentgate/key.svg             1537 263  60  60  155 347 7"
  "popups/parentgate/key.svg             1537 263  60  60  226 347 8"
  "popups/parentgate/key.svg             1537 263  60  60  297 347 9"
)

fail() {
  echo "render_sheets: $*" >&2
  exit 1
}

# check LINES...: every frame inside its sheet and on the canvas; frames that share a
# rectangle show one picture; frames that overlap in the sheet share the whole rectangle.
check() {
  local dest w h svg x y lw lh cx cy name
  read -r dest w h <<<"$1"
  shift
  local -A picture=()
  local -a rects=()
  for line in "$@"; do
    read -r svg x y lw lh cx cy name <<<"$line"
    ((x >= 0 && y >= 0 && x + lw <= w && y + lh <= h)) || fail "$dest: $name lies outside the ${w}x$h sheet"
    ((cx >= 0 && cy >= 0 && cx + lw <= canvas && cy + lh <= canvas)) || fail "$dest: $name lies off the canvas"
    local key="$x $y $lw $lh"
    if [[ -n ${picture[$key]:-} ]]; then
      [[ ${picture[$key]} == "$svg" ]] || fail "$dest: $name shares its rectangle with another picture"
      continue
    fi
    for other in "${rects[@]}"; do
      local ox oy ow oh
      read -r ox oy ow oh <<<"$other"
      ((x + lw <= ox || ox + ow <= x || y + lh <= oy || oy + oh <= y)) || fail "$dest: $name overlaps $other"
    done
    picture[$key]=$svg
    rects+=("$key")
  done
}

# sheet SCALE LINES...: the sheet image, every number multiplied by SCALE; each rectangle once
sheet() {
  local scale=$1
  shift
  local dest w h
  read -r dest w h <<<"$1"
  shift
  dest=$dest.png
  ((scale == 2)) && dest=${dest%.png}@2x.png
  local args=(-size "$((w * scale))x$((h * scale))" xc:none) n=0 svg x y lw lh cx cy name
  local -A drawn=()
  for line in "$@"; do
    read -r svg x y lw lh cx cy name <<<"$line"
    [[ -n ${drawn["$x $y"]:-} ]] && continue
    drawn["$x $y"]=1
    rsvg-convert --width "$((lw * scale))" --height "$((lh * scale))" --format png \
      --output "$work/layer$n.png" "$src/$svg"
    args+=("$work/layer$n.png" -geometry "+$((x * scale))+$((y * scale))" -composite)
    n=$((n + 1))
  done
  mkdir -p "$(dirname "$res/$dest")"
  convert "${args[@]}" -strip -define png:exclude-chunks=date,time "PNG32:$res/$dest"
  echo "  $dest"
}

# layout LINES...: the sheet's layout file, frames in frame order
layout() {
  local dest w h
  read -r dest w h <<<"$1"
  shift
  local out=$res/$dest.json svg x y lw lh cx cy name i=0 sep
  {
    printf '{\n  "sheet": {\n    "frames": [\n'
    for line in "$@"; do
      read -r svg x y lw lh cx cy name <<<"$line"
      i=$((i + 1))
      sep=,
      ((i == $#)) && sep=
      printf '      {"x": %d, "y": %d, "width": %d, "height": %d, "sourceX": %d, "sourceY": %d, ' \
        "$x" "$y" "$lw" "$lh" "$cx" "$cy"
      printf '"sourceWidth": %d, "sourceHeight": %d}%s\n' "$canvas" "$canvas" "$sep"
    done
    printf '    ],\n    "sheetContentWidth": %d,\n    "sheetContentHeight": %d\n  },\n' "$w" "$h"
    printf '  "frameIndex": {\n'
    i=0
    for line in "$@"; do
      read -r svg x y lw lh cx cy name <<<"$line"
      i=$((i + 1))
      sep=,
      ((i == $#)) && sep=
      printf '    "%s": %d%s\n' "$name" "$i" "$sep"
    done
    printf '  }\n}\n'
  } >"$out"
  echo "  $dest.json"
}

# canvasPreview LINES...: the design canvas rebuilt from the 1x sheet and its layout
canvasPreview() {
  local dest w h
  read -r dest w h <<<"$1"
  shift
  local args=(-size "${canvas}x$canvas" xc:"#8a8fa3") svg x y lw lh cx cy name
  for line in "$@"; do
    read -r svg x y lw lh cx cy name <<<"$line"
    args+=("(" "$res/$dest.png" -crop "${lw}x$lh+$x+$y" +repage ")" -geometry "+$cx+$cy" -composite)
  done
  convert "${args[@]}" "$preview/$(basename "$dest").png"
  echo "  preview $preview/$(basename "$dest").png"
}

command -v rsvg-convert >/dev/null || fail "rsvg-convert is missing (librsvg2-bin)"
command -v convert >/dev/null || fail "convert is missing (imagemagick)"
fc-list | grep -q 'Comfortaa.*Bold' || fail "the lettering needs Comfortaa Bold (fonts-comfortaa)"

echo "popup sheets:"
for table in settings_sheet rate_sheet gate_sheet; do
  declare -n lines=$table
  check "${lines[@]}"
  sheet 1 "${lines[@]}"
  sheet 2 "${lines[@]}"
  layout "${lines[@]}"
  [[ -z $preview ]] || canvasPreview "${lines[@]}"
  unset -n lines
done
