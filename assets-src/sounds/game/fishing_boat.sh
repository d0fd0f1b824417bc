# Fishing boat: a slow putt-putt engine, lapping water and a toot of the horn.
tone "$T/engine.wav" synth 2.7 square 44 synth 2.7 sawtooth mix 22 gain -12 lowpass 1400 tremolo 5.5 95 overdrive 6
tone "$T/water.wav" synth 2.7 pinknoise lowpass 1100 highpass 120 tremolo 0.8 60
tones 2 "$T/toot.wav" synth 0.55 sawtooth 196 sawtooth 294 gain -10 lowpass 900 fade h 0.04 0.55 0.15
at "$T/toot.wav" 1.95 "$T/toot_at.wav"
mixv "$OUT" 1 "$T/engine.wav" 0.25 "$T/water.wav" 0.55 "$T/toot_at.wav"
