# Tuc tuc: the quick putt-putt of a little two-stroke engine, revving once; its bright rattle
# carries it on a phone speaker, which plays little of the putt's low notes.
tone "$T/putt.wav" synth 2.3 square 92 synth 2.3 sawtooth mix 46 gain -12 lowpass 2400 tremolo 17 95 overdrive 12 bend 0.9,500,0.5 0.1,-500,0.5
tone "$T/rattle.wav" synth 2.3 whitenoise bandpass 1800 900h tremolo 17 90
mixv "$OUT" 1 "$T/putt.wav" 0.7 "$T/rattle.wav"
