# Dumper: a heavy engine and the beep-beep of reversing.
tone "$T/engine.wav" synth 2.8 sawtooth 38 synth 2.8 square mix 19 gain -12 tremolo 12 70 lowpass 1400 overdrive 8
tone "$T/beep.wav" synth 0.26 sine 1050 fade q 0.01 0.26 0.02
rest "$T/gap.wav" 0.24
join "$T/beeps.wav" "$T/beep.wav" "$T/gap.wav" "$T/beep.wav" "$T/gap.wav" "$T/beep.wav" "$T/gap.wav" "$T/beep.wav"
at "$T/beeps.wav" 0.5 "$T/beeps_at.wav"
mixv "$OUT" 1 "$T/engine.wav" 0.3 "$T/beeps_at.wav"
