#!/usr/bin/env bash
# Renders the game's own pictures (everything but the twenty vehicle pictures) from the SVG
# sources in assets-src/images into resources/ (or into $RESOURCES_DIR when set).
#
# Every picture is written twice: at its size in content units and, with "@2x" before the
# extension, at twice that size for screens with a content scale of 1.3 and more. SVGs are
# rendered straight at each size, so the large ones are as sharp as the small ones.
#
# PNGs come straight from rsvg-convert (no text chunks, no time stamp); JPEGs go through
# ImageMagick with -strip and without date chunks, so a second render gives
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

# The popup sheets come with their layout files, from one table per sheet.
bash "$root/tools/render_sheets.sh"
