# Reward pop, higher: a small squeaky pop.
tone "$T/body.wav" synth 0.13 sine 1600:420 fade q 0.001 0.13 0.11
tone "$T/snap.wav" synth 0.01 whitenoise gain -8 highpass 3000 fade t 0 0.01 0.009
mixv "$OUT" 1 "$T/body.wav" 0.3 "$T/snap.wav"
