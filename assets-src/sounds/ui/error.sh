# Wrong answer: a soft "uh-oh", two falling notes.
tone "$T/uh.wav" synth 0.14 square 330 gain -6 lowpass 1400 fade q 0.005 0.14 0.03
tone "$T/oh.wav" synth 0.24 square 247 gain -6 lowpass 1200 fade q 0.005 0.24 0.12
rest "$T/gap.wav" 0.04
join "$OUT" "$T/uh.wav" "$T/gap.wav" "$T/oh.wav"
