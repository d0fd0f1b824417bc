# Navigation (game buttons): a soft two-note blip going up.
tone "$T/a.wav" synth 0.07 sine E6 fade l 0.002 0.07 0.06
tone "$T/b.wav" synth 0.11 sine A6 fade l 0.002 0.11 0.1
join "$OUT" "$T/a.wav" "$T/b.wav"
