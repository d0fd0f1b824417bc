# Police car: the two-tone siren, high-low, high-low, in a round voice (a sine with a little of
# its octave, low-passed) that a child hears without it being shrill.
for part in hi:740 lo:587; do
  name=${part%%:*}
  hz=${part#*:}
  tones 2 "$T/$name.wav" synth 0.4 sine "$hz" sine "$((hz * 2))" gain -10 remix 1v0.85,2v0.15 lowpass 1800 fade q 0.02 0.4 0.02
done
join "$OUT" "$T/hi.wav" "$T/lo.wav" "$T/hi.wav" "$T/lo.wav" "$T/hi.wav" "$T/lo.wav" "$T/hi.wav"
