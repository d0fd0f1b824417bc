#!/usr/bin/env bash
# Renders the game's own pictures (everything but the twenty vehicle pictures) from the SVG
# sources in assets-src/images into resources/ (or into $RESOURCES_DIR when set).
#
# Every picture is written twice: at its size in content units and, with "@2x" before the
# extension, at twice that size for screens with a content scale of 1.3 and more. SVGs are
# rendered straight at each size, so the large ones are as sharp as the small ones.
#
# PNGs come straight from rsvg-convert (no text chunks, no time stamp); JPEGs and the popup
# sheets go through ImageMagick with -strip and without date chunks, so a second render gives
# byte-identical files.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
src=$root/assets-src/images
res=${RESOURCES_DIR:-$root/resources}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# source (under assets-src/images)   destination (under resources/)          width height
pictures=(
  "particles/reward1.svg     Resource/Images/Particles/reward1.png      128 128"
  "particles/reward2.svg     Resource/Images/Particles/reward2.png      128 128"
  "particles/reward3.svg     Resource/Images/Particles/reward3.png      128 128"
  "particles/reward5.svg     Resource/Images/Particles/reward5.png      128 128"
  "particles/reward6.svg     Resource/Images/Particles/reward6.png      128 128"
  "particles/reward7.svg     Resource/Images/Particles/reward7.png      128 128"
  "particles/reward8.svg     Resource/Images/Particles/reward8.png      128 128"
  "particles/reward9.svg     Resource/Images/Particles/reward9.png      128 128"
  "particles/reward10.svg    Resource/Images/Particles/reward10.png     128 128"
  "particles/reward11.svg    Resource/Images/Particles/reward11.png     128 128"
  "particles/reward12.svg    Resource/Images/Particles/reward12.png     128 128"
  "particles/reward13.svg    Resource/Images/Particles/reward13.png     128 128"
  "particles/reward14.svg    Resource/Images/Particles/reward14.png     128 128"
  "particles/reward15.svg    Resource/Images/Particles/reward15.png     128 128"
  "particles/reward16.svg    Resource/Images/Particles/reward16.png     128 128"
  "particles/reward17.svg    Resource/Images/Particles/reward17.png     128 128"
  "particles/reward18.svg    Resource/Images/Particles/reward18.png     128 128"
  "particles/reward19.svg    Resource/Images/Particles/reward19.png     128 128"
  "particles/star2p.svg      Resource/Images/Particles/star2p.png       128 128"
  "extra/brush.svg           Resource/Images/Extra/brush.png             64  64"
  "extra/patterns_stars.svg  Resource/Images/Extra/patterns_stars.jpg   570 360"
  "extra/patterns_paws.svg   Resource/Images/Extra/patterns_paws.jpg    570 360"
  "extra/patterns_crosshairs.svg Resource/Images/Extra/patterns_crosshairs.jpg 570 360"
  "engine/circle.svg         Classes/Engine/circle.png                   32  32"
  "backgrounds/floor.svg     Resource/Images/Backgrounds/floor.jpg      570 360"
  "backgrounds/floor.svg     Resource/Images/Backgrounds/floor.png      570 360"
  "backgrounds/splash.svg    Resource/Images/Backgrounds/splash.jpg     570 360"
  "backgrounds/bgPolaroid1.svg Resource/Images/Backgrounds/bgPolaroid1.png 184 120"
  "backgrounds/bgPolaroid2.svg Resource/Images/Backgrounds/bgPolaroid2.png 184 120"
  "backgrounds/bgPolaroid3.svg Resource/Images/Backgrounds/bgPolaroid3.png 184 120"
  "backgrounds/bgPolaroid4.svg Resource/Images/Backgrounds/bgPolaroid4.png 184 120"
  "buttons/home.svg          Resource/Images/Buttons/home.png            40  40"
  "buttons/arrow_left.svg    Resource/Images/Buttons/arrow_left.png      40  40"
  "buttons/arrow_right.svg   Resource/Images/Buttons/arrow_right.png     40  40"
  "buttons/restart.svg       Resource/Images/Buttons/restart.png         40  40"
  "buttons/settings.svg      Resource/Images/Buttons/settings.png        40  40"
  "splash/bg.svg             lib/splash/bg.png                          700 400"
  "splash/logo.svg           lib/splash/logo.png                        256 256"
  "splash/logo_text.svg      lib/splash/logo_text.png                   512 112"
  "ui/icon_bg_blue.svg       lib/ui/assets/icon_bg_blue.png             128 128"
  "ui/icon_bg_yellow.svg     lib/ui/assets/icon_bg_yellow.png           128 128"
  "ui/icon_bg_grey.svg       lib/ui/assets/icon_bg_grey.png             128 128"
  "ui/icon_bg_red.svg        lib/ui/assets/icon_bg_red.png              128 128"
  "ui/icon_bg_shadow.svg     lib/ui/assets/icon_bg_shadow.png           128 128"
  "ui/icon_bg_circle_small.svg lib/ui/assets/icon_bg_circle_small.png    64  64"
  "ui/icon_play.svg          lib/ui/assets/icon_play.png                128 128"
  "ui/icon_settings.svg      lib/ui/assets/icon_settings.png            128 128"
  "ui/icon_star.svg          lib/ui/assets/icon_star.png                128 128"
  "ui/icon_star_shadow.svg   lib/ui/assets/icon_star_shadow.png         128 128"
  "ui/icon_arrow_left.svg    lib/ui/assets/icon_arrow_left.png          128 128"
  "ui/icon_close.svg         lib/ui/assets/icon_close.png               128 128"
  "ui/icon_tick.svg          lib/ui/assets/icon_tick.png                128 128"
  "ui/icon_puzzle.svg        lib/ui/assets/icon_puzzle.png              128 128"
  "ui/rectangle_button_blue.svg   lib/ui/assets/rectangle_button_blue.png   256 96"
  "ui/rectangle_button_green.svg  lib/ui/assets/rectangle_button_green.png  256 96"
  "ui/rectangle_button_grey.svg   lib/ui/assets/rectangle_button_grey.png   256 96"
  "ui/rectangle_button_orange.svg lib/ui/assets/rectangle_button_orange.png 256 96"
  "ui/rectangle_button_red.svg    lib/ui/assets/rectangle_button_red.png    256 96"
  "ui/rectangle_button_yellow.svg lib/ui/assets/rectangle_button_yellow.png 256 96"
  "reward/ufo.svg            Resource/Reward/ufo.png                    512 193"
  "reward/owl.svg            Resource/Reward/owl.png                    512 180"
)

# Popup sprite sheets: each layer is drawn in its own SVG and placed at its rectangle in the
# sheet, the rectangles the popups' layout tables cut out again.
#   sheet destination  width height, then one line per rectangle: source  x y width height
settings_sheet=(
  "lib/popups/AppSettingsPopup/app_settings_popup.png 834 424"
  "popups/settings/popup.svg               1   1 502 422"
  "popups/settings/headline.svg          505  91 278 106"
  "popups/common/close_button.svg        755 199  70  72"
  "popups/settings/music_button.svg      505 199 248  46"
  "popups/common/tick.svg                785  91  24  20"
  "popups/settings/parent_gate_button.svg 505  1 328  46"
  "popups/settings/sound_button.svg      505 247 246  46"
)
rate_sheet=(
  "lib/popups/RatePopup/rate_popup.png 1364 446"
  "popups/rate/popup.svg                   1   1 482 444"
  "popups/rate/stars_and_logo.svg        485   1 512 404"
  "popups/rate/rate_button.svg           999 143 148  74"
  "popups/rate/header.svg                999   1 364 140"
  "popups/common/close_button.svg       1149 143  70  72"
)
gate_sheet=(
  "lib/popups/ParentGatePopup/parent_gate_popup.png 1744 376"
  "popups/parentgate/popup_shadow.svg      1   1 502 374"
  "popups/parentgate/popup_background.svg 505  1 482 372"
  "popups/parentgate/lock.svg           1465 109 114 152"
  "popups/parentgate/path.svg            989   1 474 340"
  "popups/parentgate/headline.svg       1465   1 278 106"
  "popups/common/close_button.svg       1465 263  70  72"
  "popups/parentgate/text_background.svg 1581 109 158 50"
  "popups/parentgate/key.svg            1537 263  60  60"
)

# at2x PATH: the path of the double-size picture ("a/b.png" -> "a/b@2x.png")
at2x() {
  printf '%s@2x.%s\n' "${1%.*}" "${1##*.}"
}

# render SVG DEST WIDTH HEIGHT: one picture at exactly WIDTH x HEIGHT pixels
render() {
  local svg=$src/$1 dest=$res/$2 w=$3 h=$4
  mkdir -p "$(dirname "$dest")"
  case $dest in
    *.png) rsvg-convert --width "$w" --height "$h" --format png --output "$dest" "$svg" ;;
    *.jpg)
      rsvg-convert --width "$w" --height "$h" --format png --output "$work/flat.png" "$svg"
      convert "$work/flat.png" -background white -alpha remove -alpha off -strip \
        -sampling-factor 2x2 -quality 90 -interlace none "$dest"
      ;;
    *) echo "render_images: no format for $dest" >&2; return 1 ;;
  esac
}

# sheet SCALE LINES...: one popup sheet, every number multiplied by SCALE
sheet() {
  local scale=$1
  shift
  local dest w h
  read -r dest w h <<<"$1"
  shift
  ((scale == 2)) && dest=$(at2x "$dest")
  local args=(-size "$((w * scale))x$((h * scale))" xc:none) n=0 svg x y lw lh
  for line in "$@"; do
    read -r svg x y lw lh <<<"$line"
    rsvg-convert --width "$((lw * scale))" --height "$((lh * scale))" --format png \
      --output "$work/layer$n.png" "$src/$svg"
    args+=("$work/layer$n.png" -geometry "+$((x * scale))+$((y * scale))" -composite)
    n=$((n + 1))
  done
  mkdir -p "$(dirname "$res/$dest")"
  convert "${args[@]}" -strip -define png:exclude-chunks=date,time "PNG32:$res/$dest"
  echo "  $dest"
}

command -v rsvg-convert >/dev/null || { echo "render_images: rsvg-convert is missing (librsvg2-bin)" >&2; exit 1; }
command -v convert >/dev/null || { echo "render_images: convert is missing (imagemagick)" >&2; exit 1; }
fc-list | grep -q 'Comfortaa.*Bold' || { echo "render_images: the lettering needs Comfortaa Bold (fonts-comfortaa)" >&2; exit 1; }

echo "images:"
for entry in "${pictures[@]}"; do
  read -r svg dest w h <<<"$entry"
  render "$svg" "$dest" "$w" "$h"
  render "$svg" "$(at2x "$dest")" $((w * 2)) $((h * 2))
  echo "  $dest (+@2x)"
done

echo "popup sheets:"
for scale in 1 2; do
  sheet "$scale" "${settings_sheet[@]}"
  sheet "$scale" "${rate_sheet[@]}"
  sheet "$scale" "${gate_sheet[@]}"
done
