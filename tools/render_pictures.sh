#!/usr/bin/env bash
# Renders the vehicle pictures into the resource tree.
#
#   assets-src/pictures/ScratchN.svg  ->  resources/Resource/ScratchN/
#       color.jpg     570x360   the picture under the scratch cover
#       color@2x.jpg 1140x720
#       menu.png      170x108   the chooser thumbnail: the same picture on a white card
#       menu@2x.png   340x216
#
# Usage: tools/render_pictures.sh [ScratchN ...]   (no names: all pictures)
#
# The output is byte-for-byte reproducible: metadata and PNG time chunks are
# stripped, so running it twice gives the same files.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
src="$root/assets-src/pictures"
out="$root/resources/Resource"

for tool in rsvg-convert convert; do
  command -v "$tool" >/dev/null || { echo "render_pictures: $tool is missing (apt-get install librsvg2-bin imagemagick)" >&2; exit 1; }
done

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# Picture and thumbnail sizes at 1x.
pic_w=570 pic_h=360
icon_w=170 icon_h=108
jpeg_quality=88

# Same pixels every run: one thread, no time stamps, no profiles.
export MAGICK_THREAD_LIMIT=1
png_opts=(-strip -define "png:exclude-chunks=date,time" -define png:compression-level=9)
jpg_opts=(-strip -interlace none -sampling-factor 4:4:4 -quality "$jpeg_quality")

# render_one NAME: writes the four files of one picture.
render_one() {
  local name=$1 svg="$src/$1.svg" dir="$out/$1"
  [[ -f $svg ]] || { echo "render_pictures: no $svg" >&2; return 1; }
  mkdir -p "$dir"

  local scale
  for scale in 1 2; do
    local w=$((pic_w * scale)) h=$((pic_h * scale)) suffix=""
    [[ $scale == 2 ]] && suffix="@2x"
    rsvg-convert --width "$w" --height "$h" --format png -o "$tmp/$name$suffix.png" "$svg"
    convert "$tmp/$name$suffix.png" -background white -alpha remove -alpha off \
      "${jpg_opts[@]}" "$dir/color$suffix.jpg"
  done

  # Thumbnail: the picture with rounded corners on a white rounded card.
  for scale in 1 2; do
    local w=$((icon_w * scale)) h=$((icon_h * scale)) suffix=""
    [[ $scale == 2 ]] && suffix="@2x"
    local border=$((4 * scale)) r_out=$((12 * scale)) r_in=$((8 * scale))
    local iw=$((w - 2 * border)) ih=$((h - 2 * border))
    convert "$tmp/$name@2x.png" -background white -alpha remove -alpha off \
      -filter Lanczos -resize "${iw}x${ih}^" -gravity center -extent "${iw}x${ih}" \
      \( -size "${iw}x${ih}" xc:black -fill white -draw "roundrectangle 0,0,$((iw - 1)),$((ih - 1)),$r_in,$r_in" \) \
      -alpha off -compose CopyOpacity -composite "$tmp/inner.png"
    convert -size "${w}x${h}" xc:none -fill white \
      -draw "roundrectangle 0,0,$((w - 1)),$((h - 1)),$r_out,$r_out" \
      "$tmp/inner.png" -gravity center -compose over -composite \
      "${png_opts[@]}" "PNG32:$dir/menu$suffix.png"
  done
  echo "rendered $name"
}

if (($# > 0)); then
  names=("$@")
else
  names=()
  for svg in "$src"/Scratch*.svg; do
    names+=("$(basename "$svg" .svg)")
  done
fi

for name in "${names[@]}"; do
  render_one "$name"
done
