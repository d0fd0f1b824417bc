# Wrong answer: a soft "uh-oh", two falling notes in a round voice (a triangle, low-passed)
# rather than a buzzer.
tone "$T/uh.wav" synth 0.14 triangle 330 gain -6 lowpass 900 fade q 0.01 0.14 0.04
tone "$T/oh.wav" synth 0.24 triangle 247 gain -6 lowpass 800 fade q 0.01 0.24 0.14
rest "$T/gap.wav" 0.04
join "$OUT" "$T/uh.wav" "$T/gap.wav" "$T/oh.wav"
