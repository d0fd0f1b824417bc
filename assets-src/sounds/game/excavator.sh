# Excavator: diesel rumble, the rising whine of the hydraulics as the arm lifts (900 Hz to
# 1.6 kHz, the cue a phone speaker plays), and a clank of the bucket.
tone "$T/engine.wav" synth 2.7 sawtooth 40 synth 2.7 square mix 20 gain -12 tremolo 11 70 lowpass 1400 overdrive 8
tones 2 "$T/whine.wav" synth 1.7 sawtooth 900:1600 sine 1800:3200 gain -10 lowpass 3500 tremolo 33 20 fade h 0.3 1.7 0.3
tones 3 "$T/clank.wav" synth 0.45 sine 620 sine 1130 sine 1870 fade l 0.002 0.45 0.44
at "$T/whine.wav" 0.35 "$T/whine_at.wav"
at "$T/clank.wav" 2.1 "$T/clank_at.wav"
mixv "$OUT" 0.8 "$T/engine.wav" 0.8 "$T/whine_at.wav" 0.45 "$T/clank_at.wav"
