#!/usr/bin/env bash
# Makes one overview PNG of all twenty vehicle pictures in chooser order,
# 5 columns x 4 rows, each labelled with its position and vehicle name.
#
# Usage: tools/contact_sheet.sh [OUT.png [ScratchN ...]]   (default /tmp/contact.png, all twenty)
# With folder names, only those pictures, in chooser order, each with its chooser thumbnail
# (menu.png) beside it, to judge a redrawing at both sizes.
# Run tools/render_pictures.sh first; the sheet shows the rendered color.jpg files.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
res="$root/resources/Resource"
out="${1:-/tmp/contact.png}"
(($# > 0)) && shift
only=" $* "

command -v montage >/dev/null || { echo "contact_sheet: montage is missing (apt-get install imagemagick)" >&2; exit 1; }

# Chooser order: folder and vehicle name of each pack.
packs=(
  "Scratch4|Truck"
  "Scratch13|Motorcycle"
  "Scratch5|Tractor"
  "Scratch7|Taxi"
  "Scratch3|Tuc tuc"
  "Scratch18|Excavator"
  "Scratch9|Forrest harvester"
  "Scratch11|School bus"
  "Scratch15|Helicopter"
  "Scratch17|Fishing boat"
  "Scratch19|Dumper"
  "Scratch12|Police car"
  "Scratch6|Timber truck"
  "Scratch8|Tank"
  "Scratch1|Water scooter"
  "Scratch20|Bulldozer"
  "Scratch16|Harvester"
  "Scratch2|Grader"
  "Scratch14|Limousine"
  "Scratch10|Ship"
)

args=()
n=0 shown=0
for entry in "${packs[@]}"; do
  n=$((n + 1))
  folder=${entry%%|*} text=${entry#*|}
  [[ $only == "  " || $only == *" $folder "* ]] || continue
  img="$res/$folder/color.jpg"
  [[ -f $img ]] || { echo "contact_sheet: $img is missing; run tools/render_pictures.sh" >&2; exit 1; }
  args+=(-label "$n. $text ($folder)" "$img")
  [[ $only == "  " ]] || args+=(-label "thumbnail" "$res/$folder/menu.png")
  shown=$((shown + 1))
done
((shown > 0)) || { echo "contact_sheet: no picture folder among:$only" >&2; exit 1; }

tile=5x4
[[ $only == "  " ]] || tile=2x$shown
mkdir -p "$(dirname "$out")"
montage "${args[@]}" -tile "$tile" -geometry 285x180+8+8 \
  -font DejaVu-Sans -pointsize 15 -background "#F4F4F8" \
  -strip -define png:exclude-chunks=date,time "$out"
echo "$out"
