# Tractor: slow, heavy chug-chug with a puff from the chimney at the end.
tone "$T/chug.wav" synth 2.6 square 52 synth 2.6 sawtooth mix 26 gain -12 lowpass 1400 tremolo 7 95 overdrive 6
tone "$T/knock.wav" synth 2.6 brownnoise lowpass 700 tremolo 7 95
tone "$T/puff.wav" synth 0.35 pinknoise lowpass 1800 fade q 0.02 0.35 0.3
at "$T/puff.wav" 2.15 "$T/puff_at.wav"
mixv "$OUT" 1 "$T/chug.wav" 0.6 "$T/knock.wav" 0.35 "$T/puff_at.wav"
