# Picture finished: a quick "ta-da" run up and a shimmering chord.
n=0
parts=()
for note in G5 C6 E6 G6; do
  tone "$T/n$n.wav" synth 0.3 sine "$note" fade l 0.002 0.3 0.29
  at "$T/n$n.wav" "$(awk -v k=$n 'BEGIN { printf "%.3f", k * 0.08 }')" "$T/a$n.wav"
  parts+=(1 "$T/a$n.wav")
  n=$((n + 1))
done
tones 3 "$T/chord.wav" synth 1.2 sine C6 sine E6 sine G6 tremolo 9 45 fade h 0.02 1.2 1
tones 2 "$T/pl.wav" synth 1.2 pluck C5 pluck G5 gain -6 fade l 0.002 1.2 1.1
mixv "$T/land.wav" 1 "$T/chord.wav" 0.8 "$T/pl.wav"
at "$T/land.wav" 0.32 "$T/land_at.wav"
mixv "$OUT" "${parts[@]}" 1.2 "$T/land_at.wav"
