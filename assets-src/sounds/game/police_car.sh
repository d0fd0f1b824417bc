# Police car: the two-tone siren, high-low, high-low.
for part in hi:880 lo:660; do
  name=${part%%:*}
  hz=${part#*:}
  tones 2 "$T/$name.wav" synth 0.4 sawtooth "$hz" square "$hz" gain -10 lowpass 3000 highpass 350 fade q 0.006 0.4 0.006
done
join "$OUT" "$T/hi.wav" "$T/lo.wav" "$T/hi.wav" "$T/lo.wav" "$T/hi.wav" "$T/lo.wav" "$T/hi.wav"
