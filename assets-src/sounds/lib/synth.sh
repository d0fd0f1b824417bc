# Helpers shared by the sound recipes (sourced, not run).
#
# A recipe is a small bash file that builds one sound from sox synthesis. It is sourced by
# tools/render_sounds.sh with:
#   OUT  the file to write: mono, 44.1 kHz, 32-bit float WAV, not yet normalised
#   T    an empty scratch folder of its own
# The renderer then adds the short click-free fades (not for loops), sets its loudness (loops:
# its peak) and encodes it. Every sox call runs with -R, so noise and dither repeat
# exactly and a second render gives the same bytes. SoX clips even float files at full scale,
# so generators are kept a few dB down and mixv scales its inputs to sum to one; the final
# level is set by the renderer.

SR=44100

# tone FILE EFFECTS...: synthesise from silence, e.g. tone a.wav synth 1 sine 440
tone() {
  local out=$1
  shift
  sox -R -r "$SR" -c 1 -n -e floating-point -b 32 "$out" "$@"
}

# tones CHANNELS FILE EFFECTS...: several generators at once, one per channel, then mixed to mono
tones() {
  local ch=$1 out=$2
  shift 2
  sox -R -r "$SR" -c "$ch" -n -e floating-point -b 32 "$out" "$@" remix -
}

# fx IN OUT EFFECTS...: run effects over a file
fx() {
  local in=$1 out=$2
  shift 2
  sox -R "$in" -e floating-point -b 32 "$out" "$@"
}

# mixv OUT VOL FILE [VOL FILE]...: mix files (shorter ones are padded with silence); the
# volumes are relative: they are scaled to add up to one, so the mix cannot clip
mixv() {
  local out=$1
  shift
  local args=() total vol
  total=$(printf '%s\n' "$@" | awk 'NR % 2 == 1 { t += $1 } END { print t }')
  while (($#)); do
    vol=$(awk -v v="$1" -v t="$total" 'BEGIN { printf "%.6f", v / t }')
    args+=(-v "$vol" "$2")
    shift 2
  done
  if ((${#args[@]} == 2)); then
    sox -R "${args[@]}" -e floating-point -b 32 "$out"
  else
    sox -R -m "${args[@]}" -e floating-point -b 32 "$out"
  fi
}

# join OUT FILE...: play files one after the other
join() {
  local out=$1
  shift
  sox -R "$@" -e floating-point -b 32 "$out"
}

# rest FILE SECONDS: silence
rest() {
  tone "$1" trim 0 "$2"
}

# at FILE SECONDS OUT: the file delayed by SECONDS (for mixing events onto a timeline)
at() {
  fx "$1" "$3" pad "$2"
}

# loopify IN OUT LENGTH XFADE (both in samples): LENGTH samples that repeat without a seam.
# IN must be at least LENGTH + XFADE long: its part after LENGTH is cross-faded (equal power)
# over the beginning, so the last sample runs straight on into the first.
loopify() {
  local in=$1 out=$2 len=$3 xf=$4
  fx "$in" "$T/lp_head.wav" trim 0 "${xf}s" fade q "${xf}s" "${xf}s" 0
  fx "$in" "$T/lp_tail.wav" trim "${len}s" "${xf}s" fade q 0 "${xf}s" "${xf}s"
  fx "$in" "$T/lp_body.wav" trim "${xf}s" "$((len - xf))s"
  mixv "$T/lp_seam.wav" 1 "$T/lp_head.wav" 1 "$T/lp_tail.wav"
  join "$out" "$T/lp_seam.wav" "$T/lp_body.wav"
}
