# Truck: a big diesel that pulls away, then lets off its air brake.
tone "$T/engine.wav" synth 2.6 sawtooth 46 synth 2.6 square mix 23 gain -12 tremolo 13 75 lowpass 1400 overdrive 10 gain -10 bend 0.35,450,1.1
tone "$T/grit.wav" synth 2.6 brownnoise gain -8 lowpass 700 tremolo 13 60 bend 0.35,450,1.1
tone "$T/brake.wav" synth 0.55 whitenoise gain -8 highpass 2500 lowpass 9000 fade q 0.01 0.55 0.4
at "$T/brake.wav" 2.0 "$T/brake_at.wav"
mixv "$OUT" 1 "$T/engine.wav" 0.5 "$T/grit.wav" 0.22 "$T/brake_at.wav"
