#!/usr/bin/env bash
# Renders the game's sounds, spoken names and background music from assets-src/sounds into
# resources/ (or into $RESOURCES_DIR when set).
#
#   effects  assets-src/sounds/{game,ui}/*.sh  sox recipes -> MP3 at the effect loudness,
#            with a few milliseconds of fade at both ends so they never click
#   loops    assets-src/sounds/loops/*.sh      sox recipes -> WAV at the loop loudness, no fades
#            and no limiter (the recipes cross-fade their own ends so the loop has no seam, and
#            only a plain gain keeps it so); the game plays them at volume 0.3, about 10.5 dB
#            down, so the loop loudness sits that much over the music's plus a few dB: the
#            scratching is heard over the music without drowning it
#   voices   assets-src/sounds/voices/en.txt   espeak-ng lines -> MP3 at the voice loudness
#   music    assets-src/sounds/music/*.score   notes for lib/sequencer.sh -> Ogg Vorbis at the
#            music loudness, no fades (an exact number of bars that starts and ends in silence,
#            so it loops cleanly)
#
# Loudness is integrated loudness (EBU R128, ITU-R BS.1770) as ffmpeg's ebur128 filter measures
# it. Effects and voices share one target, so the spoken "Truck" and the truck after it sound
# equally loud; the music sits 10 LU under them, so a vehicle is heard over it on a phone. A
# sound that needs more gain than its peaks allow goes through a look-ahead limiter at
# -1.5 dBFS and is measured again until it lands within 0.3 LU. The resource tests hold every
# file to these targets (tests/resources/manifest.json); change both together.
#
# Everything is deterministic: sox runs with -R, lame, ffmpeg and espeak-ng have no random parts
# and no file gets a tag with a date in it, so two renders give byte-identical files.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
src=$root/assets-src/sounds
res=${RESOURCES_DIR:-$root/resources}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shellcheck disable=SC1091  # the helpers live with the sound sources
source "$src/lib/synth.sh"
# shellcheck disable=SC1091
source "$src/lib/sequencer.sh"

# recipe                     destination under resources/
effects=(
  "game/truck.sh             Resource/Sounds/Game/truck.mp3"
  "game/motorcycle.sh        Resource/Sounds/Game/motorcycle.mp3"
  "game/tractor.sh           Resource/Sounds/Game/tractor.mp3"
  "game/car_horn.sh          Resource/Sounds/Game/car_horn.mp3"
  "game/tuctuc.sh            Resource/Sounds/Game/tuctuc.mp3"
  "game/excavator.sh         Resource/Sounds/Game/excavator.mp3"
  "game/forrest_harvester.sh Resource/Sounds/Game/forrest_harvester.mp3"
  "game/bus.sh               Resource/Sounds/Game/bus.mp3"
  "game/helicopter.sh        Resource/Sounds/Game/helicopter.mp3"
  "game/fishing_boat.sh      Resource/Sounds/Game/fishing_boat.mp3"
  "game/dumper.sh            Resource/Sounds/Game/dumper.mp3"
  "game/police_car.sh        Resource/Sounds/Game/police_car.mp3"
  "game/tank.sh              Resource/Sounds/Game/tank.mp3"
  "game/jetski.sh            Resource/Sounds/Game/jetski.mp3"
  "game/bulldozer.sh         Resource/Sounds/Game/bulldozer.mp3"
  "game/harvester.sh         Resource/Sounds/Game/harvester.mp3"
  "game/grader.sh            Resource/Sounds/Game/grader.mp3"
  "game/car2.sh              Resource/Sounds/Game/car2.mp3"
  "game/ship.sh              Resource/Sounds/Game/ship.mp3"
  "ui/click.sh               Resource/Sounds/Clicks/click.mp3"
  "ui/error.sh               Resource/Sounds/Clicks/error.mp3"
  "ui/pop1.sh                Resource/Images/Particles/pop1.mp3"
  "ui/pop2.sh                Resource/Images/Particles/pop2.mp3"
  "ui/pop3.sh                Resource/Images/Particles/pop3.mp3"
  "ui/chime.sh               Resource/Sounds/scratchCompleted.mp3"
  "ui/navigation.sh          Resource/Sounds/navigation.mp3"
  "ui/selected.sh            Resource/Sounds/scratchSelected.mp3"
  "ui/swish.sh               lib/popups/audio/swish2.mp3"
  "ui/jingle.sh              lib/sound/jingle.mp3"
  "ui/ufo.sh                 Resource/Reward/ufo.mp3"
  "ui/owl.sh                 Resource/Reward/owl.mp3"
)
loops=(
  "loops/Swipe4.sh           Classes/Engine/Swipe4.wav"
  "loops/spray.sh            Classes/Engine/spray.wav"
)
music=(
  "music/sunny_road.score    Resource/Sounds/Music/sunny_road.ogg"
  "music/busy_builders.score Resource/Sounds/Music/busy_builders.ogg"
  "music/harbour_hop.score   Resource/Sounds/Music/harbour_hop.ogg"
)
# integrated loudness targets in LUFS
effect_lufs=-18
voice_lufs=-18
music_lufs=-28
loop_lufs=-14

voice_lines=$src/voices/en.txt
voice_dir=Resource/Sounds/Game

# run_recipe RECIPE RAW: the recipe's sound, mono 44.1 kHz float, in RAW
run_recipe() {
  local recipe=$1 raw=$2
  local dir
  dir=$(mktemp -d "$work/recipe.XXXXXX")
  (
    # shellcheck disable=SC2034  # both are read by the recipe
    T=$dir
    # shellcheck disable=SC2034
    OUT=$raw
    # shellcheck disable=SC1090
    source "$src/$recipe"
  )
  [[ -s $raw ]] || { echo "render_sounds: $recipe made no sound" >&2; return 1; }
}

# encode WAV DEST: 16-bit WAV, MP3 or Ogg Vorbis by the destination's extension
encode() {
  local wav=$1 dest=$2
  mkdir -p "$(dirname "$dest")"
  case $dest in
    *.wav) cp "$wav" "$dest" ;;
    *.mp3) lame --quiet --noreplaygain --resample 44.1 -m m -b 96 -q 2 "$wav" "$dest" ;;
    *.ogg) sox -R "$wav" -C 4 "$dest" ;;
    *) echo "render_sounds: no encoder for $dest" >&2; return 1 ;;
  esac
}

# lufs WAV: integrated loudness in LUFS. A sound shorter than one 400 ms block (a click, a pop)
# has none by the standard; it is measured as that block padded with silence.
lufs() {
  ffmpeg -nostdin -hide_banner -nostats -i "$1" -af apad=whole_dur=0.4,ebur128 -f null - 2>&1 |
    awk '/Integrated loudness:/ { getline; print $2; exit }'
}

# level WAV OUT TARGET NAME: WAV brought to TARGET LUFS (float WAV in OUT); NAME for messages
level() {
  local in=$1 out=$2 target=$3 name=$4
  local gain=0 measured pass
  measured=$(lufs "$in")
  for pass in 1 2 3 4 5; do
    gain=$(awk -v g="$gain" -v t="$target" -v m="$measured" 'BEGIN { printf "%.3f", g + t - m }')
    # the limiter only acts where the gain would push a peak past -1.5 dBFS
    ffmpeg -nostdin -hide_banner -loglevel error -y -i "$in" \
      -af "volume=${gain}dB,alimiter=limit=0.8414:attack=1:release=60:level=0:latency=1" \
      -map_metadata -1 -fflags +bitexact -flags:a +bitexact -c:a pcm_f32le "$out"
    measured=$(lufs "$out")
    awk -v t="$target" -v m="$measured" 'BEGIN { exit !(m - t < 0.3 && t - m < 0.3) }' && return 0
  done
  # a sound too spiky to reach its target through the limiter: close is good enough, far is a
  # recipe to redo (the resource tests allow 2 LU)
  if awk -v t="$target" -v m="$measured" 'BEGIN { exit !(t - m < 1.5) }'; then
    echo "render_sounds: $name reaches only $measured LUFS of $target" >&2
    return 0
  fi
  echo "render_sounds: $name stays at $measured LUFS, not $target: give the recipe more body" >&2
  return 1
}

# finish RAW DEST MODE: shape and level (effects, voices and music through the limiter, loops
# by a plain gain), then encode
finish() {
  local raw=$1 dest=$2 mode=$3
  local wav=$work/finished.wav shaped=$work/shaped.wav leveled=$work/leveled.wav
  # SoX clips float at full scale: shaping is done 20 dB down, the level is set afterwards
  case $mode in
    # effects and music lose their rumble below what a phone speaker plays (and any DC offset)
    effect | voice) sox -R "$raw" -r 44100 -c 1 -e floating-point -b 32 "$shaped" gain -6 highpass 40 fade q 0.004 -0 0.012 gain -n -20 ;;
    music) sox -R "$raw" -r 44100 -c 1 -e floating-point -b 32 "$shaped" gain -6 highpass 30 gain -n -20 ;;
    loop) sox -R "$raw" -r 44100 -c 1 -e floating-point -b 32 "$shaped" gain -n -20 ;;
  esac
  if [[ $mode == loop ]]; then
    local gain measured
    gain=$(awk -v t="$loop_lufs" -v m="$(lufs "$shaped")" 'BEGIN { printf "%.3f", t - m }')
    sox -V1 -R "$shaped" -b 16 "$wav" gain "$gain"
    encode "$wav" "$res/$dest"
    measured=$(lufs "$res/$dest")
    echo "  $dest  $measured LUFS"
    return
  fi
  local target
  case $mode in
    effect) target=$effect_lufs ;;
    voice) target=$voice_lufs ;;
    music) target=$music_lufs ;;
  esac
  # the encoder's low-pass takes a few tenths of a LU: measure what it made and make up for it
  local pass measured
  for pass in 1 2; do
    # the make-up pass may ask for more than a spiky sound's peaks allow: then it gets what it can
    level "$shaped" "$leveled" "$target" "$dest" || [[ $pass == 2 ]]
    sox -V1 -R "$leveled" -b 16 "$wav"
    encode "$wav" "$res/$dest"
    measured=$(lufs "$res/$dest")
    awk -v t="$target" -v m="$measured" 'BEGIN { exit !(m - t < 0.25 && t - m < 0.25) }' && break
    target=$(awk -v t="$target" -v m="$measured" 'BEGIN { printf "%.2f", 2 * t - m }')
  done
  echo "  $dest  $measured LUFS"
}

echo "sounds:"
for entry in "${effects[@]}" "${loops[@]}"; do
  read -r recipe dest <<<"$entry"
  mode=effect
  [[ $recipe == loops/* ]] && mode=loop
  run_recipe "$recipe" "$work/raw.wav"
  finish "$work/raw.wav" "$dest" "$mode"
  rm -f "$work/raw.wav"
done

echo "voices:"
while IFS='|' read -r name text; do
  [[ -z $name || $name == \#* ]] && continue
  espeak-ng -v en-us -p 60 -s 140 -w "$work/speech.wav" "$text"
  # the speech engine talks at 22.05 kHz: bring it to 44.1 kHz, trim the silence around it,
  # even out the loud and soft syllables a little and leave 50 ms of air on both sides
  sox -R "$work/speech.wav" -e floating-point -b 32 "$work/raw.wav" rate -v 44100 \
    silence 1 0.01 0.1% reverse silence 1 0.01 0.1% reverse \
    compand 0.01,0.15 6:-70,-60,-20 -8 -90 0.02 pad 0.05 0.05
  finish "$work/raw.wav" "$voice_dir/$name.mp3" voice
done <"$voice_lines"

echo "music:"
for entry in "${music[@]}"; do
  read -r score dest <<<"$entry"
  dir=$(mktemp -d "$work/music.XXXXXX")
  # shellcheck disable=SC2034  # the sequencer keeps its notes in $T
  (T=$dir && play_score "$src/$score" "$work/raw.wav")
  finish "$work/raw.wav" "$dest" music
  rm -rf "$dir" "$work/raw.wav"
done
