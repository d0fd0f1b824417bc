# Motorcycle: idle, a big "vroom" up the revs, and back down.
tones 2 "$T/engine.wav" synth 2.2 sawtooth 72 sawtooth 73.5 gain -14 bend 0.3,1700,0.75 0.05,-700,0.8 overdrive 14 gain -6 lowpass 2600 tremolo 28 35
tone "$T/rasp.wav" synth 2.2 brownnoise highpass 150 lowpass 1200 tremolo 28 70
mixv "$OUT" 1 "$T/engine.wav" 0.35 "$T/rasp.wav"
