# Water scooter: a high revving engine skipping over the waves, with spray.
tones 2 "$T/engine.wav" synth 2.5 sawtooth 150 sawtooth 152 gain -14 bend 0.2,900,0.7 0.3,-300,0.4 0.1,400,0.4 overdrive 12 gain -6 lowpass 3000 tremolo 9 30
tone "$T/spray.wav" synth 2.5 whitenoise gain -8 highpass 2000 lowpass 9000 tremolo 3 60
mixv "$OUT" 1 "$T/engine.wav" 0.12 "$T/spray.wav"
