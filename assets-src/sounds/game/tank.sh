# Tank: a very deep rumble and the clatter of the tracks.
tone "$T/engine.wav" synth 2.8 sawtooth 30 synth 2.8 square mix 60 gain -12 tremolo 9 70 lowpass 1400 overdrive 12
tone "$T/deep.wav" synth 2.8 brownnoise lowpass 700
tone "$T/tracks.wav" synth 2.8 whitenoise bandpass 2600 1200h synth 2.8 exp amod 16
mixv "$OUT" 1 "$T/engine.wav" 0.5 "$T/deep.wav" 0.18 "$T/tracks.wav"
