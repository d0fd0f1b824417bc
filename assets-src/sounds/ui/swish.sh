# Popup swish: a puff of air that sweeps upward as the panel slides in or out.
tone "$T/air.wav" synth 0.45 pinknoise gain -8 bandpass 1400 1.5q bend 0,1200,0.44 highpass 300 fade h 0.18 0.45 0.25
fx "$T/air.wav" "$OUT" gain 0
