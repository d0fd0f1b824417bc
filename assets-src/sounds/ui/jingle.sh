# Splash jingle: a bright rising arpeggio that lands on a sparkling chord.
n=0
parts=()
for note in C5 E5 G5 C6; do
  tone "$T/p$n.wav" synth 0.5 pluck "$note" gain -6 fade l 0.002 0.5 0.49
  tone "$T/b$n.wav" synth 0.5 sine "$note" fade l 0.002 0.5 0.49
  mixv "$T/n$n.wav" 1 "$T/p$n.wav" 0.35 "$T/b$n.wav"
  at "$T/n$n.wav" "$(awk -v k=$n 'BEGIN { printf "%.3f", k * 0.16 }')" "$T/a$n.wav"
  parts+=(1 "$T/a$n.wav")
  n=$((n + 1))
done
tones 3 "$T/chord.wav" synth 1.7 pluck C5 pluck E5 pluck G5 gain -6 fade l 0.002 1.7 1.6
tones 3 "$T/shine.wav" synth 1.7 sine C6 sine E6 sine G6 tremolo 7 40 fade h 0.05 1.7 1.3
mixv "$T/land.wav" 1 "$T/chord.wav" 0.3 "$T/shine.wav"
at "$T/land.wav" 0.7 "$T/land_at.wav"
mixv "$OUT" "${parts[@]}" 1.3 "$T/land_at.wav"
