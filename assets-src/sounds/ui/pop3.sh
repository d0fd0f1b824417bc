# Reward pop, watery: a bubbly "bloop" that rises.
tone "$T/body.wav" synth 0.16 sine 260:1300 fade h 0.005 0.16 0.1
tone "$T/snap.wav" synth 0.01 whitenoise lowpass 3000 fade t 0 0.01 0.009
mixv "$OUT" 1 "$T/body.wav" 0.25 "$T/snap.wav"
