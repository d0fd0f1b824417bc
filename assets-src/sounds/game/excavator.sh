# Excavator: diesel rumble, the rising whine of the hydraulics, and a clank of the bucket.
tone "$T/engine.wav" synth 2.7 sawtooth 40 synth 2.7 square mix 20 gain -12 tremolo 11 70 lowpass 1400 overdrive 8
tone "$T/whine.wav" synth 1.7 sawtooth 560:900 gain -10 lowpass 1800 tremolo 33 25 fade h 0.35 1.7 0.3
tones 3 "$T/clank.wav" synth 0.45 sine 620 sine 1130 sine 1870 fade l 0.002 0.45 0.44
at "$T/whine.wav" 0.35 "$T/whine_at.wav"
at "$T/clank.wav" 2.1 "$T/clank_at.wav"
mixv "$OUT" 1 "$T/engine.wav" 0.5 "$T/whine_at.wav" 0.35 "$T/clank_at.wav"
