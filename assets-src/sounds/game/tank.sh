# Tank: a very deep rumble under the fast squeaking clatter of its tracks: quick high clinks
# (1.8 to 4 kHz, sixteen a second) with the squeal of the drive wheels over them.
tone "$T/engine.wav" synth 2.8 sawtooth 30 synth 2.8 square mix 60 gain -12 tremolo 9 70 lowpass 1400 overdrive 12
tone "$T/tracks.wav" synth 2.8 whitenoise bandpass 2600 1600h synth 2.8 exp amod 16
tones 2 "$T/squeal.wav" synth 2.8 sine 2750 sine 2930 tremolo 4 70 fade h 0.3 2.8 0.3
mixv "$OUT" 0.8 "$T/engine.wav" 0.7 "$T/tracks.wav" 0.18 "$T/squeal.wav"
