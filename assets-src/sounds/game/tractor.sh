# Tractor: the slow, heavy chug-chug of a big single cylinder, each beat a hollow "pop" from the
# chimney (a pitched puff near 800 Hz, the cue a phone speaker plays), and a last puff of smoke.
tone "$T/chug.wav" synth 2.6 square 52 synth 2.6 sawtooth mix 26 gain -12 lowpass 1400 tremolo 7 95 overdrive 6
tones 2 "$T/pop.wav" synth 0.07 pinknoise sine 780 gain -4 bandpass 850 600h fade l 0.002 0.07 0.065
fx "$T/pop.wav" "$T/pop_period.wav" pad 0 0.072857
fx "$T/pop_period.wav" "$T/pops.wav" repeat 16
tone "$T/puff.wav" synth 0.35 pinknoise lowpass 1800 fade q 0.02 0.35 0.3
at "$T/puff.wav" 2.15 "$T/puff_at.wav"
mixv "$OUT" 0.8 "$T/chug.wav" 1 "$T/pops.wav" 0.35 "$T/puff_at.wav"
