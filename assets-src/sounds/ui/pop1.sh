# Reward pop: a round bubble pop, falling in pitch.
tone "$T/body.wav" synth 0.15 sine 1100:240 fade q 0.001 0.15 0.13
tone "$T/snap.wav" synth 0.012 whitenoise gain -8 highpass 2000 fade t 0 0.012 0.011
mixv "$OUT" 1 "$T/body.wav" 0.35 "$T/snap.wav"
