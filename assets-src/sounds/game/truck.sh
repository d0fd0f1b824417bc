# Truck: a big diesel that pulls away with the rasp of its exhaust stack, then lets off its air
# brake. The rasp (noise bursts at the firing rate, 700 Hz to 3 kHz) is what a phone speaker
# plays; the rumble under it only gives it weight.
tone "$T/engine.wav" synth 2.6 sawtooth 46 synth 2.6 square mix 23 gain -12 tremolo 13 75 lowpass 1400 overdrive 10 gain -10 bend 0.35,450,1.1
tone "$T/rasp.wav" synth 2.6 whitenoise synth 2.6 exp amod 26 bandpass 1400 1800h overdrive 6 gain -8 bend 0.35,450,1.1 fade h 0.2 2.6 0.5
tone "$T/brake.wav" synth 0.55 whitenoise gain -8 highpass 2500 lowpass 9000 fade q 0.01 0.55 0.4
at "$T/brake.wav" 2.0 "$T/brake_at.wav"
mixv "$OUT" 0.8 "$T/engine.wav" 1 "$T/rasp.wav" 0.3 "$T/brake_at.wav"
