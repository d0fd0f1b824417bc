# A tiny step sequencer for the background music (sourced, not run).
#
# play_score SCORE OUT renders a score file (see music/*.score) into a mono float WAV.
# Every note is synthesised on its own at exactly its length in samples and the notes of a
# voice are laid end to end, so the whole tune is an exact number of bars long. Each note
# fades in and out over a few milliseconds and the last step of every voice is a rest, so the
# tune starts and ends in silence and loops without a click.
# Needs synth.sh (tone, tones, join, mixv) and a scratch folder in $T.

# note_file INSTRUMENT NOTE SAMPLES: prints the path of the rendered note, rendering it once
note_file() {
  local ins=$1 note=$2 n=$3
  local f="$T/note_${ins}_${note//+/_}_$n.wav"
  f=${f//#/s}
  if [[ -f $f ]]; then
    printf '%s\n' "$f"
    return
  fi
  if [[ $note == r ]]; then
    rest "$f" "${n}s"
    printf '%s\n' "$f"
    return
  fi
  case $ins in
    pluck) tone "$f" synth "${n}s" pluck "$note" gain -8 fade q 0.003 "${n}s" 0.03 ;;
    bell) tone "$f" synth "${n}s" sine "$note" gain -8 fade l 0.002 "${n}s" "$((n - 100))s" ;;
    bass) tone "$f" synth "${n}s" triangle "$note" gain -8 lowpass 1500 fade q 0.005 "${n}s" 0.05 ;;
    chord)
      local parts=() k
      IFS=+ read -ra parts <<<"$note"
      local gens=()
      for k in "${parts[@]}"; do gens+=(triangle "$k"); done
      tones "${#parts[@]}" "$f" synth "${n}s" "${gens[@]}" gain -8 lowpass 2500 fade q 0.004 "${n}s" 0.04
      ;;
    drum | hat)
      # a hit of its own length, then padded with silence (or cut short) to the step length
      local hit=7056 fit
      [[ $ins == hat ]] && hit=2205
      ((n >= hit)) && fit=(pad 0 "$((n - hit))s") || fit=(trim 0 "${n}s" fade t 0 "${n}s" 0.004)
      case $ins:$note in
        drum:k) tone "$f" synth "${hit}s" sine 150:45 gain -8 fade l 0.001 "${hit}s" "$((hit - 44))s" "${fit[@]}" ;;
        drum:s) tones 2 "$f" synth "${hit}s" whitenoise triangle 190 gain -8 highpass 300 fade l 0.001 "${hit}s" "$((hit - 44))s" "${fit[@]}" ;;
        hat:h) tone "$f" synth "${hit}s" whitenoise gain -8 highpass 7000 fade l 0.001 "${hit}s" "$((hit - 44))s" "${fit[@]}" ;;
        *) echo "sequencer: unknown $ins '$note'" >&2; return 1 ;;
      esac
      ;;
    *) echo "sequencer: unknown instrument '$ins'" >&2; return 1 ;;
  esac
  printf '%s\n' "$f"
}

# play_score SCORE OUT
play_score() {
  local score=$1 out=$2
  local step=0 bar=0 line
  local -a words=() names=() instruments=() volumes=() tokens=()
  local v=-1
  while IFS= read -r line || [[ -n $line ]]; do
    [[ $line =~ ^[[:space:]]*# ]] && continue
    line=${line%%[[:space:]]#*}
    read -ra words <<<"$line"
    ((${#words[@]})) || continue
    case ${words[0]} in
      step) step=${words[1]} ;;
      bar) bar=${words[1]} ;;
      voice)
        v=$((v + 1))
        names[v]=${words[1]}
        instruments[v]=${words[2]}
        volumes[v]=${words[3]}
        tokens[v]=""
        ;;
      "|") tokens[v]+=" ${words[*]}" ;;
      *) echo "$score: cannot read '$line'" >&2; return 1 ;;
    esac
  done <"$score"
  ((step > 0 && bar > 0 && v >= 0)) || { echo "$score: needs step, bar and voices" >&2; return 1; }

  local mix=() bars_first=-1 i
  for ((i = 0; i <= v; i++)); do
    local files=() count=0 bars=0 tok note len
    for tok in ${tokens[i]}; do
      if [[ $tok == "|" ]]; then
        if ((count > 0)); then
          ((count == bar)) || { echo "$score: ${names[i]}: bar $((bars + 1)) has $count steps, not $bar" >&2; return 1; }
          bars=$((bars + 1))
          count=0
        fi
        continue
      fi
      note=${tok%%:*}
      len=${tok##*:}
      files+=("$(note_file "${instruments[i]}" "$note" $((len * step)))")
      count=$((count + len))
    done
    ((count == 0)) || { echo "$score: ${names[i]}: the last bar is not closed with |" >&2; return 1; }
    if ((bars_first < 0)); then
      bars_first=$bars
    elif ((bars != bars_first)); then
      echo "$score: ${names[i]} has $bars bars, the first voice $bars_first" >&2
      return 1
    fi
    join "$T/voice_$i.wav" "${files[@]}"
    mix+=("${volumes[i]}" "$T/voice_$i.wav")
  done
  mixv "$out" "${mix[@]}"
}
